#ifndef TRELKIN_WEAK_H
#define TRELKIN_WEAK_H

// Weak stochastic signatures: internal steps are not observed, and
// cumulative rates into blocks must match. A state's interactive signature
// holds its weak steps (internal steps, an action, internal steps; every
// encoding has a weak internal step to itself) into blocks; its stochastic
// signature holds, per block, the largest cumulative rate into that block
// among the stable states of its own block that it reaches by internal
// steps; rates within options::epsilon of each other (relative) count as
// one.

#include "dd/Cudd.h"

#include <string>

namespace trelkin {

template <typename Base>
class Weak : public Base {
public:
    // Computes the closure of the internal steps with the closure algorithm
    // selected at this moment (linear).
    explicit Weak(const typename Base::SystemType& system);

    std::string getType() const override;
    // Maximal progress, then the weak step relation and the backward
    // relation.
    void preprocess() override;
    // Over (S, A, K): (s, a, k) when s in the block has a weak a-step into
    // block k.
    BDD computeSignature(const BDD& block) override;
    // Over (S, K).
    ADD computeStochasticSignature(const BDD& block) override;
    ADD computeStochasticSignatureOfBlocks(const BDD& states) override;
    // The encodings with a weak step or a Markovian transition into the
    // block.
    BDD computeBackwardSignature(const BDD& block) override;

protected:
    typedef Base Bisim;

    BDD weakTransitions;   // over (S, A, T)
    BDD backwardRelation;  // over (S, T)
    BDD stableStates;      // over S: encodings without an internal step

private:
    // Rates with values a rounding step apart merged (reordering paused).
    ADD mergeRoundedSums(const ADD& rates);
};

}  // namespace trelkin

#endif
