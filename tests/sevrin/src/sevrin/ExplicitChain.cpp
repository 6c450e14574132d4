/*
 * Works out composition, reachability and the spreading of labels by plain enumeration over sets
 * and maps, as a yardstick for chains small enough for that. readChain copies a chain behind
 * ImcInterface into an ExplicitChain; the functions named Explicitly take such chains unchanged
 * and return new ones, so their results can be fed into each other. The outcome is then either
 * compared part by part with expectSameChain or turned into a number by transientLabelProbability,
 * which expects one initial state and no actions other than the internal one.
 */
#include "ExplicitChain.h"

#include "Uniformisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace sevrin;

namespace sevrintest {

// begin is a copy because the loop advances it. The order of the iterator and any duplicates are
// kept.
std::vector<unsigned long> states(BigIntsIteratorAdaptor begin, const BigIntsIteratorAdaptor& end) {
    std::vector<unsigned long> result;
    for (; begin != end; ++begin) result.push_back(begin->get_ui());
    return result;
}

std::vector<unsigned long> statesWithLabel(const ImcInterface& chain, label_type label) {
    return states(chain.getStatesWithLabelIteratorBegin(label), chain.getStatesWithLabelIteratorEnd());
}

std::vector<Triple> actionTransitions(const ImcInterface& chain) {
    std::vector<Triple> result;
    for (auto it = chain.getActionTransitionsIteratorBegin(); it != chain.getActionTransitionsIteratorEnd(); ++it) {
        result.emplace_back(it->source.get_ui(), it->target.get_ui(), it->action.get_ui());
    }
    return result;
}

// A state is active if it is initial or an end of some transition or rate. A label alone does not
// make it so.
std::set<unsigned long> ExplicitChain::active() const {
    std::set<unsigned long> result = initial;
    for (const Triple& t : transitions) result.insert({std::get<0>(t), std::get<1>(t)});
    for (const auto& r : rates) result.insert({r.first.first, r.first.second});
    return result;
}

ExplicitChain readChain(const ImcInterface& chain) {
    ExplicitChain c;
    c.capacity = chain.getStateSpaceSize().get_ui();
    c.actionCapacity = chain.getNumberOfActions().get_ui();
    c.internalAction = chain.getInternalAction().get_ui();
    for (const unsigned long s : states(chain.getInitialStatesIteratorBegin(), chain.getInitialStatesIteratorEnd())) {
        c.initial.insert(s);
    }
    for (const Triple& t : actionTransitions(chain)) c.transitions.insert(t);
    for (auto it = chain.getMarkovianTransitionsIteratorBegin(); it != chain.getMarkovianTransitionsIteratorEnd();
         ++it) {
        // Parallel rates between the same two states add up: 1.5 and 2 from state 0 to state 1
        // become one entry of 3.5.
        c.rates[{it->source.get_ui(), it->target.get_ui()}] += it->rate;
    }
    for (const label_type l : chain.getOccurringLabels()) {
        const std::vector<unsigned long> labelled = statesWithLabel(chain, l);
        // The entry is created even if no state carries the label, and expectSameChain would see
        // the difference between an empty entry and none.
        c.labels[l].insert(labelled.begin(), labelled.end());
    }
    return c;
}

// A null synchronisationActions means that the components synchronise on every action both use,
// except the internal one; a pointer to an empty list means that they synchronise on nothing.
// Action numbers must mean the same in both chains, since the action capacity and internal action
// are taken from first alone.
ExplicitChain composeExplicitly(const ExplicitChain& first, const ExplicitChain& second,
                                const std::vector<unsigned long>* synchronisationActions) {
    ExplicitChain p;
    p.capacity = first.capacity * second.capacity;
    p.actionCapacity = first.actionCapacity;
    p.internalAction = first.internalAction;
    // The state of the first component varies fastest: with first.capacity 3, the pair (2, 1)
    // becomes 2 + 1 * 3 = 5. Numbers stay unique as long as s1 is below first.capacity.
    const auto pair = [&first](unsigned long s1, unsigned long s2) { return s1 + s2 * first.capacity; };
    for (const unsigned long s1 : first.initial) {
        for (const unsigned long s2 : second.initial) p.initial.insert(pair(s1, s2));
    }

    std::set<unsigned long> synchronised;
    if (synchronisationActions != nullptr) {
        // Listed actions are reduced to the range of the chain: with 4 actions, 6 stands for 2.
        for (const unsigned long a : *synchronisationActions) synchronised.insert(a % first.actionCapacity);
    } else {
        std::set<unsigned long> used;
        for (const Triple& t : first.transitions) used.insert(std::get<2>(t));
        for (const Triple& t : second.transitions) {
            const unsigned long a = std::get<2>(t);
            if (used.count(a) > 0 && a != first.internalAction) synchronised.insert(a);
        }
    }

    // A component that moves alone is combined with the active states of the other, not with its
    // whole capacity.
    const std::set<unsigned long> active1 = first.active(), active2 = second.active();
    for (const Triple& t1 : first.transitions) {
        const unsigned long a = std::get<2>(t1);
        if (synchronised.count(a) > 0) {
            // Both components have to take a synchronised action together. If second has no
            // transition with it, first cannot take it either and nothing is added.
            for (const Triple& t2 : second.transitions) {
                if (std::get<2>(t2) != a) continue;
                p.transitions.emplace(pair(std::get<0>(t1), std::get<0>(t2)), pair(std::get<1>(t1), std::get<1>(t2)), a);
            }
        } else {
            for (const unsigned long s2 : active2) {
                p.transitions.emplace(pair(std::get<0>(t1), s2), pair(std::get<1>(t1), s2), a);
            }
        }
    }
    for (const Triple& t2 : second.transitions) {
        const unsigned long a = std::get<2>(t2);
        // These were already paired up in the loop over the first component.
        if (synchronised.count(a) > 0) continue;
        for (const unsigned long s1 : active1) {
            p.transitions.emplace(pair(s1, std::get<0>(t2)), pair(s1, std::get<1>(t2)), a);
        }
    }
    for (const auto& r : first.rates) {
        for (const unsigned long s2 : active2) p.rates[{pair(r.first.first, s2), pair(r.first.second, s2)}] += r.second;
    }
    for (const auto& r : second.rates) {
        // An entry can already exist here only when both components have a rate from a state to
        // itself. With 2 in one and 3 in the other, the pair gets 5.
        for (const unsigned long s1 : active1) p.rates[{pair(s1, r.first.first), pair(s1, r.first.second)}] += r.second;
    }

    for (const ExplicitChain* component : {&first, &second}) {
        // The bare lookup creates an empty set for the label, so that the loop below meets the
        // labels of both components.
        for (const auto& l : component->labels) p.labels[l.first];
    }
    for (auto& l : p.labels) {
        const auto in = [&l](const ExplicitChain& c, unsigned long s) {
            const auto entry = c.labels.find(l.first);
            return entry != c.labels.end() && entry->second.count(s) > 0;
        };
        // Labels cover all pairs up to the capacities, active or not, and one labelled component
        // is enough. With capacities 2 and 3 and only state 1 of first labelled, the pairs 1, 3
        // and 5 carry the label.
        for (unsigned long s1 = 0; s1 < first.capacity; ++s1) {
            for (unsigned long s2 = 0; s2 < second.capacity; ++s2) {
                if (in(first, s1) || in(second, s2)) l.second.insert(pair(s1, s2));
            }
        }
    }
    return p;
}

// Capacity, state numbers and initial states stay as they are; only transitions, rates and
// labelled states are cut down.
ExplicitChain reachablePartExplicitly(const ExplicitChain& chain) {
    ExplicitChain r = chain;
    std::set<unsigned long> internalSources;
    for (const Triple& t : chain.transitions) {
        if (std::get<2>(t) == chain.internalAction) internalSources.insert(std::get<0>(t));
    }
    // An internal step takes precedence over waiting, so a state that has one loses its rates.
    // This must come before the search, or states reached only through such a rate would be kept.
    r.rates.clear();
    for (const auto& rate : chain.rates) {
        if (internalSources.count(rate.first.first) == 0) r.rates.insert(rate);
    }

    std::set<unsigned long> reached = chain.initial;
    std::vector<unsigned long> todo(reached.begin(), reached.end());
    while (!todo.empty()) {
        const unsigned long s = todo.back();
        todo.pop_back();
        std::vector<unsigned long> successors;
        for (const Triple& t : r.transitions) {
            if (std::get<0>(t) == s) successors.push_back(std::get<1>(t));
        }
        for (const auto& rate : r.rates) {
            if (rate.first.first == s) successors.push_back(rate.first.second);
        }
        for (const unsigned long t : successors) {
            // Only a state seen for the first time is queued, which ends the search even on
            // cycles.
            if (reached.insert(t).second) todo.push_back(t);
        }
    }

    std::set<Triple> transitions;
    for (const Triple& t : r.transitions) {
        // Checking the source is enough, as every target of a reached source has been reached too.
        if (reached.count(std::get<0>(t)) > 0) transitions.insert(t);
    }
    r.transitions = transitions;
    std::map<Pair, double> rates;
    for (const auto& rate : r.rates) {
        if (reached.count(rate.first.first) > 0) rates.insert(rate);
    }
    r.rates = rates;
    for (auto& l : r.labels) {
        std::set<unsigned long> kept;
        for (const unsigned long s : l.second) {
            if (reached.count(s) > 0) kept.insert(s);
        }
        l.second = kept;
    }
    return r;
}

// A state gains a label once all its internal successors carry it. The passes repeat until nothing
// changes: with internal steps 1 to 2 and 2 to 3 and state 3 labelled, the first pass adds 2 and
// the second adds 1. States on an internal cycle with no labelled member do not label each other.
ExplicitChain labelsSpreadExplicitly(const ExplicitChain& chain) {
    std::map<unsigned long, std::set<unsigned long>> internalSuccessors;
    for (const Triple& t : chain.transitions) {
        if (std::get<2>(t) == chain.internalAction) internalSuccessors[std::get<0>(t)].insert(std::get<1>(t));
    }
    ExplicitChain spread = chain;
    for (auto& l : spread.labels) {
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& from : internalSuccessors) {
                if (l.second.count(from.first) > 0) continue;
                const bool intoLabel = std::all_of(from.second.begin(), from.second.end(),
                                                   [&l](unsigned long s) { return l.second.count(s) > 0; });
                if (intoLabel) {
                    l.second.insert(from.first);
                    grown = true;
                }
            }
        }
    }
    return spread;
}

