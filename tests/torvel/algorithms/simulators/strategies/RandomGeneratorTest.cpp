/*
 * Checks the random generator from its raw 64-bit outputs up to the real, exponential and integer
 * draws built on them. The stream tests compare whole sequences for exact equality, so they depend
 * on the order of the draws: one extra draw on either side shifts what follows. The range tests
 * feed extreme outputs straight into the static conversions, while the distribution tests combine
 * fixed seeds with statistical bounds, so that their outcome is repeatable.
 */
#include "torvel/algorithms/simulators/strategies/RandomGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using torvel::MTRandomGenerator;
using torvel::RandomGenerator;

// A mix of every kind of draw, so that streams are compared as a whole.
std::vector<double> draws(RandomGenerator& generator, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(generator.uniform(-1.0, 3.0));
        values.push_back(generator.exponential(0.5));
        values.push_back(static_cast<double>(generator.uniform(10UL, 20UL)));
    }
    return values;
}

TEST(RandomGeneratorTest, TheEngineIsTheSixtyFourBitMersenneTwisterSeededWithTheSeed) {
    // The published check value: the 10000th output for the seed 5489.
    MTRandomGenerator generator(5489UL);
    EXPECT_EQ(generator.seed, 5489UL);
    // Skips 9999 outputs so that the next call yields the 10000th. This holds only if constructing
    // the generator has consumed no output.
    generator.engine.discard(9999);
    EXPECT_EQ(generator.engine(), UINT64_C(9981545732273789042));
}

TEST(RandomGeneratorTest, SeedsCloningAndReseedingDecideTheStream) {
    MTRandomGenerator first(42UL);
    MTRandomGenerator second(42UL);
    const std::vector<double> stream = draws(first, 50);
    EXPECT_EQ(draws(second, 50), stream);
    EXPECT_NE(draws(*std::make_unique<MTRandomGenerator>(43UL), 50), stream);

    // A clone goes on where the original stands, independently of it.
    MTRandomGenerator original(7UL);
    // The values are thrown away. The draws move the engine off its start, so that a clone which
    // merely restarted from seed 7 would be caught.
    draws(original, 10);
    const std::unique_ptr<RandomGenerator> clone(original.clone());
    EXPECT_EQ(clone->seed, 7UL);
    // The original draws first: with a shared engine the clone would go on 20 rounds later and
    // give other values.
    const std::vector<double> next = draws(original, 20);
    EXPECT_EQ(draws(*clone, 20), next);

    // Reseeding restarts the seed's stream and keeps the recorded seed.
    original.reseed(42UL);
    EXPECT_EQ(draws(original, 50), stream);
    original.reseed(42UL);
    EXPECT_EQ(draws(original, 50), stream);
    EXPECT_EQ(original.seed, 7UL);
}

TEST(RandomGeneratorTest, SeedZeroTakesItsSeedFromTheDevice) {
    MTRandomGenerator first(0UL);
    MTRandomGenerator second;
    // Equal device seeds would be a coincidence of 2^-32 at the least.
    EXPECT_NE(first.seed, second.seed);
    EXPECT_NE(draws(first, 5), draws(second, 5));
    first.reseed(0UL);
    EXPECT_NE(draws(first, 5), draws(second, 5));
}

TEST(RandomGeneratorTest, RealDrawsStayBelowTheirUpperEnd) {
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(MTRandomGenerator::toUnit(0), 0.0);
    // This is the largest double below 1. Dividing the largest output by 2^64 in double arithmetic
    // would round to 1.0 and break the half-open range.
    EXPECT_EQ(MTRandomGenerator::toUnit(largest), 1.0 - std::ldexp(1.0, -53));
    EXPECT_EQ(MTRandomGenerator::toUnit(UINT64_C(1) << 63), 0.5);

    EXPECT_EQ(MTRandomGenerator::exponentialOf(0.0, 3.0), 0.0);
    // For u = 1 - 2^-53 the inverse -log(1 - u) / rate is 53 * log(2), about 36.7, whereas u = 1
    // would give infinity.
    const double longest = MTRandomGenerator::exponentialOf(MTRandomGenerator::toUnit(largest), 1.0);
    EXPECT_TRUE(std::isfinite(longest));
    EXPECT_NEAR(longest, 53.0 * std::log(2.0), 1e-9);

    MTRandomGenerator generator(11UL);
    EXPECT_EQ(generator.uniform(2.5, 2.5), 2.5);
    for (int i = 0; i < 1000; ++i) {
        const double value = generator.uniform(2.0, 5.0);
        EXPECT_TRUE(2.0 <= value && value < 5.0) << value;
        // Where b - a is a few units in the last place of a.
        const double crowded = generator.uniform(1e16, 1e16 + 4.0);
        // Doubles just above 1e16 are 2 apart, so 1e16 and 1e16 + 2 are the values allowed. A
        // plain a + u * (b - a) with u = 0.9 would round 1e16 + 3.6 to the excluded end.
        EXPECT_TRUE(1e16 <= crowded && crowded < 1e16 + 4.0) << crowded;
        EXPECT_GE(generator.exponential(0.25), 0.0);
    }
}

TEST(RandomGeneratorTest, IntegerDrawsCoverTheirBoundsEvenly) {
    MTRandomGenerator generator(3UL);
    EXPECT_EQ(generator.uniform(9UL, 9UL), 9UL);

    const int draws = 10000;
    std::vector<int> counts(5, 0);
    for (int i = 0; i < draws; ++i) {
        const unsigned long value = generator.uniform(3UL, 7UL);
        ASSERT_TRUE(3UL <= value && value <= 7UL) << value;
        ++counts[value - 3];
    }
    // Each count is binomial(10000, 1/5): 2000 with a deviation of 40.
    for (int count : counts) {
        EXPECT_NEAR(count, 2000, 180);
    }

    constexpr unsigned long top = std::numeric_limits<unsigned long>::max();
    bool low = false;
    bool high = false;
    for (int i = 0; i < 200; ++i) {
        const unsigned long value = generator.uniform(top - 1, top);
        ASSERT_TRUE(value == top - 1 || value == top);
        (value == top ? high : low) = true;
        // Over the full range hi - lo + 1 wraps to 0, so the number of values does not fit the
        // type.
        const unsigned long any = generator.uniform(0UL, top);
        (void)any;
        EXPECT_GE(generator.uniform(top / 2, top), top / 2);
    }
    EXPECT_TRUE(low && high);
    EXPECT_THROW(generator.uniform(5UL, 4UL), std::invalid_argument);
}

TEST(RandomGeneratorTest, ExponentialDrawsPassAKolmogorovSmirnovTest) {
    MTRandomGenerator generator(2024UL);
    const double rate = 2.5;
    const int count = 4000;
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(generator.exponential(rate));
    }
    std::sort(values.begin(), values.end());
    double distance = 0.0;
    for (int i = 0; i < count; ++i) {
        const double cdf = 1.0 - std::exp(-rate * values[i]);
        // At values[i] the empirical distribution jumps from i / count to (i + 1) / count, so the
        // gap is measured on both sides of the jump.
        distance = std::max({distance, cdf - static_cast<double>(i) / count, static_cast<double>(i + 1) / count - cdf});
    }
    // The critical value at the 1% level.
    EXPECT_LT(distance, 1.628 / std::sqrt(static_cast<double>(count)));

    double sum = 0.0;
    for (double value : values) {
        sum += value;
    }
    // Mean 1 / rate, standard error 1 / (rate * sqrt(count)) = 0.0063.
    EXPECT_NEAR(sum / count, 1.0 / rate, 0.03);
}

}  // namespace
