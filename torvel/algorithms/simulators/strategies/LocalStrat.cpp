#include "torvel/algorithms/simulators/strategies/LocalStrat.h"

#include "torvel/algorithms/simulators/SimulationStep.h"

#include <algorithm>

namespace torvel {

SimulationStep* LocalStrat::simulateStep() {
    if (!network->hasActiveTransition()) {
        throwWithoutActiveTransitions();
    }
    const double invariantsEnd = invariantsHoldUntil();

    // Each automaton draws within the stretch of its own invariant that
    // begins now, so that no time passes across a moment where it breaks.
    double delay = TimeInterval::INF_TIME;
    const EDA* chosen = nullptr;
    for (const EDA* eda : network->activeEdas) {
        const double drawn = generator->uniform(0.0, holdsUntil(eda->invariantsRemainValidFor()));
        if (drawn < delay) {
            delay = drawn;
            chosen = eda;
        }
    }

    if (delay > getFirstSample().first) {
        return useFirstSample();
    }
    // Drawn from windows without end, the delay is as good as endless.
    if (invariantsEnd == TimeInterval::INF_TIME) {
        refuseEndlessTime();
    }
    letTimePass(delay);
    network->enabledTransitions(transitions);
    if (transitions.empty()) {
        if (invariantsEnd == 0.0) {
            throw deadlock_exception("No possible simulation step found: Deadlock");
        }
        return new TimeSimulationStep(delay);
    }
    transitions.erase(std::remove_if(transitions.begin(), transitions.end(),
                                     [chosen](const TransitionPair& pair) { return pair.first != chosen; }),
                      transitions.end());
    if (transitions.empty()) {
        return new TimeSimulationStep(delay);
    }
    return new CombinedSimulationStep(takeSynchronisationSet(transitions[chooseIndex(transitions.size())]), delay);
}

}  // namespace torvel
