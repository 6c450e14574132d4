#ifndef TRELKIN_BDDBASEDBISIMULATIONPDEP_H
#define TRELKIN_BDDBASEDBISIMULATIONPDEP_H

// The refinement loop: blocks that hold an unstable encoding are refined,
// largest first, until a pass splits no block. When a block splits, the
// encodings that can move into it (its backward signature) become
// unstable. Refined together, the blocks of a pass split at once by one
// signature of all their encodings under the partition the pass began
// with: the same final partition, in other block numbers, for the cost of
// one signature instead of one per block.

#include "trelkin-1.5/src/BDDbasedBisimulation.h"

#include <memory>
#include <vector>

namespace trelkin {

template <typename System>
class BDDbasedBisimulationPDep : public BDDbasedBisimulation<System> {
public:
    explicit BDDbasedBisimulationPDep(const System& system);

    void computeBisimulation() override;
    // The encodings that can move into the block.
    virtual BDD computeBackwardSignature(const BDD& block) = 0;
    virtual void computePrepartitioning() = 0;
    virtual void preprocess();
    virtual void postprocess();
    // Over (S, K): the encodings of `states` (whole blocks) numbered anew
    // by their signatures under the present partition, encodings of
    // different blocks apart, the first class of a block with the block's
    // number; false outside `states`. `split` becomes the encodings of the
    // blocks that took more than one number.
    virtual BDD refineBlocks(const BDD& states, BDD& split) = 0;

    void enableCofactorOptimization();
    void disableCofactorOptimization();
    void enablePrepartitioning();
    void disablePrepartitioning();
    void enableRefiningTogether();
    void disableRefiningTogether();

protected:
    typedef BDDbasedBisimulation<System> BDDbased;

    // The blocks of the numbers in unstable (over K), with their states.
    void computeUnstableBlocks(const BDD& unstable, std::vector<Block>& blocks);
    // All blocks from one walk over the partition.
    void computeUnstableBlocks_opt(const BDD& unstable, std::vector<Block>& blocks);
    // One cofactor per number.
    void computeUnstableBlocks_nonopt(const BDD& unstable, std::vector<Block>& blocks);
    // One pass of the loop over the blocks, one at a time or together;
    // returns the encodings that are unstable afterwards.
    BDD refineOneByOne(const std::vector<Block>& blocks);
    // `unstable`: the numbers (over K) of the blocks to refine.
    BDD refineAllTogether(const BDD& unstable);
    // The encodings (over S) of the blocks of `blocks` (part of the
    // partition) that hold more than one: a block of one encoding cannot
    // split.
    BDD encodingsOfLargerBlocks(const BDD& blocks) const;
    // The partition with its blocks numbered 0, 1, ... in the order of
    // their least encodings, so that the quotient's states follow the
    // chain's (refined together, the numbers are in no useful order).
    BDD numberedInOrder(const BDD& partition) const;

    // Whether a variable (by index; constants have none) is a state
    // variable of the system.
    bool isStateVariable(unsigned index) const { return index < stateVariable.size() && stateVariable[index]; }

    bool prepartitioning = false;
    bool optimizeCofactors = true;
    bool refineTogether = false;
    BDD cubeK;
    std::vector<bool> stateVariable;  // by variable index
    // The generator of the base, as its concrete type.
    std::unique_ptr<BlockNumberGenerator> blockNumbers;
};

}  // namespace trelkin

#endif
