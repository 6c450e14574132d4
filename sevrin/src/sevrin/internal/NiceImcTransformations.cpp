// The operations that change a chain's structure without minimising it:
// reachability, relabelling and hiding of actions, the backward closure of
// a label under internal transitions, and parallel composition. All of them
// work on whole diagrams.

#include "sevrin/internal/NiceImc.h"

#include <cassert>
#include <stdexcept>

namespace sevrin {
namespace internal {

void NiceImc::removeUnreachableParts() {
    trelkin::IMC& imc = wrappedImc;
    const BddDomainManager& d = bddDomainManager;
    const BDD cubeS = d.getCube(imc.varS);
    const BDD cubeA = d.getCube(imc.varA);

    // Maximal progress: an internal transition takes no time, so no delay
    // of its source can ever elapse. This holds for every state, reachable
    // or not.
    const BDD internalSources = (imc.transitions & imc.tau).ExistAbstract(cubeA).ExistAbstract(d.getCube(imc.varT));
    imc.markovTransitions *= internalSources.Add().Cmpl();

    // Breadth first over one relation of both kinds of step, from the states
    // found last only: a long chain of states would otherwise cost its
    // whole reached part at every step.
    const BDD steps = imc.transitions.ExistAbstract(cubeA) | imc.markovTransitions.BddPattern();
    BDD reached = imc.initialStates;
    BDD frontier = reached;
    while (!frontier.IsZero()) {
        const BDD successors = d.swapDomainsInBdd(steps.AndAbstract(frontier, cubeS), imc.varT, imc.varS);
        frontier = successors & !reached;
        reached |= frontier;
    }
    imc.transitions &= reached;
    imc.markovTransitions *= reached.Add();
    // Labels that lose all their states stay listed.
    for (auto& entry : labeledStatesBdds) entry.second &= reached;
}

void NiceImc::replaceAction(big_int oldAction, big_int newAction) {
    trelkin::IMC& imc = wrappedImc;
    const BDD oldMinterm = bddDomainManager.getBddForNumber(imc.varA, oldAction);
    const BDD newMinterm = bddDomainManager.getBddForNumber(imc.varA, newAction);
    const BDD relabelled = (imc.transitions & oldMinterm).ExistAbstract(bddDomainManager.getCube(imc.varA)) & newMinterm;
    imc.transitions = relabelled | (imc.transitions & ~oldMinterm);
}

void NiceImc::replaceAllActions(big_int newAction) {
    trelkin::IMC& imc = wrappedImc;
    imc.transitions = imc.transitions.ExistAbstract(bddDomainManager.getCube(imc.varA)) &
                      bddDomainManager.getBddForNumber(imc.varA, newAction);
}

void NiceImc::hideAction(big_int action) { replaceAction(action, getInternalAction()); }

void NiceImc::hideAllActions() { replaceAllActions(getInternalAction()); }

void NiceImc::XXXpropagateLabel(label_type label) {
    const auto entry = labeledStatesBdds.find(label);
    if (entry == labeledStatesBdds.end()) return;
    const trelkin::IMC& imc = wrappedImc;
    const BddDomainManager& d = bddDomainManager;
    const BDD cubeT = d.getCube(imc.varT);
    // Kept over the target domain, so that one conjunction with the
    // internal steps finds the sources of steps out of it.
    const BDD labelled = d.swapDomainsInBdd(entry->second, imc.varS, imc.varT);
    const BDD internalSteps = (imc.transitions & imc.tau).ExistAbstract(d.getCube(imc.varA));
    const BDD internalSources = internalSteps.ExistAbstract(cubeT);
    // A state whose internal steps may also lead where the label is never
    // reached is a choice, not a sure way to the label: it gets the label
    // only once every internal step of it leads into the set.
    BDD closure = labelled;
    BDD previous = d.bddZero();
    while (closure != previous) {
        previous = closure;
        const BDD leaving = internalSteps.AndAbstract(!closure, cubeT);
        closure = labelled | d.swapDomainsInBdd(internalSources & !leaving, imc.varS, imc.varT);
    }
    entry->second = d.swapDomainsInBdd(closure, imc.varT, imc.varS);
}

void NiceImc::numberStatesFreely() { numberedFreely = true; }

void NiceImc::dropUnusedStateBits() {
    trelkin::IMC& imc = wrappedImc;
    BDD used = getActiveStatesBdd();
    for (const auto& entry : labeledStatesBdds) used |= entry.second;
    // From the top bit down: a bit that no used encoding sets goes.
    std::size_t width = imc.varS.size();
    while (width > 0 && (used & imc.varS[width - 1]).IsZero()) --width;
    if (width == imc.varS.size()) return;
    const bool wasMinimised = unchangedSinceMinimised();

    BDD droppedS = cuddManager->bddOne();
    BDD droppedST = droppedS;
    for (std::size_t i = width; i < imc.varS.size(); ++i) {
        droppedS &= ~imc.varS[i];
        droppedST &= ~imc.varS[i] & ~imc.varT[i];
    }
    imc.transitions = imc.transitions.Cofactor(droppedST);
    imc.markovTransitions = imc.markovTransitions.Cofactor(droppedST.Add());
    imc.initialStates = imc.initialStates.Cofactor(droppedS);
    imc.states = imc.states.Cofactor(droppedS);
    std::vector<BDD> blocks;
    for (const BDD& block : imc.initialPartition) {
        const BDD narrowed = block.Cofactor(droppedS);
        if (!narrowed.IsZero()) blocks.push_back(narrowed);
    }
    imc.initialPartition = blocks;
    for (auto& entry : labeledStatesBdds) entry.second = entry.second.Cofactor(droppedS);

    const auto narrow = [width](std::vector<BDD> domain) {
        domain.resize(width);
        return domain;
    };
    imc.setVariables(narrow(imc.varS), narrow(imc.varT), narrow(imc.varX), imc.varA, narrow(imc.varK));
    saveBddVariableInfo();
    if (wasMinimised) {
        minimised = snapshot();
    } else {
        minimised.reset();
    }
}

std::unique_ptr<NiceImc> NiceImc::cloneWithNewBddVariables() const {
    // Like a chain of a factory, the copy starts with the label ids 0 to n - 1
    // (n this chain's number of labels) on empty sets; this chain's own sets
    // then take their ids.
    auto copy = std::make_unique<NiceImc>(cuddManager, wrappedImc.varA, getStateSpaceSize(), getNumberOfStateLabels(),
                                          getInternalAction());
    const BddDomainManager& d = bddDomainManager;
    const trelkin::IMC& from = wrappedImc;
    trelkin::IMC& to = copy->wrappedImc;
    to.initialStates = d.swapDomainsInBdd(from.initialStates, from.varS, to.varS);
    to.transitions = d.swapDomainsInBdd(d.swapDomainsInBdd(from.transitions, from.varS, to.varS), from.varT, to.varT);
    to.markovTransitions =
        d.swapDomainsInAdd(d.swapDomainsInAdd(from.markovTransitions, from.varS, to.varS), from.varT, to.varT);
    for (const auto& entry : labeledStatesBdds) {
        copy->labeledStatesBdds[entry.first] = d.swapDomainsInBdd(entry.second, from.varS, to.varS);
    }
    return copy;
}

ImcInterface* NiceImc::composeWith(const ImcInterface& other,
                                   const std::vector<big_int>* synchronisationActions) const {
    const NiceImc* otherNiceImc = dynamic_cast<const NiceImc*>(&other);
    if (otherNiceImc == nullptr) {
        throw std::invalid_argument("NiceImc::composeWith: the other chain is not a NiceImc");
    }
    assert(this->cuddManager == otherNiceImc->cuddManager);
    assert(this->wrappedImc.varA == otherNiceImc->wrappedImc.varA);
    const BddDomainManager& d = bddDomainManager;

    // The product needs the two components on distinct variables.
    std::unique_ptr<NiceImc> freshCopy;
    const NiceImc* second = otherNiceImc;
    const trelkin::IMC& o = otherNiceImc->wrappedImc;
    if (!BddDomainManager::checkDomainsAreDisjoint(wrappedImc.varS, o.varS) ||
        !BddDomainManager::checkDomainsAreDisjoint(wrappedImc.varT, o.varT) ||
        !BddDomainManager::checkDomainsAreDisjoint(wrappedImc.varX, o.varX) ||
        !BddDomainManager::checkDomainsAreDisjoint(wrappedImc.varK, o.varK)) {
        freshCopy = otherNiceImc->cloneWithNewBddVariables();
        second = freshCopy.get();
    }
    const trelkin::IMC& one = wrappedImc;
    const trelkin::IMC& two = second->wrappedImc;

    // A product state (s1, s2) is s1 + s2 * 2^|one.varS|.
    trelkin::IMC product(cuddManager.get());
    product.setVariables(BddDomainManager::getCartesianProduct(one.varS, two.varS),
                         BddDomainManager::getCartesianProduct(one.varT, two.varT),
                         BddDomainManager::getCartesianProduct(one.varX, two.varX), one.varA,
                         BddDomainManager::getCartesianProduct(one.varK, two.varK));
    product.setTau(one.tau);
    product.initialStates = one.initialStates & two.initialStates;

    // While one component moves, the other stays in one of its active states.
    const BDD firstStays = d.getEquivalenceBdd(one.varS, one.varT) & getActiveStatesBdd();
    const BDD secondStays = d.getEquivalenceBdd(two.varS, two.varT) & second->getActiveStatesBdd();
    product.markovTransitions =
        one.markovTransitions * secondStays.Add() + two.markovTransitions * firstStays.Add();
    // Rates of the two that meet on one pair, such as self-loops of both,
    // add up, and so do the rates out of a pair: those of both components.
    checkRatesAreFinite(product.markovTransitions, product.varT);

    BDD synchronised;
    if (synchronisationActions != nullptr) {
        synchronised = d.getBddForNumbers(one.varA, *synchronisationActions);
    } else {
        assert(this->wrappedImc.tau == otherNiceImc->wrappedImc.tau);
        const BDD actionsOfOne = one.transitions.ExistAbstract(d.getCube(one.varS) & d.getCube(one.varT));
        const BDD actionsOfTwo = two.transitions.ExistAbstract(d.getCube(two.varS) & d.getCube(two.varT));
        synchronised = actionsOfOne & actionsOfTwo & ~one.tau;
    }
    product.transitions = (synchronised & one.transitions & two.transitions) |
                          (~synchronised & ((one.transitions & secondStays) | (two.transitions & firstStays)));

    // A pair carries a label when either of its states does.
    std::map<unsigned, BDD> labels(labeledStatesBdds.begin(), labeledStatesBdds.end());
    for (const auto& entry : second->labeledStatesBdds) {
        const auto existing = labels.find(entry.first);
        if (existing == labels.end()) {
            labels.emplace(entry.first, entry.second);
        } else {
            existing->second |= entry.second;
        }
    }
    freshCopy.reset();
    auto composed = std::make_unique<NiceImc>(cuddManager, product, labels);
    composed->numberedFreely = numberedFreely;
    return composed.release();
}

}  // namespace internal
}  // namespace sevrin
