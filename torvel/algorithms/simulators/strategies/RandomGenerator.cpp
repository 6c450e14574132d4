#include "torvel/algorithms/simulators/strategies/RandomGenerator.h"

#include <climits>
#include <limits>
#include <stdexcept>

namespace torvel {

RandomGenerator::RandomGenerator() : device("default"), seed(deviceSeed()) {}

RandomGenerator::RandomGenerator(unsigned long seed) : device("default"), seed(seed != 0 ? seed : deviceSeed()) {}

unsigned long RandomGenerator::deviceSeed() {
    // The device yields 32 bits at a time; unsigned long has 32 or 64.
    unsigned long value = 0;
    for (unsigned int filled = 0; filled < sizeof(unsigned long) * CHAR_BIT; filled += 32) {
        value = (value << 16 << 16) | static_cast<unsigned long>(device() & 0xffffffffu);
    }
    return value;
}

MTRandomGenerator::MTRandomGenerator() : engine(seed) {}

MTRandomGenerator::MTRandomGenerator(unsigned long seed) : RandomGenerator(seed), engine(this->seed) {}

double MTRandomGenerator::uniform(double a, double b) {
    const double value = toUnit(engine()) * (b - a) + a;
    // Rounding may reach the upper end when a is large against b - a.
    return value < b || !(a < b) ? value : std::nextafter(b, a);
}

double MTRandomGenerator::exponential(double rate) {
    return exponentialOf(toUnit(engine()), rate);
}

unsigned long MTRandomGenerator::uniform(unsigned long lo, unsigned long hi) {
    if (hi < lo) {
        throw std::invalid_argument("Empty range of random integers");
    }
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo);
    if (span == largest) {
        return lo + static_cast<unsigned long>(engine());
    }
    if (span == 0) {
        // A single candidate, the common case: the draw is made all the
        // same, and rejected as below, but its value is not needed.
        while (engine() == largest) {
        }
        return lo;
    }
    // Rejection keeps every value equally likely: only the first
    // count * scale outputs are used, scale of them per value.
    const std::uint64_t count = span + 1;
    const std::uint64_t scale = largest / count;
    const std::uint64_t limit = count * scale;
    std::uint64_t output = engine();
    while (output >= limit) {
        output = engine();
    }
    return lo + static_cast<unsigned long>(output / scale);
}

RandomGenerator* MTRandomGenerator::clone() const {
    auto* copy = new MTRandomGenerator(seed);
    copy->engine = engine;
    return copy;
}

void MTRandomGenerator::reseed(unsigned long newSeed) {
    engine.seed(newSeed != 0 ? newSeed : deviceSeed());
}

}  // namespace torvel
