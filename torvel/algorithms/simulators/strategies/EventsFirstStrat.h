#pragma once

#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

namespace torvel {

// Takes an enabled non-probabilistic transition at once whenever there is
// one; otherwise lets as much time pass as the invariants allow, unless a
// probabilistic sample comes strictly before.
class EventsFirstStrat : public SimulationStrategy {
public:
    EventsFirstStrat() = default;

    std::string name() const override { return "EventsFirstStrat"; }
    SimulationStrategy* clone() const override { return new EventsFirstStrat(*this); }
    SimulationStep* simulateStep() override;

protected:
    EventsFirstStrat(const EventsFirstStrat& other) = default;
};

}  // namespace torvel
