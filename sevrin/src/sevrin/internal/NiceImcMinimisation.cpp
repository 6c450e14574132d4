// Minimisation by weak stochastic bisimulation with stable divergence, the
// simplifications of a chain for one property, and the states that satisfy
// a state formula. The progress lines on standard output are part of the
// converter's output and are written whatever its verbosity.

#include "sevrin/internal/NiceImc.h"

#include "sevrin/Formula.h"
#include "sevrin/internal/DecodingIterators.h"
#include "sevrin/internal/FormulaNode.h"

#include "trelkin-1.5/src/Options.h"
#include "trelkin-1.5/src/StableDivergence.h"

#include <cassert>
#include <iostream>
#include <stdexcept>

namespace sevrin {
namespace internal {

// ---- Minimisation ----

void NiceImc::aggregate() {
    wrappedImc.states = getActiveStatesBdd();
    computeInitialPartition();
    applyWeakStochasticBisimulation();
    wrappedImc.states = getActiveStatesBdd();
    minimised = snapshot();
}

NiceImc::Minimised NiceImc::snapshot() const {
    return Minimised{wrappedImc.transitions, wrappedImc.markovTransitions, wrappedImc.initialStates,
                     wrappedImc.states, labeledStatesBdds};
}

bool NiceImc::unchangedSinceMinimised() const {
    if (!minimised) return false;
    const Minimised now = snapshot();
    return now.transitions == minimised->transitions && now.markovTransitions == minimised->markovTransitions &&
           now.initialStates == minimised->initialStates && now.states == minimised->states &&
           now.labels == minimised->labels;
}

void NiceImc::computeInitialPartition() {
    std::vector<BDD> sets;
    for (const auto& entry : labeledStatesBdds) sets.push_back(entry.second);
    computeInitialPartition(sets);
}

void NiceImc::computeInitialPartition(const std::vector<BDD>& sets) {
    // Blocks cover every encoding, not only the states: the bisimulation
    // separates the non-states by divergence and never refines them.
    std::vector<BDD> blocks{cuddManager->bddOne()};
    for (const BDD& set : sets) {
        std::vector<BDD> split;
        for (const BDD& block : blocks) {
            const BDD inside = block & set;
            if (!inside.IsZero()) split.push_back(inside);
            const BDD outside = block & ~set;
            if (!outside.IsZero()) split.push_back(outside);
        }
        blocks = std::move(split);
    }
    wrappedImc.initialPartition = blocks;
    std::cout << "Initial partitition size" << blocks.size() << std::endl;
}

void NiceImc::applyWeakStochasticBisimulation() {
    namespace options = trelkin::options;
    trelkin::WeakStochasticBisimulation bisimulation(wrappedImc);
    std::cout << "Start weak stoch bisim with " << wrappedImc.states.nodeCount() << " nodes." << std::endl;

    bisimulation.setVerbosity(0);
    bisimulation.setClosureAlgorithm(trelkin::ClosureAlgorithm(options::closure_algo));
    if (options::optimize_cofactors) {
        bisimulation.enableCofactorOptimization();
    } else {
        bisimulation.disableCofactorOptimization();
    }
    if (options::prepartitioning) {
        bisimulation.enablePrepartitioning();
    } else {
        bisimulation.disablePrepartitioning();
    }
    if (numberedFreely) {
        bisimulation.enableRefiningTogether();
    } else {
        bisimulation.disableRefiningTogether();
    }
    if (options::change_varorder) {
        bisimulation.enableVarorderChange();
    } else {
        bisimulation.disableVarorderChange();
    }
    if (options::reorder) {
        bisimulation.enableDynReorder();
    } else {
        bisimulation.disableDynReorder();
    }

    bisimulation.computeBisimulation();
    // Relates the chain's own encodings (over varS) to the quotient's
    // states (over varK).
    const BDD partition = bisimulation.getPartition();
    bisimulation.minimize();
    trelkin::IMC quotient = bisimulation.getSystem();
    std::cout << "End weak stoch bisim" << std::endl;
    // A block's rate into another is the sum of the rates of one of its
    // states into the states of the other.
    checkRatesAreFinite(quotient.markovTransitions, quotient.varT);

    // Internal steps inside one block become self-loops of the quotient,
    // which no observer can tell from staying.
    const BddDomainManager& d = bddDomainManager;
    quotient.transitions &= ~(d.getEquivalenceBdd(quotient.varS, quotient.varT) & quotient.tau);

    // Initial blocks separate label sets, so every state of a block carries
    // the labels of the block. Labels without states keep their entries.
    const BDD cubeS = d.getCube(wrappedImc.varS);
    for (auto& entry : labeledStatesBdds) {
        entry.second = d.swapDomainsInBdd(entry.second.AndAbstract(partition, cubeS), quotient.varK, quotient.varS);
    }
    wrappedImc = quotient;
}

// ---- Simplification for a property ----

void NiceImc::removeLabelsNotInLabelset(const boost::dynamic_bitset<>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i]) labeledStatesBdds.erase(label_type(i));
    }
}

