/*
 * Turns a fault tree into one Markov chain by building a small chain per element and merging these
 * pair by pair. The chains meet only through action numbers: an element's chain announces its
 * failure with a step on its own id, and the chains of the gates above it step on the same number.
 * computeImcForDft drives this, from the largest id through the walk over the tree to the
 * composition. The factory is shared by all chains of one translation, so createFactory has to run
 * before the first chain is made. translateFaultTree wraps the whole and turns a rate overflow
 * into an error of the rates file.
 */
#include "drovak/dft2imc/Dft2Imc.h"

#include "drovak/dft2imc/DftInputError.h"
#include "drovak/dft2imc/DftRatesReader.h"
#include "drovak/dft2imc/PairChoice.h"

#include "sevrin/RateOverflow.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <utility>

using sevrin::big_int;
using sevrin::ImcInterface;

namespace drovak {

Dft2Imc::Dft2Imc(const std::map<std::string, unsigned>& inputLabels, bool minimiseEachStep)
    : mInputLabels(inputLabels), mMinimiseEachStep(minimiseEachStep) {}

Dft2Imc::~Dft2Imc() = default;

// The composed result is a chain of its own, so the element chains and the factory can go before
// it is returned. The caller has to delete it.
ImcInterface* Dft2Imc::computeImcForDft(const DftElement& top) {
    createFactory(getMaximalEventId(top));
    std::vector<Chain> chains = createImcsForDft(top);
    std::vector<ImcInterface*> list;
    for (const Chain& chain : chains) list.push_back(chain.get());
    Chain result = composeAndAbstractImcs(list, mMinimiseEachStep);
    while (!chains.empty()) chains.pop_back();
    // The chains keep the manager alive.
    releaseFactory();
    return result.release();
}

// Marks an element when it is pushed, so a shared input is visited once and a cycle comes to an
// end. The explicit stack keeps a deep tree from using up the call stack.
unsigned Dft2Imc::getMaximalEventId(const DftElement& element) {
    unsigned maximum = element.getId();
    std::set<const DftElement*> seen{&element};
    std::vector<const DftElement*> pending{&element};
    while (!pending.empty()) {
        const DftElement* next = pending.back();
        pending.pop_back();
        maximum = std::max(maximum, next->getId());
        for (const DftElement* input : next->getChildren()) {
            if (seen.insert(input).second) pending.push_back(input);
        }
    }
    return maximum;
}

Dft2Imc::Chain Dft2Imc::composeAndAbstractImcs(std::vector<ImcInterface*> imcs, bool minimiseEachStep) {
    assert(!imcs.empty());
    // With one chain there is no partner to wait for, so all actions are hidden at once. This
    // works on a clone because the input stays the caller's, and the clone is not minimised,
    // whatever minimiseEachStep says.
    if (imcs.size() == 1) {
        Chain only(imcs.front()->clone());
        only->hideAllActions();
        only->removeUnreachableParts();
        propagateLabels(*only);
        return only;
    }

    std::vector<CountedEntry> work;
    for (ImcInterface* imc : imcs) {
        ActionSet actions = getActiveActionsInImc(*imc);
        // Left in the set, the internal action would count as shared by two chains and tie their
        // internal steps together.
        actions.erase(imc->getInternalAction());
        work.push_back(countEntry(*imc, actions));
    }
    // The compositions made here, released once they are composed further.
    std::map<const ImcInterface*, Chain> compositions;
    while (work.size() > 1) {
        const std::pair<std::size_t, std::size_t> pair = choosePair(work);
        // These are copies, since both entries are erased from work below while their action sets
        // are still needed.
        const CountedEntry p = work[pair.first];
        const CountedEntry q = work[pair.second];

        std::vector<big_int> synchronised;
        // Both ranges must be sorted alike. With {1, 3} and {2, 3} the chains synchronise on 3
        // alone and take 1 and 2 independently.
        std::set_intersection(p.actions.begin(), p.actions.end(), q.actions.begin(), q.actions.end(),
                              std::back_inserter(synchronised));
        Chain composed(p.imc->composeWith(*q.imc, &synchronised));

        // The later position goes first, so that the earlier one still points at its entry; this
        // relies on pair.first being less than pair.second.
        work.erase(work.begin() + std::ptrdiff_t(pair.second));
        work.erase(work.begin() + std::ptrdiff_t(pair.first));
        // Frees an operand that was itself composed here. For a chain of the caller the map has no
        // entry and nothing happens.
        compositions.erase(p.imc);
        compositions.erase(q.imc);

        // An action that no remaining chain listens to has found all its
        // partners.
        std::unordered_set<unsigned> stillUsed;
        for (const CountedEntry& entry : work) stillUsed.insert(entry.actions.begin(), entry.actions.end());
        std::vector<unsigned> both;
        std::set_union(p.actions.begin(), p.actions.end(), q.actions.begin(), q.actions.end(),
                       std::back_inserter(both));
        ActionSet actions;
        // If p has {1, 3}, q has {2, 3} and a remaining chain uses 1, then 1 stays visible while 2
        // and 3 are hidden. In the last round work is empty, so every action left is hidden.
        for (const unsigned action : both) {
            if (stillUsed.count(action) > 0) {
                actions.insert(action);
            } else {
                composed->hideAction(action);
            }
        }

        // Hiding has to come before this point, because labels spread over internal transitions
        // and the hidden actions have just become such.
        composed->removeUnreachableParts();
        propagateLabels(*composed);
        if (minimiseEachStep) {
            composed->aggregate();
            // The next product then grows by the bits of the blocks.
            composed->dropUnusedStateBits();
        }
        // Counted only now, so that the next choice of a pair sees the reduced chain. The entry's
        // plain pointer stays valid when the map takes over the chain, as the move changes the
        // owner and not the address.
        work.push_back(countEntry(*composed, actions));
        compositions.emplace(composed.get(), std::move(composed));
    }
    // The last composition belongs to the local map and dies with it, hence the clone.
    return Chain(work.front().imc->clone());
}

std::vector<ImcAndSynchActions> Dft2Imc::getTwoImcsWithMaximalNsrd(const std::vector<ImcAndSynchActions>& entries) {
    std::vector<CountedEntry> counted;
    // Keeps the order of entries, so the positions that choosePair returns fit both lists.
    for (const ImcAndSynchActions& entry : entries) counted.push_back(countEntry(*entry.imc, entry.synchActions));
    const std::pair<std::size_t, std::size_t> pair = choosePair(counted);
    return {entries[pair.first], entries[pair.second]};
}

void Dft2Imc::propagateLabels(ImcInterface& imc) {
    for (const sevrin::label_type label : imc.getOccurringLabels()) imc.XXXpropagateLabel(label);
}

ActionSet Dft2Imc::getActiveActionsInImc(const ImcInterface& imc) {
    ActionSet actions;
    for (auto action = imc.getActiveActionsIteratorBegin(); action != imc.getActiveActionsIteratorEnd(); ++action) {
        actions.insert(*action);
    }
    return actions;
}

void Dft2Imc::createFactory(unsigned maximalEventId) {
    // Widened before adding, so that the largest unsigned id does not wrap to 0. With a largest id
    // of 4 the internal action is 5, and the ids 0 to 4 together with it make 6 actions.
    const big_int internalAction = big_int(maximalEventId) + 1;
    mFactory.reset(sevrin::createImcFactory(internalAction + 1, 0, internalAction));
}

void Dft2Imc::releaseFactory() { mFactory.reset(); }

// For a top with inputs a and b the order is top, b, a. The order is not arbitrary to the
// composition, where ties between pairs go to the first in the list.
std::vector<Dft2Imc::Chain> Dft2Imc::createImcsForDft(const DftElement& top) {
    std::vector<Chain> chains;
    std::set<const DftElement*> marked;
    std::vector<const DftElement*> pending{&top};
    while (!pending.empty()) {
        const DftElement* element = pending.back();
        pending.pop_back();
        // An input shared by several gates can be pushed more than once.
        if (!marked.insert(element).second) continue;
        chains.push_back(createImcForDftElement(*element));
        for (const DftElement* input : element->getChildren()) {
            if (marked.count(input) == 0) pending.push_back(input);
        }
    }
    return chains;
}

Dft2Imc::Chain Dft2Imc::createImcForDftElement(const DftElement& element) {
    const bool labelled = mInputLabels.count(element.getName()) > 0;
    switch (element.getType()) {
        case DFT_BASIC_EVENT: return createImcForBasicEvent(element, labelled);
        case DFT_NULL_GATE: return createImcForNullGate(element, labelled);
        case DFT_OR_GATE: return createImcForOrGate(element, labelled);
        case DFT_AND_GATE: return createImcForAndGate(element, labelled);
        case DFT_PAND_GATE: return createImcForPandGate(element, labelled);
    }
    // Reached only with a value outside the enumeration, since each enumerator returns above.
    throw std::logic_error("Wrong gate enum: " + std::to_string(int(element.getType())));
}

// State 1 has failed but not yet announced it. Only state 2 is labelled here; once the action is
// hidden, propagateLabels can carry the label back to state 1.
Dft2Imc::Chain Dft2Imc::createImcForBasicEvent(const DftElement& element, bool labelled) {
    Chain imc = createEmptyImc(3);
    imc->addInitialState(0);
    imc->addMarkovianTransition(0, 1, element.getRate());
    imc->addActionTransition(1, 2, element.getId());
    labelFailedState(*imc, element, 2, labelled);
    return imc;
}

Dft2Imc::Chain Dft2Imc::createImcForNullGate(const DftElement& element, bool labelled) {
    return createImcForOrGate(element, labelled);
}

// Without inputs state 0 has no way out, so such a gate never fails, unlike an AND gate without
// inputs.
Dft2Imc::Chain Dft2Imc::createImcForOrGate(const DftElement& element, bool labelled) {
    Chain imc = createEmptyImc(3);
    imc->addInitialState(0);
    for (const DftElement* input : element.getChildren()) {
        imc->addActionTransition(0, 1, input->getId());
        // Once one input has failed the others may still fail, as inputs of
        // other gates: a gate that refused them would block them there too.
        imc->addActionTransition(1, 1, input->getId());
        imc->addActionTransition(2, 2, input->getId());
    }
    imc->addActionTransition(1, 2, element.getId());
    labelFailedState(*imc, element, 2, labelled);
    return imc;
}

Dft2Imc::Chain Dft2Imc::createImcForAndGate(const DftElement& element, bool labelled) {
    if (element.getChildren().empty()) {
        // All of no inputs have failed.
        Chain imc = createEmptyImc(3);
        imc->addInitialState(0);
        imc->addActionTransition(0, 1, element.getId());
        labelFailedState(*imc, element, 1, labelled);
        return imc;
    }
    // Each part waits for one input and then offers the gate's action, which can happen only when
    // all parts offer it. For gate 2 with inputs 4 and 5, action 2 is possible once both 4 and 5
    // have occurred, in either order.
    std::vector<Chain> parts;
    std::vector<ImcInterface*> list;
    for (const DftElement* input : element.getChildren()) {
        Chain part = createEmptyImc(3);
        part->addInitialState(0);
        part->addActionTransition(0, 1, input->getId());
        part->addActionTransition(1, 2, element.getId());
        labelFailedState(*part, element, 2, labelled);
        // The plain pointer stays good after the move below, and parts keeps the chains alive
        // until they are composed.
        list.push_back(part.get());
        parts.push_back(std::move(part));
    }
    // The parts synchronise on the gate's own action, the one they share.
    return Chain(sevrin::composeImcs(list, nullptr, true, true));
}

// For inputs a and b, n is 2 and there are 5 states: a leads from 0 to 1, b from 1 to 2, and the
// gate's action from 2 to 3. If b comes first, state 0 goes to 4, which has only loops. Without
// inputs the gate's action leads straight from 0 to 1.
Dft2Imc::Chain Dft2Imc::createImcForPandGate(const DftElement& element, bool labelled) {
    const std::vector<DftElement*>& inputs = element.getChildren();
    const big_int n(inputs.size());
    const big_int failSafe = n + 2;
    Chain imc = createEmptyImc(n + 3);
    imc->addInitialState(0);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        imc->addActionTransition(big_int(i), big_int(i + 1), inputs[i]->getId());
        for (std::size_t j = i + 1; j < inputs.size(); ++j) {
            imc->addActionTransition(big_int(i), failSafe, inputs[j]->getId());
        }
        // The inputs go on failing, as inputs of other gates.
        imc->addActionTransition(failSafe, failSafe, inputs[i]->getId());
    }
    imc->addActionTransition(n, n + 1, element.getId());
    labelFailedState(*imc, element, n + 1, labelled);
    return imc;
}

