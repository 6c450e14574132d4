#ifndef SEVRIN_INTERNAL_NICEIMC_H
#define SEVRIN_INTERNAL_NICEIMC_H

// The chain on decision diagrams: every set and relation is a diagram of
// a manager shared with the chain's relatives, every number lives in a
// block of variables (BddDomain). The chain wraps the bisimulation's
// description of a system, so that minimisation works on its own diagrams.
//
// Domains of the wrapped system: present state varS, next state varT,
// auxiliary varX and block numbers varK (all of one width), actions varA.
// Action transitions are a BDD over (varS, varA, varT), rates an ADD over
// (varS, varT), initial states and label sets BDDs over varS, the internal
// action a one-element set over varA.

#include "sevrin/ImcInterface.h"
#include "sevrin/internal/BddDomain.h"

#include "trelkin-1.5/src/IMC.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sevrin {
namespace internal {

class FormulaNode;

class NiceImc : public ImcInterface {
public:
    // The system is copied; label i gets the set at position i.
    NiceImc(boost::shared_ptr<Cudd> manager, const trelkin::IMC& system, const std::vector<BDD>& labelSets);
    // The system and the label sets are copied.
    NiceImc(boost::shared_ptr<Cudd> manager, const trelkin::IMC& system, const std::map<unsigned, BDD>& labelSets);
    // An empty chain on fresh state domains for stateSpaceSize (> 0)
    // states, interleaved at the top of the variable order, with the
    // block-number domain at the bottom; label ids 0 to
    // numberOfStateLabels - 1 get empty state sets.
    NiceImc(boost::shared_ptr<Cudd> manager, const BddDomain& actionDomain, big_int stateSpaceSize,
            label_type numberOfStateLabels, big_int internalAction);
    // Keeps the source's id (clone gives the copy a new one).
    NiceImc(const NiceImc& other);
    NiceImc& operator=(const NiceImc&) = delete;
    ~NiceImc() override;

    void addInitialState(big_int state) override;
    void addActionTransition(big_int source, big_int target, big_int action) override;
    void addMarkovianTransition(big_int source, big_int target, double rate) override;
    void setRateOverflowHandler(std::function<void()> handler) override;
    void attachLabelToState(label_type label, big_int state) override;
    big_int getInternalAction() const override;
    big_int getStateSpaceSize() const override;
    big_int getNumberOfActions() const override;
    unsigned getNumberOfStateLabels() const override;
    BigIntsIteratorAdaptor getInitialStatesIteratorBegin() const override;
    BigIntsIteratorAdaptor getInitialStatesIteratorEnd() const override;
    big_int getNumberOfInitialStates() const override;
    BigIntsIteratorAdaptor getActiveStatesIteratorBegin() const override;
    void XXXpropagateLabel(label_type label) override;
    BigIntsIteratorAdaptor getActiveStatesIteratorEnd() const override;
    big_int getNumberOfActiveStates() const override;
    BigIntsIteratorAdaptor getActiveActionsIteratorBegin() const override;
    BigIntsIteratorAdaptor getActiveActionsIteratorEnd() const override;
    big_int getNumberOfActiveActions() const override;
    ActionTransitionsIteratorAdaptor getActionTransitionsIteratorBegin() const override;
    ActionTransitionsIteratorAdaptor getActionTransitionsIteratorEnd() const override;
    big_int getNumberOfActionTransitions() const override;
    big_int getNumberOfActionTransitionsByAction(big_int action) const override;
    std::vector<big_int> getNumbersOfActionTransitionsByActions(const std::vector<big_int>& actions) const override;
    bool checkHasActionTransitions() const override;
    MarkovianTransitionsIteratorAdaptor getMarkovianTransitionsIteratorBegin() const override;
    MarkovianTransitionsIteratorAdaptor getMarkovianTransitionsIteratorEnd() const override;
    big_int getNumberOfMarkovianTransitions() const override;
    BigIntsIteratorAdaptor getStatesWithLabelIteratorBegin(label_type label) const override;
    BigIntsIteratorAdaptor getStatesWithLabelIteratorEnd() const override;
    big_int getNumberOfStatesWithLabel(label_type label) const override;
    ImcInterface* clone() const override;
    void removeUnreachableParts() override;
    void replaceAction(big_int oldAction, big_int newAction) override;
    void replaceAllActions(big_int newAction) override;
    void hideAction(big_int action) override;
    void hideAllActions() override;
    void aggregate() override;
    void dropUnusedStateBits() override;
    void numberStatesFreely() override;
    ImcInterface* composeWith(const ImcInterface& other,
                              const std::vector<big_int>* synchronisationActions) const override;
    std::vector<big_int> getStatesSatisfyingFormula(const Formula& formula) const override;
    void formulaBasedSimplification(const Formula& formula) override;
    void labelsetBasedSimplification(const boost::dynamic_bitset<>& labels) override;
    std::vector<label_type> getOccurringLabels() const override;
    unsigned getId() const override;

