#ifndef DROVAK_IMC_OUTPUT_TRANSITIONMAPS_H
#define DROVAK_IMC_OUTPUT_TRANSITIONMAPS_H

// A chain's transitions grouped by the dense number of their source state.
// Targets are dense numbers too; actions keep the chain's own numbers. Each
// list keeps the order of the chain's enumeration.

#include "drovak/imc_output/BigToSmallRangeMap.h"

#include "sevrin/BigInt.h"
#include "sevrin/ImcInterface.h"

#include <map>
#include <utility>
#include <vector>

namespace imc_output {

// Target and rate of one Markovian transition.
struct StateRatePair {
    sevrin::big_int state;
    double rate;
};

// Target and action of one action transition.
struct StateActionPair {
    sevrin::big_int state;
    sevrin::big_int action;
};

typedef std::map<sevrin::big_int, std::vector<StateRatePair>> MarkovianTransitionListMap;
typedef std::map<sevrin::big_int, std::vector<StateActionPair>> ActionTransitionListMap;
// Markovian list first.
typedef std::map<sevrin::big_int, std::pair<std::vector<StateRatePair>, std::vector<StateActionPair>>>
    TransitionListMap;

// Each transition numbers its source, then its target.
MarkovianTransitionListMap getMarkovianTransitionsMap(const sevrin::ImcInterface& chain, BigToSmallRangeMap& numbers);
ActionTransitionListMap getActionTransitionsMap(const sevrin::ImcInterface& chain, BigToSmallRangeMap& numbers);
// The action transitions are numbered before the Markovian ones.
TransitionListMap getTransitionsMap(const sevrin::ImcInterface& chain, BigToSmallRangeMap& numbers);

bool compareStateRatePairsByState(const StateRatePair& first, const StateRatePair& second);
// Every list by ascending target; a chain has one rate per pair of states, so
// no list holds a target twice.
void sortTransitionsInMarkovianTransitionListMap(MarkovianTransitionListMap& map);

}  // namespace imc_output

#endif
