#include "drovak/dft2imc/Dft2Imc.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <set>
#include <stdexcept>
#include <utility>

using sevrin::big_int;
using sevrin::ImcInterface;

namespace drovak {

namespace {

// What the choice of a pair needs of one entry, counted once per choice
// rather than once per pair.
struct EntryCounts {
    double transitions = 0.0;
    std::map<big_int, double> transitionsByAction;  // over the entry's actions
};

EntryCounts countTransitions(const ImcAndSynchActions& entry) {
    EntryCounts counts;
    counts.transitions =
        big_int(entry.imc->getNumberOfActionTransitions() + entry.imc->getNumberOfMarkovianTransitions()).get_d();
    for (const big_int& action : entry.synchActions) {
        counts.transitionsByAction[action] = entry.imc->getNumberOfActionTransitionsByAction(action).get_d();
    }
    return counts;
}

double countOf(const EntryCounts& counts, const big_int& action) {
    const auto found = counts.transitionsByAction.find(action);
    return found == counts.transitionsByAction.end() ? 0.0 : found->second;
}

}  // namespace

Dft2Imc::Dft2Imc(const std::map<std::string, unsigned>& inputLabels, bool minimiseEachStep)
    : mInputLabels(inputLabels), mMinimiseEachStep(minimiseEachStep) {}

Dft2Imc::~Dft2Imc() = default;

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
    if (imcs.size() == 1) {
        Chain only(imcs.front()->clone());
        only->hideAllActions();
        only->removeUnreachableParts();
        propagateLabels(*only);
        return only;
    }

    std::vector<ImcAndSynchActions> work;
    for (ImcInterface* imc : imcs) {
        ActionSet actions = getActiveActionsInImc(*imc);
        actions.erase(imc->getInternalAction());
        work.push_back({imc, std::move(actions)});
    }
    // The compositions made here, released once they are composed further.
    std::map<const ImcInterface*, Chain> compositions;
    while (work.size() > 1) {
        const std::vector<ImcAndSynchActions> pair = getTwoImcsWithMaximalNsrd(work);
        const ImcAndSynchActions& p = pair[0];
        const ImcAndSynchActions& q = pair[1];

        std::vector<big_int> synchronised;
        std::set_intersection(p.synchActions.begin(), p.synchActions.end(), q.synchActions.begin(),
                              q.synchActions.end(), std::back_inserter(synchronised));
        Chain composed(p.imc->composeWith(*q.imc, &synchronised));

        ActionSet actions = p.synchActions;
        actions.insert(q.synchActions.begin(), q.synchActions.end());
        removeItemFromVector(work, p);
        removeItemFromVector(work, q);
        compositions.erase(p.imc);
        compositions.erase(q.imc);

        // An action that no remaining chain listens to has found all its
        // partners.
        ActionSet stillUsed;
        for (const ImcAndSynchActions& entry : work) {
            stillUsed.insert(entry.synchActions.begin(), entry.synchActions.end());
        }
        const ActionSet hidden = computeSetDifference(actions, stillUsed);
        for (const big_int& action : hidden) composed->hideAction(action);
        actions = computeSetDifference(actions, hidden);

        composed->removeUnreachableParts();
        propagateLabels(*composed);
        if (minimiseEachStep) {
            composed->aggregate();
            // The next product then grows by the bits of the blocks.
            composed->dropUnusedStateBits();
        }
        work.push_back({composed.get(), std::move(actions)});
        compositions.emplace(composed.get(), std::move(composed));
    }
    return Chain(work.front().imc->clone());
}

std::vector<ImcAndSynchActions> Dft2Imc::getTwoImcsWithMaximalNsrd(const std::vector<ImcAndSynchActions>& entries) {
    assert(entries.size() >= 2);
    std::vector<EntryCounts> counts;
    std::map<big_int, unsigned> users;  // action -> number of entries that use it
    for (const ImcAndSynchActions& entry : entries) {
        counts.push_back(countTransitions(entry));
        for (const big_int& action : entry.synchActions) ++users[action];
    }

    double best = -1.0;
    std::size_t first = 0, second = 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const double total = counts[i].transitions + counts[j].transitions;
            if (total == 0.0) return {entries[i], entries[j]};
            ActionSet both = entries[i].synchActions;
            both.insert(entries[j].synchActions.begin(), entries[j].synchActions.end());
            double hidden = 0.0;
            for (const big_int& action : both) {
                const unsigned usersInPair =
                    unsigned(entries[i].synchActions.count(action) + entries[j].synchActions.count(action));
                // Used by no entry outside the pair.
                if (users[action] == usersInPair) hidden += countOf(counts[i], action) + countOf(counts[j], action);
            }
            const double value = hidden / total / 2.0;
            if (value > best) {
                best = value;
                first = i;
                second = j;
            }
        }
    }
    return {entries[first], entries[second]};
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
    const big_int internalAction = big_int(maximalEventId) + 1;
    mFactory.reset(sevrin::createImcFactory(internalAction + 1, 0, internalAction));
}

void Dft2Imc::releaseFactory() { mFactory.reset(); }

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
    throw std::logic_error("Wrong gate enum: " + std::to_string(int(element.getType())));
}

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
    std::vector<Chain> parts;
    std::vector<ImcInterface*> list;
    for (const DftElement* input : element.getChildren()) {
        Chain part = createEmptyImc(3);
        part->addInitialState(0);
        part->addActionTransition(0, 1, input->getId());
        part->addActionTransition(1, 2, element.getId());
        labelFailedState(*part, element, 2, labelled);
        list.push_back(part.get());
        parts.push_back(std::move(part));
    }
    // The parts synchronise on the gate's own action, the one they share.
    return Chain(sevrin::composeImcs(list, nullptr, true, true));
}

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
    assert(mFactory != nullptr);
    return Chain(mFactory->createImc(stateSpaceSize));
}

void Dft2Imc::labelFailedState(ImcInterface& imc, const DftElement& element, const big_int& state,
                               bool labelled) const {
    if (labelled) imc.attachLabelToState(mInputLabels.at(element.getName()), state);
}

}  // namespace drovak
