/*
 * Chooses the step that happens soonest. It collects the active non-probabilistic transitions with
 * the earliest start, gives way to an earlier sample, refuses starts beyond the invariants, then
 * lets the time pass and takes a randomly chosen one with its partners. The returned step records
 * what has already been done to the network.
 */
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"

#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"

#include <utility>

namespace torvel {

namespace {

// Transitions that become enabled up to this much after the invariants stop
// holding are still taken.
constexpr double kInvariantTolerance = 0.000001;

}  // namespace

SimulationStep* AsapStrat::simulateStep() {
    if (!network->hasActiveTransition()) {
        throwWithoutActiveTransitions();
    }

    double time = TimeInterval::INF_TIME;
    earliest.clear();
    activeTimedTransitions(transitions);
    for (const TransitionPair& pair : transitions) {
        const TimeInterval enabled = network->transitionRemainsEnabledFor(pair);
        // An empty window must be skipped, since its hull would still give a start.
        if (enabled.ranges.empty()) {
            continue;
        }
        const double start = enabled.hull.start;
        // An earlier start discards the ties gathered so far: starts 3, 1, 1 leave the two
        // transitions that start at 1.
        if (start < time) {
            earliest.clear();
            time = start;
        }
        if (start == time) {
            earliest.push_back(pair);
        }
    }

    // At equal times the transition wins over the sample.
    if (time > getFirstSample().first) {
        return useFirstSample();
    }
    if (time == TimeInterval::INF_TIME || earliest.empty()) {
        throw deadlock_exception("No possible simulation step found: Deadlock");
    }
    // With invariants that hold until 2, a start at 2.0000005 is accepted and one at 2.1 is an
    // action lock.
    if (time - kInvariantTolerance > invariantsHoldUntil()) {
        throw deadlock_exception("No possible simulation step found: Action lock");
    }
    // The window said when the transition becomes enabled, but taking it
    // may still fail then.
    if (time > 0.0) {
        network->keepTimedValues();
    }
    letTimePass(time);
    Selection selection = takeSynchronisationSet(earliest[chooseIndex(earliest.size())]);
    if (selection.empty()) {
        findNothingAfter(time, true, "No possible simulation step found: ASAP fail");
    }
    if (time > 0.0) {
        return new CombinedSimulationStep(std::move(selection), time);
    }
    return new DiscreteSimulationStep(std::move(selection));
}

}  // namespace torvel
