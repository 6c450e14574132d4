/*
 * Builds a chain and answers queries about it by operations on whole sets instead of single
 * states. The constructors that take a manager set up the domains and label sets and finish by
 * describing the variables in a table. The add and attach methods then unite or add small diagrams
 * into the wrapped system and the label map. Queries read the same diagrams: totals go through
 * count, listings through the decoding iterators, and the active states and actions are first
 * projected out of the transitions. Rates are checked before they are stored.
 */
#include "sevrin/internal/NiceImc.h"

#include "sevrin/RateOverflow.h"
#include "sevrin/internal/DecodingIterators.h"

#include "trelkin-1.5/src/ComputeCube.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace sevrin {
namespace internal {

// Every constructor that takes a manager draws the next number, and so does clone; the copy
// constructor draws none.
unsigned NiceImc::nextId = 0;

NiceImc::NiceImc(boost::shared_ptr<Cudd> manager, const trelkin::IMC& system, const std::vector<BDD>& labelSets)
    : cuddManager(std::move(manager)), bddDomainManager(cuddManager.get()), wrappedImc(system), id(nextId++) {
    // An empty set gets an entry too, so the number of labels equals the length of the vector.
    for (std::size_t label = 0; label < labelSets.size(); ++label) {
        labeledStatesBdds.emplace(label_type(label), labelSets[label]);
    }
    saveBddVariableInfo();
}

NiceImc::NiceImc(boost::shared_ptr<Cudd> manager, const trelkin::IMC& system,
                 const std::map<unsigned, BDD>& labelSets)
    : cuddManager(std::move(manager)),
      bddDomainManager(cuddManager.get()),
      wrappedImc(system),
      labeledStatesBdds(labelSets.begin(), labelSets.end()),
      id(nextId++) {
    saveBddVariableInfo();
}

NiceImc::NiceImc(boost::shared_ptr<Cudd> manager, const BddDomain& actionDomain, big_int stateSpaceSize,
                 label_type numberOfStateLabels, big_int internalAction)
    : cuddManager(std::move(manager)),
      bddDomainManager(cuddManager.get()),
      wrappedImc(cuddManager.get()),
      id(nextId++) {
    assert(stateSpaceSize > 0);
    // The three state domains are made in one call to have their variables interleaved, which
    // keeps a relation between present and next state small when both are nearly equal.
    const std::vector<BddDomain> stateDomains =
        bddDomainManager.createBddDomains({stateSpaceSize, stateSpaceSize, stateSpaceSize}, 0);
    const BddDomain blockNumbers = bddDomainManager.createBddDomain(stateSpaceSize, -1);
    wrappedImc.setVariables(stateDomains[0], stateDomains[1], stateDomains[2], actionDomain, blockNumbers);
    wrappedImc.setTau(bddDomainManager.getBddForNumber(actionDomain, internalAction));
    // The ids are entered with empty sets because the label queries demand an entry, even for a
    // label that no state carries.
    for (label_type label = 0; label < numberOfStateLabels; ++label) {
        labeledStatesBdds.emplace(label, bddDomainManager.bddZero());
    }
    saveBddVariableInfo();
}

// The copy shares the manager and also takes over the overflow handler and the record of the last
// minimisation.
NiceImc::NiceImc(const NiceImc& other) = default;

NiceImc::~NiceImc() = default;

// Must run after the chain's domains exist, since the table is sized by the manager's present
// number of variables and indexed by variable index. Variables outside the chain's domains keep a
// default entry.
void NiceImc::saveBddVariableInfo() {
    trelkin::VarInfoTable table(std::size_t(cuddManager->ReadSize()));
    const trelkin::IMC& imc = wrappedImc;
    // The loop pairs the three state domains by position, so they must be equally wide.
    assert(imc.varS.size() == imc.varT.size() && imc.varS.size() == imc.varX.size());
    for (std::size_t i = 0; i < imc.varS.size(); ++i) {
        const unsigned s = imc.varS[i].NodeReadIndex();
        const unsigned t = imc.varT[i].NodeReadIndex();
        const unsigned x = imc.varX[i].NodeReadIndex();
        // All three variables of one state bit get the same cross references. With indices 0, 1
        // and 2 for s, t and x, each of the entries 0, 1 and 2 holds psIndex 0, nsIndex 1 and
        // auxIndex 2; only name, type and index differ.
        const struct {
            unsigned index;
            trelkin::VarType type;
            const char* name;
        } members[] = {{s, trelkin::VAR_PRESENT, "s"}, {t, trelkin::VAR_NEXT, "t"}, {x, trelkin::VAR_AUX, "aux"}};
        for (const auto& m : members) {
            trelkin::VarInfo& info = table[m.index];
            info.name = m.name;
            info.type = m.type;
            info.index = m.index;
            info.psIndex = s;
            info.nsIndex = t;
            info.auxIndex = x;
            info.used = true;
        }
    }
    const auto fill = [&table](const std::vector<BDD>& domain, trelkin::VarType type, const char* name) {
        for (const BDD& v : domain) {
            trelkin::VarInfo& info = table[v.NodeReadIndex()];
            info.name = name;
            info.type = type;
            info.index = v.NodeReadIndex();
            info.used = true;
        }
    };
    fill(imc.varA, trelkin::VAR_ACTION, "a");
    fill(imc.varK, trelkin::VAR_BLOCKNUM, "blocknum");
    wrappedImc.setVarInfo(table);
}

BDD NiceImc::stateBdd(const big_int& state) const { return bddDomainManager.getBddForNumber(wrappedImc.varS, state); }

// The number of variables must cover all those the set depends on. A variable that the set does
// not test doubles the result: the full set over 3 variables counts 8.
big_int NiceImc::count(const ABDD& set, std::size_t variables) { return set.CountMintermExact(int(variables)); }

// Tries a cheap bound on the single rates first and sums only when that fails. With 3 target
// variables a state has at most 8 targets, so if no rate exceeds a sixteenth of the largest
// double, no sum exceeds half of it.
bool NiceImc::exitRatesAreFinite(Cudd& manager, const ADD& rates, const std::vector<BDD>& targets) {
    const double largest = std::numeric_limits<double>::max();
    // A state has at most 2^|targets| targets: rates none of which passes
    // largest / 2^(|targets| + 1) add up to half the largest double at
    // most, rounding included, and the sums need not be made.
    if (targets.size() < std::size_t(std::numeric_limits<double>::max_exponent) &&
        rates.BddStrictThreshold(std::ldexp(largest, -int(targets.size()) - 1)).IsZero()) {
        return true;
    }
    // The diagrams hold no NaN, and no rate is negative: only infinity
    // lies above the largest double.
    const ADD cube = trelkin::internal::computeCube(&manager, targets).Add();
    // Abstracting an ADD adds up the values over the cube's variables, which leaves the total rate
    // of each state.
    return rates.ExistAbstract(cube).BddStrictThreshold(largest).IsZero();
}

void NiceImc::checkRatesAreFinite(const ADD& rates, const BddDomain& targets) const {
    // A state left at an infinite total rate is left at once, which no
    // Markov-chain tool reads: its rates out are refused as a rate of
    // its own would be.
    if (exitRatesAreFinite(*cuddManager, rates, targets)) return;
    // The handler runs before the throw, so an exception of its own leaves in place of
    // RateOverflow; if it returns, RateOverflow follows.
    if (rateOverflowHandler) rateOverflowHandler();
    throw RateOverflow();
}

void NiceImc::setRateOverflowHandler(std::function<void()> handler) { rateOverflowHandler = std::move(handler); }

// ---- Building ----

void NiceImc::addInitialState(big_int state) { wrappedImc.initialStates |= stateBdd(state); }

// The conjunction of the three encodings is a single assignment, united with the relation, so
// adding the same transition twice leaves one.
void NiceImc::addActionTransition(big_int source, big_int target, big_int action) {
    wrappedImc.transitions |= stateBdd(source) & bddDomainManager.getBddForNumber(wrappedImc.varT, target) &
                              bddDomainManager.getBddForNumber(wrappedImc.varA, action);
}

// Rates between the same two states add up: 2.0 and then 3.0 give one transition of rate 5.0.
void NiceImc::addMarkovianTransition(big_int source, big_int target, double rate) {
    const BDD pair = stateBdd(source) & bddDomainManager.getBddForNumber(wrappedImc.varT, target);
    const ADD rates = wrappedImc.markovTransitions + pair.Add() * cuddManager->constant(rate);
    // Checked before the assignment, so a refused rate leaves the chain as it was.
    checkRatesAreFinite(rates, wrappedImc.varT);
    wrappedImc.markovTransitions = rates;
}

// An id without an entry gets one here, which raises the number of state labels.
void NiceImc::attachLabelToState(label_type label, big_int state) {
    const BDD minterm = stateBdd(state);
    const auto entry = labeledStatesBdds.find(label);
    if (entry == labeledStatesBdds.end()) {
        labeledStatesBdds.emplace(label, minterm);
    } else {
        entry->second |= minterm;
    }
}

// ---- Queries ----

big_int NiceImc::getInternalAction() const {
    // Decoding needs an element to read; the set holds exactly one action, so the iterator's first
    // value is the answer.
    assert(!wrappedImc.tau.IsZero());
    return BigIntsIterator(wrappedImc.tau, wrappedImc.varA).currentValue();
}

// This is what the state variables can encode, not the number of states in use, which
// getNumberOfActiveStates gives.
big_int NiceImc::getStateSpaceSize() const { return bddDomainManager.getDomainCapacity(wrappedImc.varS); }

big_int NiceImc::getNumberOfActions() const { return bddDomainManager.getDomainCapacity(wrappedImc.varA); }

unsigned NiceImc::getNumberOfStateLabels() const { return unsigned(labeledStatesBdds.size()); }

BigIntsIteratorAdaptor NiceImc::getInitialStatesIteratorBegin() const {
    return BigIntsIteratorAdaptor(new BigIntsIterator(wrappedImc.initialStates, wrappedImc.varS));
}

// A default-made adaptor, tied to no set, stands for the end here and in the other End methods.
BigIntsIteratorAdaptor NiceImc::getInitialStatesIteratorEnd() const { return BigIntsIteratorAdaptor(); }

big_int NiceImc::getNumberOfInitialStates() const { return count(wrappedImc.initialStates, wrappedImc.varS.size()); }

// A state is active if it is initial or an end of some transition of either kind; a label alone
// does not make it so. With the single transition 2 to 5 and initial state 0, the result is 0, 2
// and 5.
BDD NiceImc::getActiveStatesBdd() const {
    const trelkin::IMC& imc = wrappedImc;
    // Actions and rate values are dropped here, so that both kinds of transition become plain
    // pairs of source and target.
    const BDD pairs = imc.transitions.ExistAbstract(bddDomainManager.getCube(imc.varA)) |
                      imc.markovTransitions.BddPattern();
    const BDD sources = pairs.ExistAbstract(bddDomainManager.getCube(imc.varT));
    // The targets are encoded over varT and must be renamed to varS before they can be united with
    // the sources.
    const BDD targets = bddDomainManager.swapDomainsInBdd(pairs.ExistAbstract(bddDomainManager.getCube(imc.varS)),
                                                          imc.varT, imc.varS);
    return imc.initialStates | sources | targets;
}

// Removing both state domains leaves the actions that label at least one transition, so the
// internal action appears only if it is used.
BDD NiceImc::getActiveActionsBdd() const {
    const trelkin::IMC& imc = wrappedImc;
    return imc.transitions.ExistAbstract(bddDomainManager.getCube(imc.varS) & bddDomainManager.getCube(imc.varT));
}

BigIntsIteratorAdaptor NiceImc::getActiveStatesIteratorBegin() const {
    return BigIntsIteratorAdaptor(new BigIntsIterator(getActiveStatesBdd(), wrappedImc.varS));
}

BigIntsIteratorAdaptor NiceImc::getActiveStatesIteratorEnd() const { return BigIntsIteratorAdaptor(); }

big_int NiceImc::getNumberOfActiveStates() const { return count(getActiveStatesBdd(), wrappedImc.varS.size()); }

BigIntsIteratorAdaptor NiceImc::getActiveActionsIteratorBegin() const {
    return BigIntsIteratorAdaptor(new BigIntsIterator(getActiveActionsBdd(), wrappedImc.varA));
}

BigIntsIteratorAdaptor NiceImc::getActiveActionsIteratorEnd() const { return BigIntsIteratorAdaptor(); }

big_int NiceImc::getNumberOfActiveActions() const { return count(getActiveActionsBdd(), wrappedImc.varA.size()); }

ActionTransitionsIteratorAdaptor NiceImc::getActionTransitionsIteratorBegin() const {
    return ActionTransitionsIteratorAdaptor(
        new ActionTransitionsIterator(wrappedImc.transitions, wrappedImc.varS, wrappedImc.varT, wrappedImc.varA));
}

ActionTransitionsIteratorAdaptor NiceImc::getActionTransitionsIteratorEnd() const {
    return ActionTransitionsIteratorAdaptor();
}

// Source and target are equally wide, hence twice the width of varS, plus the action's variables.
big_int NiceImc::getNumberOfActionTransitions() const {
    return count(wrappedImc.transitions, 2 * wrappedImc.varS.size() + wrappedImc.varA.size());
}

big_int NiceImc::getNumberOfActionTransitionsByAction(big_int action) const {
    const BDD withAction = wrappedImc.transitions & bddDomainManager.getBddForNumber(wrappedImc.varA, action);
    return count(withAction, 2 * wrappedImc.varS.size() + wrappedImc.varA.size());
}

// Saves a conjunction and a count for every action by summing once and then looking each action
// up. The results stand in the order of the request, repeats included. A single action, or a total
// too large for exact doubles, is left to the inherited method.
std::vector<big_int> NiceImc::getNumbersOfActionTransitionsByActions(const std::vector<big_int>& actions) const {
    const trelkin::IMC& imc = wrappedImc;
    // Summed as doubles, which count exactly below 2^53.
    if (actions.size() < 2 || getNumberOfActionTransitions() >= big_int(1) << 53) {
        return ImcInterface::getNumbersOfActionTransitionsByActions(actions);
    }
    // One sum over the states leaves the number of every action.
    const BDD states = bddDomainManager.getCube(imc.varS) & bddDomainManager.getCube(imc.varT);
    // The result is a diagram over the actions alone. With three transitions for action 2 and one
    // for action 0, it maps 2 to 3, 0 to 1 and every other action to 0.
    const ADD counts = imc.transitions.Add().ExistAbstract(states.Add());
    std::map<unsigned, std::size_t> bitOfVariable;
    // Position k in varA is bit k of the action, while the nodes know only their variable index,
    // so the walk needs this map back.
    for (std::size_t k = 0; k < imc.varA.size(); ++k) bitOfVariable[imc.varA[k].NodeReadIndex()] = k;
    std::vector<big_int> numbers;
    for (const big_int& action : actions) {
        DdNode* node = counts.getNode();
        while (!cuddIsConstant(node)) {
            // Two's complement bits, as the action's minterm takes them.
            const bool bit = mpz_tstbit(action.get_mpz_t(), mp_bitcnt_t(bitOfVariable.at(node->index))) != 0;
            // ADD nodes carry no complemented edges, so both children can be followed as they are.
            // Action 2 takes the else branch at bit 0 and the then branch at bit 1; a bit that no
            // node on the path tests has no influence on the count.
            node = bit ? cuddT(node) : cuddE(node);
        }
        numbers.emplace_back(cuddV(node));
    }
    return numbers;
}

bool NiceImc::checkHasActionTransitions() const { return !wrappedImc.transitions.IsZero(); }

MarkovianTransitionsIteratorAdaptor NiceImc::getMarkovianTransitionsIteratorBegin() const {
    return MarkovianTransitionsIteratorAdaptor(
        new MarkovianTransitionsIterator(wrappedImc.markovTransitions, wrappedImc.varS, wrappedImc.varT));
}

MarkovianTransitionsIteratorAdaptor NiceImc::getMarkovianTransitionsIteratorEnd() const {
    return MarkovianTransitionsIteratorAdaptor();
}

// Counts the pairs with a rate other than zero, so several rates added between the same two states
// count once.
big_int NiceImc::getNumberOfMarkovianTransitions() const {
    return count(wrappedImc.markovTransitions, 2 * wrappedImc.varS.size());
}

BigIntsIteratorAdaptor NiceImc::getStatesWithLabelIteratorBegin(label_type label) const {
    // The label must have an entry, though its set may be empty; where assertions are off, an
    // unknown id makes the map's at throw std::out_of_range.
    assert(this->labeledStatesBdds.count(label) > 0);
    return BigIntsIteratorAdaptor(new BigIntsIterator(labeledStatesBdds.at(label), wrappedImc.varS));
}

BigIntsIteratorAdaptor NiceImc::getStatesWithLabelIteratorEnd() const { return BigIntsIteratorAdaptor(); }

big_int NiceImc::getNumberOfStatesWithLabel(label_type label) const {
    assert(this->labeledStatesBdds.count(label) > 0);
    return count(labeledStatesBdds.at(label), wrappedImc.varS.size());
}

// The ids come in ascending order, as the map keeps them, and include labels that no state
// carries.
std::vector<label_type> NiceImc::getOccurringLabels() const {
    std::vector<label_type> labels;
    for (const auto& entry : labeledStatesBdds) labels.push_back(entry.first);
    return labels;
}

unsigned NiceImc::getId() const { return id; }

const trelkin::IMC& NiceImc::getWrappedImc() const { return wrappedImc; }

ImcInterface* NiceImc::clone() const {
    auto copy = std::make_unique<NiceImc>(*this);
    // The copy constructor has kept the source's id, which would leave two chain objects with one
    // number.
    copy->id = nextId++;
    return copy.release();
}

}  // namespace internal
}  // namespace sevrin
