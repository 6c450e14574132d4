#pragma once

// Strategies over networks of models built in memory: a generator whose
// draws the test dictates, a strategy registered with a network, and a
// short description of the steps it returns.

#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/algorithms/simulators/strategies/RandomGenerator.h"
#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

#include "TestNetwork.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace strategytest {

using namespace torvel;

// Hands out the draws it was given, in order, and records what was asked.
// A draw that was not scripted is a failure of the test (std::runtime_error,
// which no strategy catches); an integer draw over a single value needs no
// script.
class ScriptedRandom : public RandomGenerator {
public:
    ScriptedRandom() : RandomGenerator(1) {}

    // uniform(a, b) returns the next of these as it stands, which must lie
    // in [a, b].
    std::deque<double> reals;
    std::deque<double> exponentials;
    std::deque<unsigned long> indices;

    std::vector<std::pair<double, double>> realRanges;
    std::vector<double> rates;

    double uniform(double a, double b) override {
        realRanges.emplace_back(a, b);
        const double value = next(reals, "uniform real");
        EXPECT_TRUE(a <= value && value <= b) << value << " scripted for [" << a << ", " << b << ']';
        return value;
    }
    double exponential(double rate) override {
        rates.push_back(rate);
        return next(exponentials, "exponential");
    }
    unsigned long uniform(unsigned long lo, unsigned long hi) override {
        if (lo == hi) {
            return lo;
        }
        const unsigned long value = next(indices, "uniform integer");
        EXPECT_TRUE(lo <= value && value <= hi) << value << " scripted for [" << lo << ", " << hi << ']';
        return value;
    }
    RandomGenerator* clone() const override { throw std::runtime_error("A scripted generator is not cloned"); }
    void reseed(unsigned long) override {}

private:
    template <class T>
    static T next(std::deque<T>& script, const char* what) {
        if (script.empty()) {
            throw std::runtime_error(std::string("Unscripted ") + what + " draw");
        }
        const T value = script.front();
        script.pop_front();
        return value;
    }
};

// "time 2.5", "discrete fail: main.part (ok)->(broken)",
// "combined 0.7 tau: main.b (wait)->(done)"; one "automaton transition"
// per synchronised automaton.
inline std::string describe(const SimulationStep& step) {
    std::ostringstream text;
    const auto* discrete = dynamic_cast<const DiscreteSimulationStep*>(&step);
    if (discrete == nullptr) {
        text << "time " << step.time();
        return text.str();
    }
    if (dynamic_cast<const CombinedSimulationStep*>(&step) != nullptr) {
        text << "combined " << step.time() << ' ';
    } else {
        text << "discrete ";
    }
    text << discrete->label << ':';
    for (const auto& [eda, transition] : discrete->transitions) {
        text << ' ' << eda->identifier() << " (" << transition->source->name << ")->(" << transition->target->name
             << ')';
    }
    return text.str();
}

// A strategy of class S registered with a network of the model; its
// generator is scripted unless a seed is given.
template <class S>
struct Harness {
    explicit Harness(testmodel::ModelBuilder& model, S* made = new S)
        : network(model), random(new ScriptedRandom), owned(made), strategy(*owned) {
        strategy.setRandomGenerator(random);
        strategy.registerSimulator(nullptr, network.network.get());
    }
    Harness(testmodel::ModelBuilder& model, unsigned long seed, S* made = new S)
        : network(model), random(nullptr), owned(made), strategy(*owned) {
        strategy.setRandomGenerator(new MTRandomGenerator(seed));
        strategy.registerSimulator(nullptr, network.network.get());
    }

    // The draws the next steps get.
    void script(std::deque<double> exponentials, std::deque<double> reals = {},
                std::deque<unsigned long> indices = {}) {
        random->exponentials = std::move(exponentials);
        random->reals = std::move(reals);
        random->indices = std::move(indices);
    }
    std::unique_ptr<SimulationStep> step() { return std::unique_ptr<SimulationStep>(strategy.executeStep()); }
    // The step as `describe` has it, or "deadlock: " and the text.
    std::string outcome() {
        try {
            return describe(*step());
        } catch (const deadlock_exception& e) {
            return std::string("deadlock: ") + e.what();
        }
    }
    EDA& eda(const std::string& path) const { return network.eda(path); }
    // Back to the initial configuration, without samples.
    void restart() {
        network.network->reset();
        strategy.reset();
    }

    testnetwork::Network network;
    ScriptedRandom* random;  // owned by the strategy; null when seeded
    std::unique_ptr<S> owned;
    S& strategy;
};

}  // namespace strategytest
