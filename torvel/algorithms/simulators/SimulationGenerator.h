#pragma once

#include <cstddef>
#include <optional>
#include <utility>

namespace torvel {

// Decides when enough trace results have been collected.
class SimulationGenerator {
public:
    virtual ~SimulationGenerator() = default;

    // Forgets every result.
    virtual void reset() = 0;
    virtual void addResult(bool result) = 0;
    virtual bool done() = 0;
    // How many more results make it done, when it knows that in advance;
    // the estimation then runs no trace it does not count.
    virtual std::optional<std::size_t> resultsStillNeeded() const { return std::nullopt; }
};

// A generator that turns its results into an interval of the probability.
class QuantitativeGenerator : public SimulationGenerator {
public:
    // (lower, upper) bound of the probability; (0, 1) without results.
    virtual std::pair<double, double> getRatio() const = 0;
    virtual double getConfidence() const = 0;
};

// Counts results and successes up to a required number of results.
class CountingGenerator : public QuantitativeGenerator {
public:
    void reset() override;
    void addResult(bool result) override;
    bool done() override;
    std::optional<std::size_t> resultsStillNeeded() const override;

    const unsigned int requiredCount;
    unsigned int count;
    unsigned int successes;

protected:
    explicit CountingGenerator(unsigned int requiredCount);
    // successes / count; nothing without results.
    std::optional<double> ratio() const;
};

// As many traces as the Chernoff-Hoeffding bound asks for: with
// N = ceil(ln(2 / (1 - confidence)) / (2 errorBound^2)) results, the
// probability lies within errorBound of the observed ratio with at least
// the given confidence.
class ChernoffGenerator : public CountingGenerator {
public:
    // Both must lie strictly between 0 and 1, and the count must fit an
    // unsigned int; std::invalid_argument otherwise.
    ChernoffGenerator(double errorBound, double confidence);

    // N as above, with the same checks.
    static unsigned int requiredTraces(double errorBound, double confidence);

    // The observed ratio widened by the error bound, within [0, 1].
    std::pair<double, double> getRatio() const override;
    double getConfidence() const override { return confidence; }

    const double errorBound;
    const double confidence;
};

// A fixed number of traces; the interval is the observed ratio alone.
class StaticGenerator : public CountingGenerator {
public:
    explicit StaticGenerator(unsigned int n);

    // (ratio, ratio)
    std::pair<double, double> getRatio() const override;
    // No confidence is claimed: 0.
    double getConfidence() const override { return 0.0; }
};

}  // namespace torvel
