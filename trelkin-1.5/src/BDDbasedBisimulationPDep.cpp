/*
 * Splits the blocks of a partition until a pass leaves their number unchanged, using signatures
 * that subclasses supply. A pass maps the unstable encodings to block numbers, retires the numbers
 * in use through reset(), refines the marked blocks one by one or together, then reactivates the
 * numbers it did not touch. The partition, the generator's lists and the set of unstable encodings
 * must move in step, because the count of numbers alone decides when the loop ends.
 */
#include "trelkin-1.5/src/BDDbasedBisimulationPDep.h"

#include "trelkin-1.5/src/BlockExtraction.h"
#include "trelkin-1.5/src/ComputeCube.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace trelkin {

namespace {

struct NodeAndDepthHash {
    std::size_t operator()(const std::pair<DdNode*, std::size_t>& key) const {
        return std::hash<std::uintptr_t>()(reinterpret_cast<std::uintptr_t>(key.first) * 31 + key.second);
    }
};

// Whether the set over `variables` state variables holds exactly one
// encoding: a path that fixes every one of them.
bool isSingleEncoding(Cudd* manager, const BDD& set, std::size_t variables) {
    // Complemented edges are resolved on the way down, so zero is compared as a function, not as a
    // node. With three state variables, a path that fixes only two ends with fixed == 2 and is
    // rejected, since the free variable makes it two encodings.
    DdNode* const zero = manager->bddZero().getNode();
    DdNode* f = set.getNode();
    std::size_t fixed = 0;
    while (!Cudd_IsConstant(f)) {
        DdNode* const node = Cudd_Regular(f);
        DdNode* const high = Cudd_NotCond(cuddT(node), node != f);
        DdNode* const low = Cudd_NotCond(cuddE(node), node != f);
        if (high == zero) {
            f = low;
        } else if (low == zero) {
            f = high;
        } else {
            return false;
        }
        ++fixed;
    }
    return f != zero && fixed == variables;
}

}  // namespace

// The base constructor has already picked or added the marker, so ReadSize() counts it here.
// Variables created later lie beyond stateVariable, and isStateVariable answers false for them.
// gen only borrows the generator that blockNumbers owns.
template <typename System>
BDDbasedBisimulationPDep<System>::BDDbasedBisimulationPDep(const System& system)
    : BDDbased(system),
      cubeK(internal::computeCube(this->manager, this->system.varK)),
      stateVariable(std::size_t(this->manager->ReadSize()), false),
      blockNumbers(std::make_unique<BlockNumberGenerator>(this->manager, this->system.varK)) {
    for (const BDD& v : this->system.varS) stateVariable[v.NodeReadIndex()] = true;
    this->gen = blockNumbers.get();
}

// Chooses how computeUnstableBlocks extracts the blocks. Both ways give the same blocks but may
// list them in a different order, which the stable sort keeps for blocks of equal size, so the
// block numbers can differ.
template <typename System>
void BDDbasedBisimulationPDep<System>::enableCofactorOptimization() {
    optimizeCofactors = true;
}

template <typename System>
void BDDbasedBisimulationPDep<System>::disableCofactorOptimization() {
    optimizeCofactors = false;
}

template <typename System>
void BDDbasedBisimulationPDep<System>::enablePrepartitioning() {
    prepartitioning = true;
}

template <typename System>
void BDDbasedBisimulationPDep<System>::disablePrepartitioning() {
    prepartitioning = false;
}

template <typename System>
void BDDbasedBisimulationPDep<System>::enableRefiningTogether() {
    refineTogether = true;
}

template <typename System>
void BDDbasedBisimulationPDep<System>::disableRefiningTogether() {
    refineTogether = false;
}

template <typename System>
void BDDbasedBisimulationPDep<System>::preprocess() {}

template <typename System>
void BDDbasedBisimulationPDep<System>::postprocess() {}