// Internal steps take no time, so states that have one are removed and whatever leads to them is
// sent on to where those steps end. What remains is a chain with rates only, whose distribution at
// time t is summed over the labelled states.
double transientLabelProbability(const ExplicitChain& c, sevrin::label_type label, double t) {
    std::map<unsigned long, std::set<unsigned long>> internalSuccessors;
    for (const Triple& tr : c.transitions) {
        EXPECT_EQ(std::get<2>(tr), c.internalAction) << "visible action left";
        internalSuccessors[std::get<0>(tr)].insert(std::get<1>(tr));
    }
    // Follows internal steps to a state that has none. All branches must end in the same state.
    // The depth limit stops the recursion on an internal cycle; the state returned then is not in
    // index, so index.at throws.
    const std::function<unsigned long(unsigned long, unsigned long)> settle = [&](unsigned long s,
                                                                                  unsigned long depth) {
        const auto next = internalSuccessors.find(s);
        if (next == internalSuccessors.end() || depth > c.capacity) return s;
        std::set<unsigned long> ends;
        for (const unsigned long successor : next->second) ends.insert(settle(successor, depth + 1));
        EXPECT_EQ(ends.size(), 1u) << "internal steps from " << s << " end in different states";
        return *ends.begin();
    };
    // The state space can be far larger than the states in use.
    std::map<unsigned long, std::size_t> index;
    for (const unsigned long s : c.active()) {
        if (internalSuccessors.count(s) == 0) index.emplace(s, index.size());
    }
    std::vector<std::vector<double>> rates(index.size(), std::vector<double>(index.size(), 0.0));
    for (const auto& r : c.rates) {
        if (internalSuccessors.count(r.first.first) == 0) {
            // Redirected rates add up: 2 from state 0 to 1 and 3 from 0 to 3, with an internal
            // step from 1 to 3, give 5 from 0 to 3.
            rates[index.at(r.first.first)][index.at(settle(r.first.second, 0))] += r.second;
        }
    }
    EXPECT_EQ(c.initial.size(), 1u);
    if (c.initial.empty()) return 0.0;
    std::vector<double> start(index.size(), 0.0);
    start[index.at(settle(*c.initial.begin(), 0))] = 1.0;
    const std::vector<double> p = testsupport::transientDistribution(rates, start, t);
    double probability = 0.0;
    const auto labelled = c.labels.find(label);
    if (labelled != c.labels.end()) {
        for (const unsigned long s : labelled->second) {
            const auto i = index.find(s);
            // Labelled states without an index are unused or left at once, and contribute nothing.
            if (i != index.end()) probability += p[i->second];
        }
    }
    return probability;
}

void expectSameChain(const ExplicitChain& actual, const ExplicitChain& expected) {
    EXPECT_EQ(actual.capacity, expected.capacity);
    EXPECT_EQ(actual.actionCapacity, expected.actionCapacity);
    EXPECT_EQ(actual.internalAction, expected.internalAction);
    EXPECT_EQ(actual.initial, expected.initial);
    EXPECT_EQ(actual.transitions, expected.transitions);
    // Rates are compared exactly, without a tolerance.
    EXPECT_EQ(actual.rates, expected.rates);
    EXPECT_EQ(actual.labels, expected.labels);
}

}  // namespace sevrintest
