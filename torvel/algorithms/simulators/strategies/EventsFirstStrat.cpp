/*
 * Gives events priority over time: an enabled non-probabilistic transition is taken without delay,
 * and time passes only when there is none. The wait is then the whole time the invariants allow,
 * unless a sample falls earlier. The returned step describes what has already happened to the
 * network.
 */
#include "torvel/algorithms/simulators/strategies/EventsFirstStrat.h"

#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <algorithm>

namespace torvel {

namespace {

void debug(int line, const char* text) {
    logMessage(SimulationStrategy::stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, line,
               [text](std::ostream& message) { message << text; });
}

}  // namespace

SimulationStep* EventsFirstStrat::simulateStep() {
    debug(__LINE__, "Trying to find active communication transitions (closed world)");
    network->enabledTransitions(transitions);
    // Probabilistic transitions are dropped here because they are left to the sample check further
    // down.
    transitions.erase(std::remove_if(transitions.begin(), transitions.end(),
                                     [](const TransitionPair& pair) { return isProbabilistic(pair.second->trigger); }),
                      transitions.end());
    if (!transitions.empty()) {
        logMessage(stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [this](std::ostream& message) {
            message << "Found " << transitions.size() << " enabled transitions";
        });
        return new DiscreteSimulationStep(takeSynchronisationSet(transitions[chooseIndex(transitions.size())]));
    }

    debug(__LINE__, "No active event transition found");
    debug(__LINE__, "Trying to find timed transition");
    const TimeInterval window = network->invariantsRemainValidFor();
    // No moment satisfies the invariants, so not even a delay of 0 is offered.
    if (window.ranges.empty()) {
        debug(__LINE__, "Empty time interval and no active events -> Deadlock");
        throw deadlock_exception("No possible simulation step found");
    }
    logMessage(stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
               [&window](std::ostream& message) { message << "Found time interval: " << window; });
    const double delay = holdsUntil(window);
    // Strict, so with the invariants holding until 4 a sample at 3 is used, while one at 4 lets
    // the delay of 4 pass first.
    if (delay > getFirstSample().first) {
        return useFirstSample();
    }
    // Reached with an endless window only if no sample comes before INF_TIME.
    if (delay == TimeInterval::INF_TIME) {
        refuseEndlessTime();
    }
    letTimePass(delay);
    return new TimeSimulationStep(delay);
}

}  // namespace torvel
