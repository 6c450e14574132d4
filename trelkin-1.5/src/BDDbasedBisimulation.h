#ifndef TRELKIN_BDDBASEDBISIMULATION_H
#define TRELKIN_BDDBASEDBISIMULATION_H

// Partitions on decision diagrams: a partition is a BDD over the
// present-state variables S and the block-number variables K (varK) that
// relates every encoding in a block to the block's number.

#include "trelkin-1.5/src/BlockNumberGenerator.h"
#include "trelkin-1.5/src/GenericBisimulation.h"

#include <memory>
#include <unordered_map>

namespace trelkin {

template <typename A, typename B, typename C>
struct triple {
    A first;
    B second;
    C third;
};

template <typename A, typename B, typename C>
triple<A, B, C> make_triple(const A& a, const B& b, const C& c) {
    return triple<A, B, C>{a, b, c};
}

// A block: its number, its states (over S) and a third diagram that the
// refinement leaves false.
typedef triple<unsigned, BDD, BDD> Block;

namespace blockorder {

// Larger blocks first. The sizes are shares of all assignments, each
// counted once per comparator and its copies.
class SortByBlockSize {
public:
    SortByBlockSize();
    bool operator()(const Block& a, const Block& b) const;

private:
    double size(const BDD& states) const;
    std::shared_ptr<std::unordered_map<DdNode*, double>> sizes;
};

}  // namespace blockorder

template <typename System>
class BDDbasedBisimulation : public GenericBisimulation<System, BDD> {
public:
    // The marker is the manager's bottom variable when the system does not
    // use it, else a variable added at the bottom, which stays after the
    // object is gone.
    explicit BDDbasedBisimulation(const System& system);

    // The optional variable-order change before the quotient.
    void minimize() override;
    // Numbers the blocks of the system's initial partition 0, 1, ... in
    // order (all states in block 0 when there are none).
    virtual void createInitialPartition();
    // The refinement of one block: a BDD over (S, K) that gives every
    // encoding of the block its new number and is false outside it.
    virtual BDD refineBlock(const BDD& block, bool prepartition) = 0;

    void enableVarorderChange();
    void disableVarorderChange();

protected:
    typedef GenericBisimulation<System, BDD> Generic;

    bool changeVarorder = false;
    // Marks the encodings outside the block being refined.
    BDD marker;
    GenericBlockNumberGenerator* gen = nullptr;
};

}  // namespace trelkin

#endif
