#pragma once

#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

namespace torvel {

// Every active automaton draws a time within its own invariant window; the
// earliest lets that time pass and takes one of its enabled transitions,
// unless a probabilistic sample comes strictly before.
class LocalStrat : public SimulationStrategy {
public:
    LocalStrat() = default;

    std::string name() const override { return "LocalStrat"; }
    SimulationStrategy* clone() const override { return new LocalStrat(*this); }
    SimulationStep* simulateStep() override;

protected:
    LocalStrat(const LocalStrat& other) = default;
};

}  // namespace torvel