Dft2Imc::Chain Dft2Imc::createEmptyImc(const big_int& stateSpaceSize) {
    // Holds only between createFactory and releaseFactory.
    assert(mFactory != nullptr);
    Chain imc(mFactory->createImc(stateSpaceSize));
    // The states of a fault tree's chain are numbered by the writers
    // alone, whatever the encoding.
    imc->numberStatesFreely();
    return imc;
}

void Dft2Imc::labelFailedState(ImcInterface& imc, const DftElement& element, const big_int& state,
                               bool labelled) const {
    // The lookup throws for an unknown name, so labelled must come from a check of the same map,
    // as in createImcForDftElement.
    if (labelled) imc.attachLabelToState(mInputLabels.at(element.getName()), state);
}

std::unique_ptr<ImcInterface> translateFaultTree(const DftElement& top,
                                                 const std::map<std::string, unsigned>& inputLabels,
                                                 const std::string& ratesPath) {
    // Built up front because both the catch block and the handler use it. The handler keeps its
    // own copy, as it outlives this call. The catch block must not return, since chain is still
    // null there.
    const DftInputError tooLarge = ratesPastTheLargestDouble(ratesPath);
    Dft2Imc translation(inputLabels);
    std::unique_ptr<ImcInterface> chain;
    try {
        chain.reset(translation.computeImcForDft(top));
    } catch (const sevrin::RateOverflow&) {
        // Refused with the tree's other errors, before anything of it is
        // written.
        exitWithDftInputError(tooLarge);
    }
    // Later, files of other properties may be written already: the error
    // goes to the caller, which can still record them.
    chain->setRateOverflowHandler([tooLarge] { throw tooLarge; });
    return chain;
}

}  // namespace drovak
