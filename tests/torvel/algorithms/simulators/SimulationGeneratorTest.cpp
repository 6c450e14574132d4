/*
 * Checks the two generators that decide when enough simulation results are in. ChernoffGenerator
 * derives the required count from an error bound and a confidence, StaticGenerator is given it.
 * Both take results one by one through addResult, report done at the required count, return the
 * success ratio as a lower and an upper bound, and start again after reset.
 */
#include "torvel/algorithms/simulators/SimulationGenerator.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using torvel::ChernoffGenerator;
using torvel::StaticGenerator;

TEST(ChernoffGeneratorTest, TracesForAnErrorBoundAndAConfidence) {
    // ceil(ln(2 / (1 - confidence)) / (2 errorBound^2))
    const struct {
        double errorBound, confidence;
        unsigned int traces;
    } cases[] = {
        {0.05, 0.95, 738},  // ln 40 / 0.005 = 737.78
        {0.1, 0.95, 185},   // ln 40 / 0.02 = 184.44
        {0.01, 0.99, 26492},
        {0.05, 0.999, 1521},
        {0.05, 0.5, 278},
        {0.2, 0.9, 38},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChernoffGenerator::requiredTraces(c.errorBound, c.confidence), c.traces)
            << c.errorBound << ", " << c.confidence;
        // The constructor has to arrive at the same count as the static function, since done
        // depends on it.
        EXPECT_EQ(ChernoffGenerator(c.errorBound, c.confidence).requiredCount, c.traces);
    }
    // More confidence takes more traces.
    EXPECT_LT(ChernoffGenerator::requiredTraces(0.05, 0.95), ChernoffGenerator::requiredTraces(0.05, 0.999));
}

TEST(ChernoffGeneratorTest, BoundsOutsideTheOpenUnitIntervalOrTooManyTracesAreRefused) {
    // NaN compares false with every number, so a check written as "at most 0 or at least 1" would
    // let it through; hence a row for each argument.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double refused[][2] = {
        {0.0, 0.95}, {1.0, 0.95}, {-0.05, 0.95}, {nan, 0.95}, {0.05, 0.0},
        {0.05, 1.0}, {0.05, 2.0}, {0.05, nan},   {1e-6, 0.95},  // 1.8e12 traces
    };
    for (const auto& [errorBound, confidence] : refused) {
        EXPECT_THROW(ChernoffGenerator(errorBound, confidence), std::invalid_argument)
            << errorBound << ", " << confidence;
    }
}

TEST(ChernoffGeneratorTest, TheRatioWidenedByTheErrorBoundWithinZeroAndOne) {
    const struct {
        unsigned int successes, count;
        double lower, upper;
    } cases[] = {
        {3, 3, 0.95, 1.0},
        {0, 3, 0.0, 0.05},
        {1, 4, 0.2, 0.3},
        {0, 0, 0.0, 1.0},  // nothing known yet
    };
    for (const auto& c : cases) {
        ChernoffGenerator generator(0.05, 0.95);
        for (unsigned int i = 0; i < c.count; ++i) {
            // The successes come first: for 1 of 4 the results are true, false, false, false, so
            // the ratio 0.25 widens to 0.2 and 0.3.
            generator.addResult(i < c.successes);
        }
        const auto [lower, upper] = generator.getRatio();
        EXPECT_DOUBLE_EQ(lower, c.lower) << c.successes << " of " << c.count;
        EXPECT_DOUBLE_EQ(upper, c.upper) << c.successes << " of " << c.count;
        EXPECT_EQ(generator.getConfidence(), 0.95);
    }
}

TEST(TraceCountGeneratorTest, DoneAtTheRequiredCountAndResetForgetsEverything) {
    ChernoffGenerator chernoff(0.1, 0.95);
    StaticGenerator fixed(100);
    for (int round = 0; round < 2; ++round) {
        // In the second round both generators are already done, so without the reset the checks
        // for "not yet done" would fail.
        chernoff.reset();
        fixed.reset();
        // 184 results are one short of the 185 that 0.1 and 0.95 require; the 99 below are
        // likewise one short of 100.
        for (unsigned int i = 0; i < 184; ++i) {
            chernoff.addResult(round == 0);
        }
        for (unsigned int i = 0; i < 99; ++i) {
            fixed.addResult(i % 10 < 3 || round == 0);
        }
        EXPECT_FALSE(chernoff.done());
        EXPECT_FALSE(fixed.done());
        chernoff.addResult(false);
        fixed.addResult(false);
        EXPECT_TRUE(chernoff.done());
        EXPECT_TRUE(fixed.done());
    }
    // Only the second round counts: no success for the first, 30 of 100.
    EXPECT_EQ(chernoff.successes, 0u);
    // 0 of 185 widened by 0.1 would start at -0.1, which is cut off at 0. The fixed count widens
    // nothing, so its two bounds coincide and its confidence is 0.
    EXPECT_EQ(chernoff.getRatio(), std::make_pair(0.0, 0.1));
    EXPECT_EQ(fixed.getRatio(), std::make_pair(0.3, 0.3));
    EXPECT_EQ(fixed.getConfidence(), 0.0);
}

}  // namespace
