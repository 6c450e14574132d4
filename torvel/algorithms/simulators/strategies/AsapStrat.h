#pragma once

#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

namespace torvel {

// Takes transitions as soon as they can be taken: among the
// non-probabilistic transitions that become enabled earliest one is chosen
// at random, unless a probabilistic sample comes strictly before.
class AsapStrat : public SimulationStrategy {
public:
    AsapStrat() = default;

    std::string name() const override { return "AsapStrat"; }
    SimulationStrategy* clone() const override { return new AsapStrat(*this); }
    SimulationStep* simulateStep() override;

protected:
    AsapStrat(const AsapStrat& other) = default;

private:
    // The earliest of the non-probabilistic transitions.
    std::vector<TransitionPair> earliest;
};

}  // namespace torvel
