#ifndef DD_DDINTERNAL_H
#define DD_DDINTERNAL_H

// Helpers shared by the package's own source files; not part of the
// interface that users include.

#include "dd/DdRaw.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dd_internal {

// Tags of the package's own two-operand computed-table entries. Small
// numbers never coincide with function addresses used by cuddCacheLookup2.
enum BinaryTag : std::uintptr_t {
    TAG_AND = 0x10,
    TAG_XOR,
    TAG_EXIST,
    TAG_COFACTOR,
    TAG_BDD_TO_ADD,
    TAG_ADD_CMPL,
    TAG_ADD_PATTERN,
    TAG_ADD_THRESHOLD,
    TAG_ADD_STRICT_THRESHOLD,
    TAG_ADD_EXIST,
    TAG_LEQ,
};

// Tags of three-operand entries live in bits 1..3 of the third operand
// (nodes are 16-byte aligned, bit 0 is the complement mark).
enum TernaryTag : std::uintptr_t {
    TAG3_ITE = 1,
    TAG3_AND_ABSTRACT = 2,
    TAG3_ADD_ITE = 3,
    TAG3_ADD_TIMES_EXIST = 4,
    TAG3_ADD_TIMES_MAX = 5,
};

constexpr std::uintptr_t DATA_H_IS_NODE = 2;
constexpr DdHalfWord FREE_INDEX = CUDD_CONST_INDEX - 1;