template <typename System>
void BDDbasedBisimulationPDep<System>::computeUnstableBlocks(const BDD& unstable, std::vector<Block>& blocks) {
    if (optimizeCofactors) {
        computeUnstableBlocks_opt(unstable, blocks);
    } else {
        computeUnstableBlocks_nonopt(unstable, blocks);
    }
}

template <typename System>
void BDDbasedBisimulationPDep<System>::computeUnstableBlocks_opt(const BDD& unstable, std::vector<Block>& blocks) {
    Cudd* const manager = this->manager;
    const System& system = this->system;
    // The tables below are keyed by raw node addresses, which reordering could invalidate; P keeps
    // the diagram referenced until the last block is built.
    this->pauseReordering();
    const ADD P = (unstable & this->partition).Add();
    NodeSet visited;
    NumberNodes numbers;
    findNumbers(manager, P.getNode(), system.varInfo, system.varK, visited, numbers);
    // findNumbers has entered a non-constant root here; left in place, it would make computeInvBDD
    // return at once with no parents.
    visited.clear();
    ParentMap parents;
    computeInvBDD(P.getNode(), parents, system.varInfo, visited);
    const BDD zero = manager->bddZero();
    for (const auto& number : numbers) {
        NodeSet ancestors;
        markReachableNodes(number.first, ancestors, parents);
        NodeBddMap memo;
        // Seeding the memo with true at this cube turns the paths that reach it into the block's
        // states; the other cubes are not ancestors and become false.
        memo.emplace(number.first, manager->bddOne());
        blocks.push_back(make_triple(number.second, buildNewBDD(manager, P.getNode(), ancestors, memo), zero));
    }
    this->resumeReordering();
}

// Reads the inactive list, so it depends on computeBisimulation having called reset() first:
// before that the numbers stand in the used list and their blocks would be missed.
template <typename System>
void BDDbasedBisimulationPDep<System>::computeUnstableBlocks_nonopt(const BDD& unstable,
                                                                    std::vector<Block>& blocks) {
    BDD P = this->partition & unstable;
    const std::list<unsigned> inactive = blockNumbers->getInactiveList();
    for (unsigned k : inactive) {
        const BDD cube = this->gen->makeNumberBDD(k);
        if ((cube & unstable).IsZero()) continue;
        const BDD states = P.Cofactor(cube);
        blocks.push_back(make_triple(k, states, this->manager->bddZero()));
        // An encoding carries one block number, so the states just taken cannot be needed for a
        // later number.
        P &= !states;
    }
}

template <typename System>
void BDDbasedBisimulationPDep<System>::computeBisimulation() {
    assert(this->gen != nullptr);
    this->createInitialPartition();
    preprocess();
    if (prepartitioning) computePrepartitioning();

    BlockNumberGenerator& numbers = *blockNumbers;
    const auto count = [&numbers] { return numbers.usedSize() + numbers.inactiveSize(); };
    BDD unstableStates = this->system.states;
    for (;;) {
        const BDD unstable = unstableStates.AndAbstract(this->partition, this->cubeS);
        const unsigned before = count();
        numbers.reset();
        if (refineTogether) {
            unstableStates = refineAllTogether(unstable);
        } else {
            std::vector<Block> blocks;
            computeUnstableBlocks(unstable, blocks);
            std::stable_sort(blocks.begin(), blocks.end(), blockorder::SortByBlockSize());
            unstableStates = refineOneByOne(blocks);
        }
        // Blocks that were not refined still carry inactive numbers; without this step the next
        // reset() would free them, and they could be given to a second block.
        numbers.reactivateInactive();
        // A pass that turns one of 5 blocks into 3 raises the count from 5 to 7 and asks for
        // another pass. The loop goes on only while the count grows, and blocks cannot outnumber
        // the encodings, so it ends.
        if (count() <= before) break;
    }
    assert(unstableStates == this->manager->bddZero());
    if (refineTogether) this->partition = numberedInOrder(this->partition);
    postprocess();
}

