/*
 * Computes the signatures by which weak bisimulation tells states apart. The constructor provides
 * the tau closure, and preprocess combines it with the transitions into the weak step and backward
 * relations, which the signature methods then only intersect and abstract. It must therefore run
 * before any signature is asked for, and again if the transitions change. Stochastic signatures
 * pass through the merging of rounded sums last.
 */
#include "trelkin-1.5/src/Weak.h"

#include "trelkin-1.5/src/BDDbasedBisimulationPDep.h"
#include "trelkin-1.5/src/IMCBisimulation.h"
#include "trelkin-1.5/src/NearlyEqualRates.h"
#include "trelkin-1.5/src/Options.h"

namespace trelkin {

template <typename Base>
Weak<Base>::Weak(const typename Base::SystemType& system)
    : Base(system),
      weakTransitions(system.manager->bddZero()),
      backwardRelation(system.manager->bddZero()),
      stableStates(system.manager->bddZero()) {
    this->computeTauClosure();
}

template <typename Base>
std::string Weak<Base>::getType() const {
    return "Stochastic Weak Bisimulation";
}

template <typename Base>
void Weak<Base>::preprocess() {
    Bisim::preprocess();
    const auto& system = this->system;
    stableStates = !this->internalSources();
    // Internal steps, one step, internal steps.
    const BDD closureThenStep =
        this->renameTX(this->tauClosure).AndAbstract(this->renameSX(system.transitions), this->cubeX);
    // The first product left (S, A, T). Its T is moved to X to meet the start of the closing
    // internal steps, leaving T free for their end.
    weakTransitions = this->renameTX(closureThenStep).AndAbstract(this->renameSX(this->tauClosure), this->cubeX);
    // Staying put counts as an internal step, so a state without one matches a state that only
    // steps inside its own block.
    weakTransitions |= this->eqST & system.tau;
    backwardRelation =
        weakTransitions.ExistAbstract(this->cubeA) | system.markovTransitions.BddStrictThreshold(0.0);
}

template <typename Base>
BDD Weak<Base>::computeSignature(const BDD& block) {
    return (block & weakTransitions).AndAbstract(this->partitionOnT(), this->cubeT);
}

// Sums of the same rates in another order must not split a block.
template <typename Base>
ADD Weak<Base>::mergeRoundedSums(const ADD& rates) {
    // The merge works on raw nodes, which reordering could change underneath it.
    this->pauseReordering();
    const ADD merged = internal::mergeNearlyEqualRates(this->manager, rates, options::epsilon);
    this->resumeReordering();
    return merged;
}

template <typename Base>
ADD Weak<Base>::computeStochasticSignature(const BDD& block) {
    // The rates belong to the stable states reached, so they move from S to T to meet the
    // closure's targets.
    const ADD shifted = this->renameST(this->cumulativeRates(block & stableStates));
    // Takes the maximum, not the sum: reaching stable states with rates 2 and 3 into a block gives
    // 3.
    const ADD largest = (block & this->tauClosure).Add().TimesMaxAbstract(shifted, this->cubeTadd);
    return mergeRoundedSums(largest);
}

template <typename Base>
ADD Weak<Base>::computeStochasticSignatureOfBlocks(const BDD& states) {
    const ADD rates = this->cumulativeRates(states & stableStates);
    // A stable encoding reaches itself alone by internal steps.
    ADD largest = rates;
    const BDD unstable = states & !stableStates;
    // Rates already cover the stable states, and withinBlocks has only unstable sources, so the
    // addition below joins two disjoint parts. K is abstracted from withinBlocks first because in
    // the rates it numbers the target block, not the state's own.
    if (!unstable.IsZero()) {
        // The internal steps of an encoding that stay within its own block.
        const BDD withinBlocks =
            (unstable & this->tauClosure & this->partition).AndAbstract(this->partitionOnT(), this->cubeK);
        largest = largest + withinBlocks.Add().TimesMaxAbstract(this->renameST(rates), this->cubeTadd);
    }
    return mergeRoundedSums(largest);
}

template <typename Base>
BDD Weak<Base>::computeBackwardSignature(const BDD& block) {
    return backwardRelation.AndAbstract(this->renameST(block), this->cubeT);
}

// The member definitions live in this source file, so each further base class needs its own
// instantiation here.
template class Weak<IMCBisimulation<BDDbasedBisimulationPDep<IMC>>>;

}  // namespace trelkin
