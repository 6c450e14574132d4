#ifndef TRELKIN_IMCBISIMULATION_H
#define TRELKIN_IMCBISIMULATION_H

// Refinement of interactive Markov chains: a block splits by the pairs of
// interactive signature (a BDD over (S, A, K)) and stochastic signature
// (an ADD over (S, K)) of its encodings; the quotient replaces the system
// by a chain on the block numbers. Maximal progress: a state with an
// internal step takes no Markovian transition.

#include "dd/Cudd.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace trelkin {

template <typename Base>
class IMCBisimulation : public Base {
public:
    explicit IMCBisimulation(const typename Base::SystemType& system);

    BDD refineBlock(const BDD& block, bool prepartition) override;
    void computePrepartitioning() override;
    void preprocess() override;
    void postprocess() override;
    // Rewrites the system into the quotient; call after
    // computeBisimulation. The partition stays as it is.
    void minimize() override;

    BDD refineBlocks(const BDD& states, BDD& split) override;

    virtual BDD computeSignature(const BDD& block) = 0;
    virtual ADD computeStochasticSignature(const BDD& block) = 0;
    // The stochastic signatures of the encodings of several whole blocks,
    // each as computeStochasticSignature gives it for its own block.
    virtual ADD computeStochasticSignatureOfBlocks(const BDD& states) = 0;
    virtual void preparePrepartitionSignature();
    virtual BDD computePrepartitionSignature(const BDD& block);

    using Base::renameST;
    // f with S replaced by T.
    ADD renameST(const ADD& f) const;

protected:
    // The sources of internal steps (over S).
    BDD internalSources() const;
    // The partition with its states on T, computed once per partition.
    BDD partitionOnT();
    // Over (S, K): for every encoding s of `sources` and block k of the
    // partition, the sum of the Markovian rates from s into k. Each sum is
    // the one that summing the rates of s over T in the order of the
    // variables gives, so that the result does not depend on how it is
    // computed (see cumulativeRatesOfAll).
    ADD cumulativeRates(const BDD& sources);
    // The same for every encoding, computed once per partition.
    ADD cumulativeRatesOfAll();

    ADD eqSTadd;
    ADD cubeTadd;
    ADD cubeSadd;
    BDD prepartitionRelation;

    // Numbers the encodings of a block by their signature pair (f the
    // interactive signature, or the marker outside the block; g the rates),
    // memoised on the node pair: complement bits included, as a signature
    // and its complement are different signatures.
    BDD refine(DdNode* f, DdNode* g);

private:
    struct NodePairHash {
        std::size_t operator()(const std::pair<DdNode*, DdNode*>& key) const;
    };
    struct NodeTriple {
        DdNode* f;
        DdNode* g;
        DdNode* block;
        bool operator==(const NodeTriple& other) const {
            return f == other.f && g == other.g && block == other.block;
        }
    };
    struct NodeTripleHash {
        std::size_t operator()(const NodeTriple& key) const;
    };
    // The numbering of refine over the encodings of several blocks:
    // `block` is the partition there, so that encodings of different
    // blocks never share a number. Records the blocks (their cubes over K)
    // that took more than one number.
    BDD refineTogether(DdNode* f, DdNode* g, DdNode* block);

    std::unordered_map<std::pair<DdNode*, DdNode*>, BDD, NodePairHash> refineMemo;
    std::unordered_map<NodeTriple, BDD, NodeTripleHash> refineTogetherMemo;
    // Block cube -> whether an encoding of it took another number.
    std::unordered_map<DdNode*, bool> numbersOfBlock;
    BDD partitionT;
    BDD partitionOfT;
    ADD partitionTadd;
    // The variables by level.
    std::vector<int> variableOrder() const;

    // cumulativeRatesOfAll for the partition allRatesFor (on T) in the
    // variable order allRatesOrder, which fixes the order of summation, and
    // the lookups of the computed table that it took; the lookups that the
    // sums for blocks took under the present partition.
    ADD allRates;
    BDD allRatesFor;
    std::vector<int> allRatesOrder;
    double allRatesCost = -1;
    double blockRatesCost = 0;
    // Whether allRates holds the sums for the present partition and order.
    bool allRatesCurrent() const;
};

}  // namespace trelkin

#endif
