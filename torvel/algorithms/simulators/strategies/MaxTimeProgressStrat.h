#pragma once

#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

namespace torvel {

// Always lets as much time pass as the invariants allow, then takes an
// enabled transition if there is one; a probabilistic sample that comes
// strictly before fires instead.
class MaxTimeProgressStrat : public SimulationStrategy {
public:
    MaxTimeProgressStrat() = default;

    std::string name() const override { return "MaxTimeProgressStrat"; }
    SimulationStrategy* clone() const override { return new MaxTimeProgressStrat(*this); }
    SimulationStep* simulateStep() override;

protected:
    MaxTimeProgressStrat(const MaxTimeProgressStrat& other) = default;
};

}  // namespace torvel