template <typename System>
BDD BDDbasedBisimulationPDep<System>::refineOneByOne(const std::vector<Block>& blocks) {
    BlockNumberGenerator& numbers = *blockNumbers;
    const auto count = [&numbers] { return numbers.usedSize() + numbers.inactiveSize(); };
    BDD unstableStates = this->manager->bddZero();
    for (const Block& block : blocks) {
        // One encoding cannot split: refining it would give it its own
        // number again and change nothing.
        if (isSingleEncoding(this->manager, block.second, this->system.varS.size())) {
            unstableStates &= !block.second;
            continue;
        }
        // count0 includes the block's own number, which is freed next: a single class brings the
        // count back to count0, while three classes give count0 + 2.
        const unsigned count0 = count();
        // The block's first class takes this number again.
        numbers.freeNumber(block.first);
        const BDD refined = this->refineBlock(block.second, false);
        this->partition = (this->partition & !block.second) | refined;
        // The block has just been refined, so marks left on it by earlier splits are cleared. This
        // must precede the next line, because a block that split can hold encodings that move into
        // itself, and those have to stay unstable.
        unstableStates &= !block.second;
        if (count() != count0) unstableStates |= computeBackwardSignature(block.second);
    }
    return unstableStates;
}

// Blocks of a single encoding are left alone and keep their inactive numbers until
// reactivateInactive(). If no larger block is marked, or none splits, the result is empty and
// computeBisimulation stops.
template <typename System>
BDD BDDbasedBisimulationPDep<System>::refineAllTogether(const BDD& unstable) {
    const BDD states = encodingsOfLargerBlocks(this->partition & unstable);
    if (states.IsZero()) return states;
    BDD split;
    const BDD numbered = refineBlocks(states, split);
    this->partition = (this->partition & !states) | numbered;
    return split.IsZero() ? split : computeBackwardSignature(split);
}

// Relies on the state variables lying above the block-number variables: the first node below that
// is not a state variable is taken as the cube of one block.
template <typename System>
BDD BDDbasedBisimulationPDep<System>::encodingsOfLargerBlocks(const BDD& blocks) const {
    Cudd* const manager = this->manager;
    DdManager* const dd = manager->getManager();
    DdNode* const zero = Cudd_Not(DD_ONE(dd));
    const auto decides = [this](DdNode* f) { return this->isStateVariable(Cudd_Regular(f)->index); };
    const auto children = [](DdNode* f, DdNode*& high, DdNode*& low) {
        DdNode* const regular = Cudd_Regular(f);
        high = Cudd_NotCond(cuddT(regular), Cudd_IsComplement(f));
        low = Cudd_NotCond(cuddE(regular), Cudd_IsComplement(f));
    };
    // Every function met over the state variables, by the level of its top
    // variable; then the share of the state assignments that reach each,
    // top down. A block of one encoding is reached by exactly 2^-|S|.
    std::unordered_map<DdNode*, double> share;
    std::vector<std::pair<int, DdNode*>> deciding;
    std::vector<DdNode*> pending{blocks.getNode()};
    share.emplace(blocks.getNode(), 0.0);
    while (!pending.empty()) {
        DdNode* const f = pending.back();
        pending.pop_back();
        if (!decides(f)) continue;
        deciding.emplace_back(cuddI(dd, Cudd_Regular(f)->index), f);
        DdNode *high, *low;
        children(f, high, low);
        for (DdNode* const child : {high, low}) {
            if (share.emplace(child, 0.0).second) pending.push_back(child);
        }
    }
    // Level order ensures that a function has received the shares of all its parents before it
    // passes half to either child.
    std::sort(deciding.begin(), deciding.end());
    share[blocks.getNode()] = 1.0;
    for (const auto& entry : deciding) {
        DdNode *high, *low;
        children(entry.second, high, low);
        const double half = share.at(entry.second) / 2;
        share[high] += half;
        share[low] += half;
    }
    // With three state variables this is 1/8. A block of two encodings collects 2/8 and is kept,
    // while one reached by a single full path gets 1/8 and is dropped.
    const double one = std::ldexp(1.0, -int(this->system.varS.size()));

    this->pauseReordering();
    std::unordered_map<DdNode*, BDD> memo;
    const auto larger = [&](const auto& self, DdNode* f) -> BDD {
        const auto hit = memo.find(f);
        if (hit != memo.end()) return hit->second;
        BDD result;
        if (decides(f)) {
            DdNode *high, *low;
            children(f, high, low);
            const BDD h = self(self, high);
            const BDD l = self(self, low);
            result = manager->bddVar(int(Cudd_Regular(f)->index)).Ite(h, l);
        } else {
            // A function over the block numbers alone: one block.
            result = f == zero || share.at(f) == one ? manager->bddZero() : manager->bddOne();
        }
        memo.emplace(f, result);
        return result;
    };
    const BDD result = larger(larger, blocks.getNode());
    this->resumeReordering();
    return result;
}