void NiceImc::labelsetBasedSimplification(const boost::dynamic_bitset<>& labels) {
    removeLabelsNotInLabelset(labels);
    removeUnreachableParts();
    // A chain kept as its last minimisation left it is minimal already;
    // minimised again, it would only have its states numbered anew.
    if (numberedFreely && unchangedSinceMinimised()) return;
    aggregate();
}

void NiceImc::formulaBasedSimplification(const Formula& formula) {
    if (formula.getType() != FN_PU) return;
    const std::vector<const FormulaNode*> operands = formula.getRootNode()->getChildNodes();
    assert(!operands.empty() && operands[0] != nullptr);
    const BDD left = getStateBDD(operands[0]);
    std::cout << "now remove transitions" << std::endl;
    // Once the left operand fails, the until is decided: nothing that
    // follows matters.
    removeOutgoingTransitionsFromSourceStates(~left);
}

void NiceImc::removeOutgoingTransitionsFromSourceStates(const BDD& states) {
    std::cout << "action transitions" << std::endl;
    wrappedImc.transitions &= ~states;
    std::cout << "markov transitions" << std::endl;
    wrappedImc.markovTransitions *= (~states).Add();
    std::cout << "remove unreachable parts" << std::endl;
    removeUnreachableParts();
}

// ---- States of a formula ----

std::vector<big_int> NiceImc::getStatesSatisfyingFormula(const Formula& formula) const {
    assert(formula.getRootNode() != nullptr);
    return getStatesFromBDD(getStateBDD(formula.getRootNode()));
}

std::vector<big_int> NiceImc::getStatesFromBDD(const BDD& states) const {
    std::vector<big_int> numbers;
    const BigIntsIteratorAdaptor end;
    for (BigIntsIteratorAdaptor it(new BigIntsIterator(states, wrappedImc.varS)); it != end; ++it) {
        numbers.push_back(*it);
    }
    return numbers;
}

BDD NiceImc::getStateBDD(const FormulaNode* rootNode) const {
    assert(rootNode != nullptr);
    const auto child = [rootNode](std::size_t position) {
        const std::vector<const FormulaNode*> children = rootNode->getChildNodes();
        assert(position < children.size() && children[position] != nullptr);
        return children[position];
    };
    switch (rootNode->getType()) {
        case FN_PU:
            return getStateBDD(child(1));
        case FN_ET:
        case FN_LRA:
            return getStateBDD(child(0));
        case FN_AND: {
            assert(rootNode->getChildNodes().size() > 1);
            const BDD second = getStateBDD(child(1));
            return getStateBDD(child(0)) & second;
        }
        case FN_OR: {
            assert(rootNode->getChildNodes().size() > 1);
            const BDD second = getStateBDD(child(1));
            return getStateBDD(child(0)) | second;
        }
        case FN_NOT:
            assert(rootNode->getChildNodes().size() == 1);
            return getActiveStatesBdd() & ~getStateBDD(child(0));
        case FN_LABEL: {
            const label_type label = static_cast<const LabelNode*>(rootNode)->getLabel();
            const auto entry = labeledStatesBdds.find(label);
            if (entry != labeledStatesBdds.end()) return entry->second;
            std::cout << "label" << label << " not found." << std::endl;
            return bddDomainManager.bddZero();
        }
        case FN_BOOLEAN:
            return static_cast<const BooleanNode*>(rootNode)->getValue() ? getActiveStatesBdd()
                                                                         : bddDomainManager.bddZero();
    }
    throw std::runtime_error("Invalid formula type for bdd creation");
}

}  // namespace internal
}  // namespace sevrin
