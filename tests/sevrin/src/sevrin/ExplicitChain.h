#ifndef TESTS_SEVRIN_EXPLICITCHAIN_H
#define TESTS_SEVRIN_EXPLICITCHAIN_H

// A chain as plain sets, read from a chain by enumerating it, and the
// composition, reachability and spreading of labels worked out on those
// sets state by state, to check the symbolic operations against.

#include "sevrin/ImcInterface.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace sevrintest {

typedef std::tuple<unsigned long, unsigned long, unsigned long> Triple;  // source, target, action
typedef std::pair<unsigned long, unsigned long> Pair;                   // source, target

struct ExplicitChain {
    unsigned long capacity = 1;  // states 0 to capacity - 1
    unsigned long actionCapacity = 1;
    unsigned long internalAction = 0;
    std::set<unsigned long> initial;
    std::set<Triple> transitions;
    std::map<Pair, double> rates;  // non-zero rates only
    std::map<sevrin::label_type, std::set<unsigned long>> labels;

    // Initial states and every end of a transition.
    std::set<unsigned long> active() const;
};

ExplicitChain readChain(const sevrin::ImcInterface& chain);

// The parallel composition: pair (s1, s2) is s1 + s2 * first.capacity.
// Without a list the chains synchronise on the visible actions they both
// use.
ExplicitChain composeExplicitly(const ExplicitChain& first, const ExplicitChain& second,
                                const std::vector<unsigned long>* synchronisationActions);

// What the initial states reach once a state with an internal transition
// has lost its delays.
ExplicitChain reachablePartExplicitly(const ExplicitChain& chain);

// Every label spread backwards onto the states whose internal transitions
// all lead to its states, until no more states get it.
ExplicitChain labelsSpreadExplicitly(const ExplicitChain& chain);

// The probability at time t of the states with the label, internal steps
// taking no time. Every state with internal steps must lead to one state
// without them, whichever it takes; visible actions must be hidden.
double transientLabelProbability(const ExplicitChain& chain, sevrin::label_type label, double t);

// Field by field, with the failure messages of each.
void expectSameChain(const ExplicitChain& actual, const ExplicitChain& expected);

// Enumerations of one set of a chain.
std::vector<unsigned long> states(sevrin::BigIntsIteratorAdaptor begin, const sevrin::BigIntsIteratorAdaptor& end);
std::vector<unsigned long> statesWithLabel(const sevrin::ImcInterface& chain, sevrin::label_type label);
std::vector<Triple> actionTransitions(const sevrin::ImcInterface& chain);

}  // namespace sevrintest

#endif
