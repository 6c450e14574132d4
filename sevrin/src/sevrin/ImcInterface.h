#ifndef SEVRIN_IMCINTERFACE_H
#define SEVRIN_IMCINTERFACE_H

// An interactive Markov chain: numbered states and actions, action
// transitions (source, action, target), Markovian transitions (source,
// target) with exponential rates, state labels by numeric id, initial
// states and one internal action.
//
// A state number is any number that the state encoding can hold (0 to
// getStateSpaceSize() - 1), whether or not it takes part in a transition;
// likewise for actions. Numbers beyond the capacity are reduced modulo the
// capacity. Counts are exact.
//
// Enumerations: each begin operation walks the set as it is at the call
// and keeps its own reference to it, so the walk stays valid when the
// chain is changed or destroyed afterwards; the matching end operation
// gives the end value of the same adaptor type. The order is that of the
// decision diagrams' variables from the top, 0 before 1: for chains of one
// factory, states come in increasing number and transitions in the order
// of the interleaved source and target bits (not sorted by source).
//
// Chains are heap objects owned by whoever receives them (from a
// constructor, clone, composeWith, the factory or the composition of a
// list) and are freed through the virtual destructor.

#include "sevrin/BigInt.h"
#include "sevrin/IteratorAdaptors.h"

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <vector>

namespace sevrin {

class Formula;

typedef unsigned label_type;

class ImcInterface {
public:
    virtual ~ImcInterface() = default;

    virtual void addInitialState(big_int state) = 0;
    // Adding an existing triple changes nothing.
    virtual void addActionTransition(big_int source, big_int target, big_int action) = 0;
    // Rates given for the same (source, target) are summed.
    virtual void addMarkovianTransition(big_int source, big_int target, double rate) = 0;
    // The operations that give the chain rates (adding one, composing,
    // minimising) refuse a rate that is not a finite number, and rates out
    // of one state that add up to such a number: they call the handler,
    // which may raise an error of its own or end the process, and then
    // raise RateOverflow. Clones keep the handler, compositions do not.
    // The chain's maker sets it, to name what the rates came from.
    virtual void setRateOverflowHandler(std::function<void()> handler) = 0;
    // A label without a state set gets one holding only this state.
    virtual void attachLabelToState(label_type label, big_int state) = 0;
    // The first action of the internal-action set in enumeration order.
    virtual big_int getInternalAction() const = 0;
    // Capacities of the state and action encodings: 2 to their numbers of
    // variables.
    virtual big_int getStateSpaceSize() const = 0;
    virtual big_int getNumberOfActions() const = 0;
    // Label ids that have a state set (possibly empty).
    virtual unsigned getNumberOfStateLabels() const = 0;
    virtual BigIntsIteratorAdaptor getInitialStatesIteratorBegin() const = 0;
    virtual BigIntsIteratorAdaptor getInitialStatesIteratorEnd() const = 0;
    virtual big_int getNumberOfInitialStates() const = 0;
    // Active states: the initial states and every source and target of an
    // action or Markovian transition; labels do not make a state active.
    virtual BigIntsIteratorAdaptor getActiveStatesIteratorBegin() const = 0;
    // Adds to the label's states every state that has internal transitions,
    // all of them into the label's states (those added included).
    virtual void XXXpropagateLabel(label_type label) = 0;
    virtual BigIntsIteratorAdaptor getActiveStatesIteratorEnd() const = 0;
    virtual big_int getNumberOfActiveStates() const = 0;
    // Actions that carry at least one action transition.
    virtual BigIntsIteratorAdaptor getActiveActionsIteratorBegin() const = 0;
    virtual BigIntsIteratorAdaptor getActiveActionsIteratorEnd() const = 0;
    virtual big_int getNumberOfActiveActions() const = 0;
    virtual ActionTransitionsIteratorAdaptor getActionTransitionsIteratorBegin() const = 0;
    virtual ActionTransitionsIteratorAdaptor getActionTransitionsIteratorEnd() const = 0;
    virtual big_int getNumberOfActionTransitions() const = 0;
    virtual big_int getNumberOfActionTransitionsByAction(big_int action) const = 0;
    // The numbers of action transitions of each of the actions, in their
    // order: getNumberOfActionTransitionsByAction of each, in one go.
    virtual std::vector<big_int> getNumbersOfActionTransitionsByActions(const std::vector<big_int>& actions) const {
        std::vector<big_int> numbers;
        for (const big_int& action : actions) numbers.push_back(getNumberOfActionTransitionsByAction(action));
        return numbers;
    }
    virtual bool checkHasActionTransitions() const = 0;
    // The (source, target) pairs with a non-zero rate, with the rate.
    virtual MarkovianTransitionsIteratorAdaptor getMarkovianTransitionsIteratorBegin() const = 0;
    virtual MarkovianTransitionsIteratorAdaptor getMarkovianTransitionsIteratorEnd() const = 0;
    virtual big_int getNumberOfMarkovianTransitions() const = 0;
    // The label must have a state set (see getOccurringLabels).
    virtual BigIntsIteratorAdaptor getStatesWithLabelIteratorBegin(label_type label) const = 0;
    virtual BigIntsIteratorAdaptor getStatesWithLabelIteratorEnd() const = 0;
    virtual big_int getNumberOfStatesWithLabel(label_type label) const = 0;
    // An independent copy with a new id, owned by the caller.
    virtual ImcInterface* clone() const = 0;
    // Keeps what the initial states reach; a state with an internal
    // transition loses its Markovian transitions.
    virtual void removeUnreachableParts() = 0;
    virtual void replaceAction(big_int oldAction, big_int newAction) = 0;
    virtual void replaceAllActions(big_int newAction) = 0;
    virtual void hideAction(big_int action) = 0;
    virtual void hideAllActions() = 0;
    // Minimisation by weak stochastic bisimulation.
    virtual void aggregate() = 0;
    // Drops the most significant state bits that no active state and no
    // labelled state uses, as after a minimisation, whose states are small
    // block numbers; every state keeps its number, every enumeration its
    // order, only the capacity shrinks.
    virtual void dropUnusedStateBits() {}
    // From now on minimisation of this chain, and of the chains composed
    // from it, may number the states in any order (faster on large chains,
    // and a chain kept as its last minimisation left it is not minimised
    // again). Otherwise minimisation numbers them as the refinement splits
    // the blocks.
    virtual void numberStatesFreely() {}
    // Parallel composition, a new chain owned by the caller; without a
    // list of synchronisation actions the chains synchronise on the
    // visible actions they share.
    virtual ImcInterface* composeWith(const ImcInterface& other,
                                      const std::vector<big_int>* synchronisationActions) const = 0;
    virtual std::vector<big_int> getStatesSatisfyingFormula(const Formula& formula) const = 0;
    virtual void formulaBasedSimplification(const Formula& formula) = 0;
    // Bit i set: label id i stays.
    virtual void labelsetBasedSimplification(const boost::dynamic_bitset<>& labels) = 0;
    // Label ids that have a state set, ascending.
    virtual std::vector<label_type> getOccurringLabels() const = 0;
    virtual unsigned getId() const = 0;
};

}  // namespace sevrin

#endif
