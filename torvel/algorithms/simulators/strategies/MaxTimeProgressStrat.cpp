/*
 * Turns the longest delay the invariants allow into one step, ruling out an earlier sample and an
 * endless delay before letTimePass runs, and looking up enabled transitions only after it.
 */
#include "torvel/algorithms/simulators/strategies/MaxTimeProgressStrat.h"

#include "torvel/algorithms/simulators/SimulationStep.h"

#include <utility>

namespace torvel {

SimulationStep* MaxTimeProgressStrat::simulateStep() {
    const double delay = invariantsHoldUntil();
    if (delay > getFirstSample().first) {
        return useFirstSample();
    }
    if (delay == TimeInterval::INF_TIME) {
        refuseEndlessTime();
    }
    letTimePass(delay);
    network->enabledTransitions(transitions);
    if (transitions.empty()) {
        if (delay > 0.0) {
            return new TimeSimulationStep(delay);
        }
        // With a delay of 0 and nothing enabled, neither time nor a transition can move the run
        // on.
        throw deadlock_exception("No possible simulation step found: Deadlock");
    }
    Selection selection = takeSynchronisationSet(transitions[chooseIndex(transitions.size())]);
    if (delay > 0.0) {
        return new CombinedSimulationStep(std::move(selection), delay);
    }
    return new DiscreteSimulationStep(std::move(selection));
}

}  // namespace torvel
