/*
 * Counts trace results until a required number is reached and turns the share of successes into an
 * interval. The two concrete generators differ in where that number comes from and in how wide the
 * interval is; counting is shared. Results accumulate until reset is called.
 */
#include "torvel/algorithms/simulators/SimulationGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace torvel {

namespace {

bool strictlyBetweenZeroAndOne(double value) {
    // NaN fails both comparisons and is therefore rejected as well.
    return value > 0.0 && value < 1.0;
}

}  // namespace

unsigned int ChernoffGenerator::requiredTraces(double errorBound, double confidence) {
    if (!strictlyBetweenZeroAndOne(errorBound)) {
        throw std::invalid_argument("The error bound must lie strictly between 0 and 1");
    }
    if (!strictlyBetweenZeroAndOne(confidence)) {
        throw std::invalid_argument("The confidence must lie strictly between 0 and 1");
    }
    // For error bound 0.1 and confidence 0.95 this is ln(40) / 0.02, about 184.4, so 185 traces.
    const double traces = std::ceil(std::log(2.0 / (1.0 - confidence)) / (2.0 * errorBound * errorBound));
    // Negated so that NaN is refused along with infinity. The test must precede the cast, which is
    // undefined for values out of range.
    if (!(traces <= static_cast<double>(std::numeric_limits<unsigned int>::max()))) {
        std::ostringstream message;
        message << "The error bound " << errorBound << " and the confidence " << confidence
                << " need more traces than can be counted";
        throw std::invalid_argument(message.str());
    }
    return static_cast<unsigned int>(traces);
}

CountingGenerator::CountingGenerator(unsigned int requiredCount)
    : requiredCount(requiredCount), count(0), successes(0) {}

void CountingGenerator::reset() {
    count = 0;
    successes = 0;
}

void CountingGenerator::addResult(bool result) {
    ++count;
    if (result) {
        ++successes;
    }
}

bool CountingGenerator::done() {
    return count >= requiredCount;
}

std::optional<std::size_t> CountingGenerator::resultsStillNeeded() const {
    // Extra results may have been counted; with 12 of 10, the unsigned subtraction would wrap
    // around.
    return count < requiredCount ? requiredCount - count : 0;
}

std::optional<double> CountingGenerator::ratio() const {
    if (count == 0) {
        return std::nullopt;
    }
    return static_cast<double>(successes) / count;
}

ChernoffGenerator::ChernoffGenerator(double errorBound, double confidence)
    : CountingGenerator(requiredTraces(errorBound, confidence)), errorBound(errorBound), confidence(confidence) {}

std::pair<double, double> ChernoffGenerator::getRatio() const {
    const std::optional<double> observed = ratio();
    if (!observed) {
        return {0.0, 1.0};
    }
    // An observed ratio of 0.05 with error bound 0.1 gives (0, 0.15).
    return {std::max(*observed - errorBound, 0.0), std::min(*observed + errorBound, 1.0)};
}

StaticGenerator::StaticGenerator(unsigned int n) : CountingGenerator(n) {}

std::pair<double, double> StaticGenerator::getRatio() const {
    const std::optional<double> observed = ratio();
    if (!observed) {
        return {0.0, 1.0};
    }
    return {*observed, *observed};
}

}  // namespace torvel
