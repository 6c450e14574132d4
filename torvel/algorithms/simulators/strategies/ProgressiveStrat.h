#pragma once

#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace torvel {

// Draws for every active non-probabilistic transition a firing time
// uniformly within the window in which it may fire, and takes the
// transition drawn earliest, unless a probabilistic sample comes strictly
// before. The window is the transition's enabling window, stretched to the
// end of its automaton's own invariant window and cut to the stretch from
// now in which all invariants hold.
class ProgressiveStrat : public SimulationStrategy {
public:
    ProgressiveStrat();

    std::string name() const override { return "ProgressiveStrat"; }
    SimulationStrategy* clone() const override { return new ProgressiveStrat(*this); }
    SimulationStep* simulateStep() override;
    void registerSimulator(Simulator* simulator, EDANetwork* network) override;

    // Among the candidates of one automaton only the earliest remains.
    int earliestPerAutomaton;
    // Enabling windows stretch to the end of the automaton's own invariant.
    int extendToOwnInvariant;

protected:
    ProgressiveStrat(const ProgressiveStrat& other) = default;

private:
    struct Candidate {
        TransitionPair pair;
        double time;
        bool remains;
    };

    // The drawn firing time of the pair; none when it has no window.
    std::optional<double> drawFiringTime(const TransitionPair& pair, double invariantsEnd);
    // Leaves only the earliest candidate of each automaton; the first of
    // equal ones.
    void keepEarliestPerAutomaton();

    // Working data of one step, in the order of the active transitions.
    std::vector<Candidate> candidates;
    std::vector<std::size_t> earliest;
};

}  // namespace torvel