inline std::uintptr_t bits(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// 64-bit hashes whatever the pointer width: keys may be the bits of a double.
inline std::size_t hash2(std::uint64_t a, std::uint64_t b, unsigned int shift) {
    std::uint64_t x = (a * 0x9E3779B97F4A7C15ull) ^ (b + (b << 21));
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return std::size_t(x >> shift);
}

// Hash of a computed-table key; the table takes its top bits.
inline std::uint64_t cacheHash(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t x = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ c;
    x ^= x >> 29;
    return x * 0xBF58476D1CE4E5B9ull;
}

// The lookups in one slot of the computed table in CACHE_SAMPLE_SETS form
// the sample that decides whether the table grows.
constexpr std::size_t CACHE_SAMPLE_SETS = 64;

// A lookup in a sampled slot (see growCacheIfItPays in the manager); may
// grow the table.
void sampleCacheLookup(DdManager* dd, std::uint64_t hash, const DdNode* f, const DdNode* g, std::uintptr_t h);
// An entry stored in a sampled slot.
void sampleCacheInsert(DdManager* dd, std::uint64_t hash, const DdCacheEntry& entry);
// A lookup met the key of an entry whose result was dropped, which is
// computed again (see judgeRetired in the manager); finishLostResult at its
// end.
void noteLostResult(DdManager* dd, std::uint64_t hash);
void finishLostResult(DdManager* dd, std::uint64_t hash);

// Level of a regular node; constants lie below every variable.
inline int levelOf(const DdManager* dd, const DdNode* regular) {
    return cuddI(dd, regular->index);
}

inline bool isZeroLeaf(const DdManager* dd, DdNode* n) {
    return n == dd->zero || n == Cudd_Not(dd->one);
}

// Revives a dead internal node (regular, count zero) found by a lookup: its
// children are referenced again, reviving dead ones in turn.
void reclaim(DdManager* dd, DdNode* node);

// A node found by a lookup: revived when it is dead.
inline DdNode* found(DdManager* dd, DdNode* node) {
    DdNode* r = Cudd_Regular(node);
    if (r->ref == 0 && !cuddIsConstant(r)) reclaim(dd, r);
    return node;
}

// The node for a result that a collection freed, made again from the
// retired nodes (see retireNode); NULL when that cannot be done.
DdNode* restoreRetired(DdManager* dd, DdNode* retired);

// A result that a collection freed is made again from the retired nodes,
// unless `remake` is false (the raw layer's lookups, which take such an
// entry for a miss).
inline DdNode* cacheLookup(DdManager* dd, std::uintptr_t h, DdNode* f, DdNode* g, bool remake = true) {
    const std::uint64_t hash = cacheHash(bits(f), bits(g), h);
    if ((hash >> dd->cacheShift) % CACHE_SAMPLE_SETS == 0) sampleCacheLookup(dd, hash, f, g, h);
    DdCacheEntry& e = dd->cache[hash >> dd->cacheShift];
    dd->cacheLookups += 1;
    if (e.f == f && e.g == g && e.h == h) {
        DdNode* data = reinterpret_cast<DdNode*>(e.data & ~DATA_H_IS_NODE);
        // The result may have been freed since (see retireNode), or only
        // the entry's key kept (see scrubCache).
        if (data == nullptr) {
            dd->cacheLostHits += 1;
            noteLostResult(dd, hash);
            return nullptr;
        }
        if (Cudd_Regular(data)->index == FREE_INDEX) {
            DdNode* restored = remake ? restoreRetired(dd, Cudd_Regular(data)) : nullptr;
            if (restored == nullptr) {
                dd->cacheLostHits += 1;
                return nullptr;
            }
            restored = Cudd_NotCond(restored, Cudd_IsComplement(data));
            e.data = bits(restored) | (e.data & DATA_H_IS_NODE);
            dd->cacheHits += 1;
            return restored;
        }
        dd->cacheHits += 1;
        return found(dd, data);
    }
    return nullptr;
}

inline void cacheInsert(DdManager* dd, std::uintptr_t h, DdNode* f, DdNode* g, DdNode* data, bool hIsNode = false) {
    const std::uint64_t hash = cacheHash(bits(f), bits(g), h);
    const std::size_t slot = hash >> dd->cacheShift;
    DdCacheEntry& e = dd->cache[slot];
    e.f = f;
    e.g = g;
    e.h = h;
    e.data = bits(data) | (hIsNode ? DATA_H_IS_NODE : 0);
    if (slot % CACHE_SAMPLE_SETS == 0) sampleCacheInsert(dd, hash, e);
    if (dd->lostRecomputation.hash == hash) finishLostResult(dd, hash);
}

// Cofactors of f with respect to the variable on level top, the complement
// mark of f propagated to them.
inline void cofactorsAt(const DdManager* dd, DdNode* f, int top, DdNode** t, DdNode** e) {
    DdNode* F = Cudd_Regular(f);
    if (levelOf(dd, F) == top) {
        *t = Cudd_NotCond(cuddT(F), F != f);
        *e = Cudd_NotCond(cuddE(F), F != f);
    } else {
        *t = f;
        *e = f;
    }
}

inline DdNode* notUnlessNull(DdNode* r) { return r == nullptr ? nullptr : Cudd_Not(r); }

inline std::uintptr_t ternaryKey(DdNode* h, TernaryTag tag) { return bits(h) | (std::uintptr_t(tag) << 1); }

// Node (index, t, e) with the then-arc made regular; ADD children are never
// complemented, so this serves both kinds.
inline DdNode* makeNode(DdManager* dd, DdHalfWord index, DdNode* t, DdNode* e) {
    if (t == e) return t;
    if (Cudd_IsComplement(t)) {
        DdNode* r = cuddUniqueInter(dd, int(index), Cudd_Not(t), Cudd_Not(e));
        return r == nullptr ? nullptr : Cudd_Not(r);
    }
    return cuddUniqueInter(dd, int(index), t, e);
}

// Builds the node (index, t, e) from two referenced children and hands the
// references over: on success the children lose the caller's reference, on
// failure they are released.
inline DdNode* makeNodeFromRefs(DdManager* dd, DdHalfWord index, DdNode* t, DdNode* e) {
    DdNode* r = makeNode(dd, index, t, e);
    if (r == nullptr) {
        Cudd_RecursiveDeref(dd, t);
        Cudd_RecursiveDeref(dd, e);
        return nullptr;
    }
    cuddDeref(t);
    cuddDeref(e);
    return r;
}

// Runs the then- and the else-step of a recursion; the first result stays
// referenced while the second runs. On success both results are returned
// referenced; on failure nothing stays referenced.
template <typename ThenStep, typename ElseStep>
inline bool bothBranches(DdManager* dd, ThenStep thenStep, ElseStep elseStep, DdNode** t, DdNode** e) {
    *t = thenStep();
    if (*t == nullptr) return false;
    cuddRef(*t);
    *e = elseStep();
    if (*e == nullptr) {
        Cudd_RecursiveDeref(dd, *t);
        return false;
    }
    cuddRef(*e);
    return true;
}

// Combines two referenced results with op and releases them; the result is
// unreferenced (NULL when op fails).
template <typename Op>
inline DdNode* combineRefs(DdManager* dd, DdNode* t, DdNode* e, Op op) {
    DdNode* r = op(t, e);
    if (r != nullptr) cuddRef(r);
    Cudd_RecursiveDeref(dd, t);
    Cudd_RecursiveDeref(dd, e);
    if (r != nullptr) cuddDeref(r);
    return r;
}

// Runs step on a node that stays referenced while the step runs (a key or
// a variable the step needs); the result is unreferenced.
template <typename Step>
inline DdNode* withReferenced(DdManager* dd, DdNode* n, Step step) {
    if (n == nullptr) return nullptr;
    cuddRef(n);
    DdNode* r = step(n);
    if (r != nullptr) cuddRef(r);
    Cudd_RecursiveDeref(dd, n);
    if (r != nullptr) cuddDeref(r);
    return r;
}

// Node (index, t, e) from the results of the two steps.
template <typename ThenStep, typename ElseStep>
inline DdNode* nodeOfBranches(DdManager* dd, DdHalfWord index, ThenStep thenStep, ElseStep elseStep) {
    DdNode *t, *e;
    if (!bothBranches(dd, thenStep, elseStep, &t, &e)) return nullptr;
    return makeNodeFromRefs(dd, index, t, e);
}

// Step shared by the two-operand operations: splits f and g on their top
// variable and recurs on both halves.
template <typename Recur>
inline DdNode* twoOperandStep(DdManager* dd, DdNode* f, DdNode* g, Recur recur) {
    DdNode* F = Cudd_Regular(f);
    DdNode* G = Cudd_Regular(g);
    const int lf = levelOf(dd, F);
    const int lg = levelOf(dd, G);
    const int top = std::min(lf, lg);
    DdNode *ft, *fe, *gt, *ge;
    cofactorsAt(dd, f, top, &ft, &fe);
    cofactorsAt(dd, g, top, &gt, &ge);
    return nodeOfBranches(dd, lf <= lg ? F->index : G->index, [&] { return recur(ft, gt); },
                          [&] { return recur(fe, ge); });
}

// Step shared by the if-then-else operations: splits the three operands on
// their top variable, recurs on both halves and memoises the node under
// (key, f, g), key holding h.
template <typename Recur>
inline DdNode* iteStep(DdManager* dd, std::uintptr_t key, DdNode* f, DdNode* g, DdNode* h, Recur recur) {
    const int top = std::min(
        {levelOf(dd, Cudd_Regular(f)), levelOf(dd, Cudd_Regular(g)), levelOf(dd, Cudd_Regular(h))});
    DdNode *ft, *fe, *gt, *ge, *ht, *he;
    cofactorsAt(dd, f, top, &ft, &fe);
    cofactorsAt(dd, g, top, &gt, &ge);
    cofactorsAt(dd, h, top, &ht, &he);
    DdNode* r = nodeOfBranches(dd, DdHalfWord(dd->invperm[top]), [&] { return recur(ft, gt, ht); },
                               [&] { return recur(fe, ge, he); });
    if (r != nullptr) cacheInsert(dd, key, f, g, r, true);
    return r;
}

// Start of every entry point: the forced collection of the test switch.
inline void operationStart(DdManager* dd) {
    if (dd->gcEveryOperation) cuddGarbageCollect(dd, 1);
}

// Runs a recursive step until no reordering interrupted it.
template <typename Step>
inline DdNode* retry(DdManager* dd, Step step) {
    operationStart(dd);
    DdNode* res;
    do {
        dd->reordered = 0;
        res = step();
    } while (dd->reordered == 1);
    return res;
}

// Memory for nodes (aligned for them); NULL when memory runs out. A whole
// number of huge pages of the processor is mapped on its own, aligned to
// them and marked for them (where the system has them): random access to
// nodes then misses the address translation's cache less often. freePages
// takes the size that was allocated.
void* allocatePages(std::size_t bytes);
void freePages(void* memory, std::size_t bytes);

// Node storage and unique subtables, shared with the reordering.
DdNode* allocNode(DdManager* dd);
void freeNode(DdManager* dd, DdNode* n);
// Makes sure that n nodes can be allocated without failing.
bool reserveNodes(DdManager* dd, std::size_t n);
void initSubtable(DdSubtable& t, std::size_t slots);
std::size_t nodeSlot(const DdNode* n, unsigned int shift);
// Doubles the buckets of a subtable that has reached its density.
void growSubtableIfFull(DdSubtable& t);
// Gives a subtable enough buckets for the given number of nodes.
void reserveSlots(DdSubtable& t, std::size_t keys);
// Empties a subtable into 2^k buckets (keeps its buckets, emptied, when
// there is no memory for the new ones).
void emptySubtable(DdSubtable& t, unsigned int k);
// For a subtable that has far more buckets than nodes, the log2 of the
// fewer buckets it should have (not fewer than a new subtable has); 0 when
// it has not too many.
unsigned int sparseBucketBits(const DdManager* dd, const DdSubtable& t);
// The least k with 2^k >= n.
unsigned int log2Ceil(std::size_t n);
// The node (T, E) of a subtable, or NULL.
DdNode* findNode(const DdSubtable& sub, const DdNode* T, const DdNode* E);
// Adds the node (index, T, E) to a subtable (T regular, T != E); NULL when
// memory runs out.
DdNode* createNode(DdManager* dd, DdSubtable& sub, DdHalfWord index, DdNode* T, DdNode* E);
void flushCache(DdManager* dd);
// Retires the nodes without references of a subtable (their number); the
// manager's counts are the caller's.
std::size_t retireUnreferenced(DdManager* dd, DdSubtable& sub);
// A freed node that the computed table may still mention: it is not reused
// before reuseRetired, and it keeps its children or value and (in the
// reference count) its variable, so that restoreRetired can make it again.
void retireNode(DdManager* dd, DdNode* n);
// Makes the retired nodes available; no entry of the computed table may
// mention them any more.
void reuseRetired(DdManager* dd);
// Whether the retired nodes are enough to pay for a pass over the computed
// table before they are reused.
bool manyRetired(const DdManager* dd);
// Retires every dead node, leaving the computed table alone, and sets the
// next collection threshold.
std::size_t collectGarbage(DdManager* dd);

// Live internal nodes.
inline std::size_t liveNodes(const DdManager* dd) { return dd->keys - std::min(dd->dead, dd->keys); }

// Nodes of the application's diagrams (Cudd_ReadNodeCount): the live
// internal nodes without the projection functions that only the manager
// holds, and the constants other than one and zero that something
// references. Walks the variables and the constants.
std::size_t nodeCount(const DdManager* dd);

// Whether node creation should start an automatic reordering: the node
// count has reached the threshold. Cheap while the live nodes and the
// constants stay below it.
bool reorderingDue(DdManager* dd);

// Sets the node count that starts the next automatic reordering.
void setNextReordering(DdManager* dd, std::size_t next);

// Reorders with the method (sifting or group sifting) and runs the hooks;
// 1 when the order was (possibly) changed, 0 when a hook cancelled it or
// memory ran out.
int reorder(DdManager* dd, Cudd_ReorderingType method);

// Which variables share a function, from the live nodes: x and y interact
// when some node that no live node references depends on both. Swapping
// two adjacent variables that do not interact changes no node. Only the
// linked variables, those that share a function with another one, get a
// row and a column of their own: a manager may hold tens of thousands of
// variables without nodes beyond their projection functions, which
// interact with nothing and share a row and column without bits.
class InteractionMatrix {
public:
    // From the live nodes; dead ones are passed over.
    explicit InteractionMatrix(DdManager* dd);

    // Whether x shares a function with another variable.
    bool linked(DdHalfWord x) const { return row_[x] != unlinked_; }
    // Whether two different variables x and y interact.
    bool test(DdHalfWord x, DdHalfWord y) const {
        const std::size_t a = row_[x], b = row_[y];
        return (rows_[a * words_ + b / 64] >> (b % 64)) & 1;
    }

private:
    // The variables of a function of two or more interact pairwise; bits
    // is room for a row.
    void addSupport(const DdHalfWord* first, const DdHalfWord* last, std::vector<std::uint64_t>& bits);

    std::vector<std::uint32_t> row_;  // by variable index
    std::uint32_t unlinked_ = 0;      // the row and column of the others
    std::size_t words_ = 0;           // per row
    std::vector<std::uint64_t> rows_;
};

// Moves the groups of the tree after a variable was inserted on a level.
void treeInsertLevel(DdManager* dd, unsigned int level);
// Sets the top variable of every group from the current order.
void treeRefreshIndices(DdManager* dd);
// Moves a group and its subgroups by delta levels.
void treeShift(MtrNode* n, long long delta);

// Records a failed argument check for an entry point.
inline DdNode* invalidArgument(DdManager* dd) {
    dd->errorCode = CUDD_INVALID_ARG;
    return nullptr;
}

// Whether cube is a conjunction of positive variables in ADD form; the
// refusal of another cube by an ADD abstraction (message on the error
// stream, invalid argument).
bool isPositiveAddCube(DdManager* dd, DdNode* cube);
DdNode* refuseAddCube(DdManager* dd);

// Small open-addressing map from nodes to values, for per-call memo tables.
template <typename V>
class NodeMap {
public:
    NodeMap() : keys_(64, nullptr), values_(64), mask_(63), shift_(58) {}

    V* find(const DdNode* key) {
        for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key) return &values_[i];
            if (keys_[i] == nullptr) return nullptr;
        }
    }

    // Inserts a new key (which must be absent) and returns its value slot.
    V& insert(const DdNode* key) {
        if ((count_ + 1) * 2 > keys_.size()) grow();
        std::size_t i = slot(key);
        while (keys_[i] != nullptr) i = (i + 1) & mask_;
        keys_[i] = key;
        ++count_;
        return values_[i];
    }

    template <typename F>
    void forEach(F f) {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != nullptr) f(keys_[i], values_[i]);
    }

private:
    std::size_t slot(const DdNode* key) const { return hash2(bits(key), 0, shift_); }

    void grow() {
        std::vector<const DdNode*> oldKeys(keys_.size() * 2, nullptr);
        std::vector<V> oldValues(keys_.size() * 2);
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        mask_ = keys_.size() - 1;
        --shift_;
        count_ = 0;
        for (std::size_t i = 0; i < oldKeys.size(); ++i) {
            if (oldKeys[i] != nullptr) insert(oldKeys[i]) = std::move(oldValues[i]);
        }
    }

    std::vector<const DdNode*> keys_;
    std::vector<V> values_;
    std::size_t mask_;
    unsigned int shift_;
    std::size_t count_ = 0;
};

}  // namespace dd_internal

#endif