    // Makes the states of the set (over varS) absorbing.
    virtual void removeOutgoingTransitionsFromSourceStates(const BDD& states);

    // The wrapped system, read-only.
    const trelkin::IMC& getWrappedImc() const;

    // Whether the rates out of every state, summed over their targets (the
    // assignments of the variables targets), add up to a finite number. No
    // rate is negative, so each rate is then finite too.
    static bool exitRatesAreFinite(Cudd& manager, const ADD& rates, const std::vector<BDD>& targets);

private:
    BDD getActiveStatesBdd() const;
    BDD getActiveActionsBdd() const;
    // One variable-table entry per variable of the manager, filled for the
    // chain's domains.
    void saveBddVariableInfo();
    BDD stateBdd(const big_int& state) const;
    // The same chain on fresh state domains (a new id), for composing a
    // chain with one that shares its state variables.
    std::unique_ptr<NiceImc> cloneWithNewBddVariables() const;
    // Exact count of the assignments of `variables` variables in the set.
    static big_int count(const ABDD& set, std::size_t variables);
    // Refuses rates (over varS and targets) that leave a state at a total
    // rate that is not a finite number, as setRateOverflowHandler says.
    void checkRatesAreFinite(const ADD& rates, const BddDomain& targets) const;

    // Minimisation: the initial blocks split the whole encoding by the
    // label sets (in ascending label id order), so that two encodings share
    // a block exactly when they carry the same labels.
    void computeInitialPartition();
    void computeInitialPartition(const std::vector<BDD>& sets);
    // Replaces the wrapped system by its quotient and maps the label sets
    // onto the quotient's states.
    void applyWeakStochasticBisimulation();
    // Erases every label id below labels.size() whose bit is clear.
    void removeLabelsNotInLabelset(const boost::dynamic_bitset<>& labels);
    // The states (over varS) that satisfy a state formula; for a root, those
    // of the operand that the property asks about.
    BDD getStateBDD(const FormulaNode* node) const;
    std::vector<big_int> getStatesFromBDD(const BDD& states) const;

    // Declared first so that it is released after every diagram.
    boost::shared_ptr<Cudd> cuddManager;
    BddDomainManager bddDomainManager;
    trelkin::IMC wrappedImc;
    // Label id -> states that carry it (may be empty).
    std::map<label_type, BDD> labeledStatesBdds;
    unsigned id;
    // Whether minimisation may number the states freely: it then refines
    // the blocks of a pass together and numbers the blocks in the order of
    // their least encodings.
    bool numberedFreely = false;
    std::function<void()> rateOverflowHandler;

    // The chain as its last minimisation left it (with its state bits
    // narrowed since, if they were): minimising it again would only number
    // its states anew.
    struct Minimised {
        BDD transitions;
        ADD markovTransitions;
        BDD initialStates;
        BDD states;
        std::map<label_type, BDD> labels;
    };
    std::optional<Minimised> minimised;
    Minimised snapshot() const;
    bool unchangedSinceMinimised() const;

    // Numbers chain objects in the order of their making.
    static unsigned nextId;
};

}  // namespace internal
}  // namespace sevrin

#endif
