/*
 * Regroups a chain's flat lists of transitions into maps keyed by the source's dense number. The
 * getters hand out numbers as they read, so calling them in another order on the same map can
 * number the states differently. getTransitionsMap joins the results of the other two getters, and
 * sorting is a separate step on a finished Markovian map.
 */
#include "drovak/imc_output/TransitionMaps.h"

#include <algorithm>

namespace imc_output {

MarkovianTransitionListMap getMarkovianTransitionsMap(const sevrin::ImcInterface& chain, BigToSmallRangeMap& numbers) {
    MarkovianTransitionListMap map;
    const auto end = chain.getMarkovianTransitionsIteratorEnd();
    for (auto it = chain.getMarkovianTransitionsIteratorBegin(); it != end; ++it) {
        // Source and target are looked up in separate statements to fix their order: with an empty
        // map, a transition from 7 to 3 makes 7 state 0 and 3 state 1.
        const sevrin::big_int source = numbers.get(it->source);
        const sevrin::big_int target = numbers.get(it->target);
        map[source].push_back(StateRatePair{target, it->rate});
    }
    return map;
}

ActionTransitionListMap getActionTransitionsMap(const sevrin::ImcInterface& chain, BigToSmallRangeMap& numbers) {
    ActionTransitionListMap map;
    const auto end = chain.getActionTransitionsIteratorEnd();
    for (auto it = chain.getActionTransitionsIteratorBegin(); it != end; ++it) {
        const sevrin::big_int source = numbers.get(it->source);
        const sevrin::big_int target = numbers.get(it->target);
        map[source].push_back(StateActionPair{target, it->action});
    }
    return map;
}

TransitionListMap getTransitionsMap(const sevrin::ImcInterface& chain, BigToSmallRangeMap& numbers) {
    ActionTransitionListMap actions = getActionTransitionsMap(chain, numbers);
    MarkovianTransitionListMap rates = getMarkovianTransitionsMap(chain, numbers);
    TransitionListMap map;
    // operator[] creates the pair on first use, so a state with one kind of transition gets an
    // empty list for the other. A state without outgoing transitions has no entry, though it may
    // have a number as a target.
    for (auto& entry : rates) map[entry.first].first = std::move(entry.second);
    for (auto& entry : actions) map[entry.first].second = std::move(entry.second);
    return map;
}

bool compareStateRatePairsByState(const StateRatePair& first, const StateRatePair& second) {
    return first.state < second.state;
}

void sortTransitionsInMarkovianTransitionListMap(MarkovianTransitionListMap& map) {
    for (auto& entry : map) std::sort(entry.second.begin(), entry.second.end(), compareStateRatePairsByState);
}

}  // namespace imc_output