// Works in two steps: visit finds the blocks in encoding order, then rebuild swaps the number
// cubes below the state variables. With two state variables, if 00 and 11 share a block and 01 and
// 10 have their own, these blocks get 0, 1 and 2.
template <typename System>
BDD BDDbasedBisimulationPDep<System>::numberedInOrder(const BDD& partition) const {
    Cudd* const manager = this->manager;
    const std::vector<BDD>& varS = this->system.varS;
    // The blocks (their cubes over K) in the order of their least
    // encodings, the most significant state variable first.
    std::unordered_map<DdNode*, unsigned> numberOf;
    std::unordered_set<std::pair<DdNode*, std::size_t>, NodeAndDepthHash> visited;
    // Cofactors against the order are new diagrams: held, so that no other
    // diagram takes the address of one seen.
    std::vector<BDD> held;
    const auto visit = [&](const auto& self, const BDD& f, std::size_t decided) -> void {
        if (f.IsZero()) return;
        if (decided == varS.size()) {
            // All state variables are decided, so f is a number cube. A block met again keeps its
            // first number, as emplace leaves an existing entry alone.
            numberOf.emplace(f.getNode(), unsigned(numberOf.size()));
            return;
        }
        if (!visited.emplace(f.getNode(), decided).second) return;
        held.push_back(f);
        const BDD& v = varS[varS.size() - 1 - decided];
        // The zero branch goes first, which makes the first arrival at a block its least encoding.
        self(self, f.Cofactor(!v), decided + 1);
        self(self, f.Cofactor(v), decided + 1);
    };
    // Node addresses are kept from here on.
    this->pauseReordering();
    visit(visit, partition, 0);

    std::unordered_map<DdNode*, BDD> memo;
    const auto rebuild = [&](const auto& self, DdNode* f) -> BDD {
        const auto hit = memo.find(f);
        if (hit != memo.end()) return hit->second;
        DdNode* const regular = Cudd_Regular(f);
        BDD result;
        if (this->isStateVariable(regular->index)) {
            const BDD high = self(self, Cudd_NotCond(cuddT(regular), Cudd_IsComplement(f)));
            const BDD low = self(self, Cudd_NotCond(cuddE(regular), Cudd_IsComplement(f)));
            result = manager->bddVar(int(regular->index)).Ite(high, low);
        } else if (f == Cudd_Not(DD_ONE(manager->getManager()))) {
            result = manager->bddZero();
        } else {
            // Every block is met on the way to its least encoding.
            assert(numberOf.count(f) > 0);
            result = this->gen->makeNumberBDD(numberOf.at(f));
        }
        memo.emplace(f, result);
        return result;
    };
    const BDD result = rebuild(rebuild, partition.getNode());
    this->resumeReordering();
    return result;
}

template class BDDbasedBisimulationPDep<IMC>;

}  // namespace trelkin
