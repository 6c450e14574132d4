#ifndef DD_DDRAW_H
#define DD_DDRAW_H

// Raw layer of the decision-diagram package: nodes, the manager, the
// C-style entry points and the helpers that recursive operations are built
// from. Conventions:
// - BDDs use complement edges; the then-arc of a stored node is never
//   complemented. ADDs are never complemented. The constant one is shared by
//   both kinds; the logical zero is Cudd_Not(DD_ONE(dd)).
// - Entry points (Cudd_...) return an unreferenced node or NULL on failure
//   (see Cudd_ReadErrorCode). The caller must Cudd_Ref a result before the
//   next call that may create nodes.
// - Garbage collection and (later) reordering may run only inside node
//   creation (cuddUniqueInter) or at the start of an entry point. Recursive
//   steps therefore reference every intermediate result they keep across a
//   call that may create nodes, and drop those references (cuddDeref, or
//   Cudd_RecursiveDeref for results they discard) afterwards.
// - The reference count of a node counts the live nodes of the unique
//   table that have it as a child plus the references held by handles and
//   by running operations. Cudd_RecursiveDeref releases a node whose count
//   drops to zero at once: it becomes dead and releases its children in
//   turn. A dead node stays valid until the next garbage collection frees
//   it; a lookup in the unique or computed table may revive it before that
//   (its children are then referenced again). The number of live nodes is
//   thus kept without walking the table.
// - A node that was created but never referenced (cuddDeref only) still
//   counts its children; it must be referenced before the next call that
//   may create nodes, or it is never freed.
// - Entry points run their recursion in a loop that repeats while
//   dd->reordered is 1 after the run, so a step may abort by returning NULL
//   after setting that flag. Node creation (cuddUniqueInter) does exactly
//   that when it runs an automatic reordering.
// - Reordering swaps adjacent levels in place: every node keeps its address
//   and its function, so handles and referenced intermediates stay valid.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

typedef double CUDD_VALUE_TYPE;
typedef std::uint32_t DdHalfWord;

constexpr unsigned int CUDD_UNIQUE_SLOTS = 256;
constexpr unsigned int CUDD_CACHE_SLOTS = 262144;
// Index of the constants: non-negative also as an int, and greater than
// every variable index.
constexpr DdHalfWord CUDD_CONST_INDEX = DdHalfWord(INT_MAX);
// Level of the constants, below every variable: the constant index itself,
// so that a walk may take the level of any node's index alike.
constexpr int CUDD_CONST_LEVEL = int(CUDD_CONST_INDEX);
constexpr DdHalfWord DD_MAXREF = 0xFFFFFFFFu;

enum Cudd_ErrorType {
    CUDD_NO_ERROR,
    CUDD_MEMORY_OUT,
    CUDD_TOO_MANY_NODES,
    CUDD_MAX_MEM_EXCEEDED,
    CUDD_INVALID_ARG,
    CUDD_INTERNAL_ERROR
};

struct alignas(16) DdNode {
    struct Children {
        DdNode* T;
        DdNode* E;
    };
    union Payload {
        Children kids;
        CUDD_VALUE_TYPE value;
    };

    DdHalfWord index;  // variable index, CUDD_CONST_INDEX for constants
    DdHalfWord ref;    // saturating reference count
    DdNode* next;      // collision chain of the unique table, free list
    Payload payload;
};

struct DdManager;

typedef DdNode* (*DD_CTFP)(DdManager*, DdNode*, DdNode*);
typedef DdNode* (*DD_CTFP1)(DdManager*, DdNode*);
// Hook called around reorderings: before, with the method as data; after,
// with the start time (util_cpu_time) as data. A pre-reordering hook that
// returns 0 cancels the reordering.
typedef int (*DD_HFP)(DdManager*, const char*, void*);
// Operator of Cudd_addApply: returns the result for terminal cases, NULL
// otherwise; may exchange the operands to normalise a commutative pair.
typedef DdNode* (*DD_AOP)(DdManager*, DdNode**, DdNode**);

// One subtable of the unique table: the nodes of one level (variable),
// hashed on their two children and chained through DdNode::next.
struct DdSubtable {
    std::vector<DdNode*> buckets;
    unsigned int shift = 0;  // 64 - log2(buckets.size())
    std::size_t keys = 0;
    std::size_t dead = 0;  // of the keys
};

struct DdCacheEntry {
    DdNode* f;
    DdNode* g;
    std::uintptr_t h;     // operation tag, or third operand with tag bits
    std::uintptr_t data;  // result; bit 1 marks h as a node
};

// Reordering methods. Both sifting methods move each variable (or group of
// the variable group tree) to the position where the diagrams are smallest;
// group sifting also keeps variables together that turned out symmetric.
enum Cudd_ReorderingType {
    CUDD_REORDER_SAME = 0,  // the method of automatic reordering
    CUDD_REORDER_NONE = 1,
    CUDD_REORDER_SIFT = 4,
    CUDD_REORDER_GROUP_SIFT = 14
};

enum Cudd_HookType { CUDD_PRE_REORDERING_HOOK, CUDD_POST_REORDERING_HOOK };

// Variable group tree. A group holds `size` consecutive levels from level
// `low`, whose top variable is `index`; reordering moves a group as one
// block and keeps it inside its parent. The children of a group of type
// MTR_FIXED keep their relative order (their insides may still change).
constexpr unsigned int MTR_DEFAULT = 0;
constexpr unsigned int MTR_FIXED = 4;
// Size of the root that Cudd_MakeTreeNode creates: every level, also of
// variables created later.
constexpr unsigned int MTR_WHOLE = 0x7FFFFFFFu;

struct MtrNode {
    unsigned int flags = MTR_DEFAULT;
    unsigned int low = 0;
    unsigned int size = 0;
    unsigned int index = 0;
    MtrNode* parent = nullptr;
    std::vector<std::unique_ptr<MtrNode>> children;  // by level
    // Roots only: groups that were accepted but fit nowhere in the tree
    // (empty, or overlapping a group without nesting); reordering ignores
    // them.
    std::vector<std::unique_ptr<MtrNode>> unplaced;
};

struct DdManager {
    // A result of the computed table that is being computed again, followed
    // until its entry is stored again to count the lookups that this takes:
    // the hash of its key (0 for none) and the lookups counted when it began.
    // Only the outermost one is followed, as those inside are part of it.
    struct Recomputation {
        std::uint64_t hash = 0;
        double start = 0;
    };
    static constexpr unsigned int JUDGED_WINDOWS = 4;

    DdNode* one = nullptr;
    DdNode* zero = nullptr;

    // Variables: perm[index] is the level, invperm[level] the index.
    int size = 0;
    std::vector<int> perm;
    std::vector<int> invperm;
    std::vector<DdNode*> vars;           // projection functions, by index
    std::vector<DdSubtable> subtables;   // by level
    unsigned int initSlots = CUDD_UNIQUE_SLOTS;
    std::size_t keys = 0;                // internal nodes in the unique table

    // Constants, hashed on their value.
    DdSubtable constants;

    // Computed table: lossy, direct mapped. It grows where a sample of its
    // lookups shows that a larger table would save much work, never beyond
    // cacheHardSlots nor far beyond the memory that the nodes take (see
    // growCacheIfItPays); it never shrinks.
    std::vector<DdCacheEntry> cache;
    unsigned int cacheShift = 0;
    std::size_t cacheInitSlots = 0;
    std::size_t cacheHardSlots = 0;
    std::size_t cacheDefaultHardSlots = 0;  // restored by Cudd_SetMaxCacheHard(dd, 0)
    double cacheLookups = 0;
    double cacheHits = 0;
    // The sample that decides on growing (see growCacheIfItPays): the
    // entries of the sampled slots in a table as large as the table may grow
    // to (empty while it cannot grow); the sampled lookups and the lookups
    // of the present window, and the lookups in it that computing again
    // results that only the larger table held took; the same of the last
    // windows.
    std::vector<DdCacheEntry> cacheShadow;
    unsigned int cacheShadowBits = 0;  // log2 of how much larger
    std::uint64_t sampledLookups = 0;
    double windowStart = 0;
    double windowRecomputed = 0;
    Recomputation shadowRecomputation;
    double judgedLookups[JUDGED_WINDOWS] = {};
    double judgedRecomputed[JUDGED_WINDOWS] = {};
    unsigned int judgedWindows = 0;
    // Lookups that met an entry whose result a collection had freed.
    double cacheLostHits = 0;
    double cacheLostHitsAtCollection = 0;
    // The lookups that computing again results whose entries had lost them
    // took since the retired nodes were last judged (see judgeRetired).
    double lostRecomputed = 0;
    double retiredJudgedAt = 0;
    Recomputation lostRecomputation;

    // Node storage: blocks that never move, with a free list.
    // Blocks of the same size; some share a chunk of memory that its first
    // block frees (bytes is 0 for the others).
    struct FreeBlock {
        std::size_t bytes;
        void operator()(DdNode* block) const;
    };
    std::vector<std::unique_ptr<DdNode[], FreeBlock>> nodeBlocks;
    DdNode* chunkRest = nullptr;  // blocks of the last chunk not yet in use
    std::size_t chunkBlocks = 0;
    DdNode* freeList = nullptr;
    DdNode* retired = nullptr;  // freed nodes not yet reused, see retireNode
    DdNode* retiredTail = nullptr;  // the last of them, to hand them all over at once
    std::size_t retiredNodes = 0;
    // Retired nodes kept before they are reused when that is more than the
    // share of the computed table (see judgeRetired).
    std::size_t retiredAllowance = 0;

    // Garbage collection.
    std::size_t gcThreshold = 0;
    bool keepGarbage = false;   // up to the computed table's size, see deadAllowed
    int garbageCollections = 0;
    std::size_t peakKeys = 0;
    std::size_t peakLive = 0;
    bool gcEveryOperation = false;
    unsigned int gcEveryNthNode = 0;
    unsigned int gcCountdown = 0;

    unsigned long maxMemory = 0;
    std::size_t dead = 0;       // internal nodes released but not yet freed
    // Nodes that died since the last collection (some revived since), or
    // deadNodesLost when memory for the list ran out.
    std::vector<DdNode*> deadNodes;
    bool deadNodesLost = false;
    std::size_t freeNodes = 0;  // length of the free list

    // Reordering.
    int reordered = 0;
    bool autoDyn = false;
    Cudd_ReorderingType autoMethod = CUDD_REORDER_SIFT;
    std::size_t nextDyn = 4096;  // node count that starts an automatic reordering
    std::size_t dynCheckAt = 0;  // live nodes and constants before the count is taken again
    unsigned int reorderings = 0;
    double swapSteps = 0;  // swaps of adjacent levels by all reorderings
    bool reordering = false;
    std::vector<DD_HFP> preReorderingHooks;
    std::vector<DD_HFP> postReorderingHooks;
    std::unique_ptr<MtrNode> tree;

    FILE* err = stderr;
    Cudd_ErrorType errorCode = CUDD_NO_ERROR;

    // Kept by the object interface: live handles, the error handler, and
    // whether the owning Cudd object is gone.
    long handles = 0;
    bool orphaned = false;
    void (*handler)(std::string) = nullptr;
};

#define DD_ONE(dd) ((dd)->one)
#define DD_ZERO(dd) ((dd)->zero)

inline DdNode* Cudd_Regular(DdNode* node) {
    return reinterpret_cast<DdNode*>(reinterpret_cast<std::uintptr_t>(node) & ~std::uintptr_t(1));
}
inline const DdNode* Cudd_Regular(const DdNode* node) {
    return reinterpret_cast<const DdNode*>(reinterpret_cast<std::uintptr_t>(node) & ~std::uintptr_t(1));
}
inline DdNode* Cudd_Complement(DdNode* node) {
    return reinterpret_cast<DdNode*>(reinterpret_cast<std::uintptr_t>(node) | std::uintptr_t(1));
}
inline DdNode* Cudd_Not(DdNode* node) {
    return reinterpret_cast<DdNode*>(reinterpret_cast<std::uintptr_t>(node) ^ std::uintptr_t(1));
}
inline DdNode* Cudd_NotCond(DdNode* node, bool c) {
    return reinterpret_cast<DdNode*>(reinterpret_cast<std::uintptr_t>(node) ^ std::uintptr_t(c));
}
inline bool Cudd_IsComplement(const DdNode* node) {
    return (reinterpret_cast<std::uintptr_t>(node) & std::uintptr_t(1)) != 0;
}

// The cudd... accessors expect a regular node, the Cudd_... ones accept a
// complemented one and read its regular node (children are returned as
// stored, without propagating the complement).
inline bool cuddIsConstant(const DdNode* node) { return node->index == CUDD_CONST_INDEX; }
inline DdNode* cuddT(DdNode* node) { return node->payload.kids.T; }
inline DdNode* cuddE(DdNode* node) { return node->payload.kids.E; }
inline CUDD_VALUE_TYPE cuddV(const DdNode* node) { return node->payload.value; }
// Level of a variable index; CUDD_CONST_LEVEL for the index of constants.
inline int cuddI(const DdManager* dd, DdHalfWord index) {
    return index == CUDD_CONST_INDEX ? CUDD_CONST_LEVEL : dd->perm[index];
}

inline bool Cudd_IsConstant(const DdNode* node) { return cuddIsConstant(Cudd_Regular(node)); }
inline DdNode* Cudd_T(DdNode* node) { return cuddT(Cudd_Regular(node)); }
inline DdNode* Cudd_E(DdNode* node) { return cuddE(Cudd_Regular(node)); }
inline CUDD_VALUE_TYPE Cudd_V(const DdNode* node) { return cuddV(Cudd_Regular(node)); }
inline unsigned int Cudd_NodeReadIndex(const DdNode* node) { return Cudd_Regular(node)->index; }

inline void cuddRef(DdNode* node) {
    DdNode* r = Cudd_Regular(node);
    if (r->ref != DD_MAXREF) ++r->ref;
}
inline void cuddDeref(DdNode* node) {
    DdNode* r = Cudd_Regular(node);
    if (r->ref != DD_MAXREF) --r->ref;
}

// Manager.
DdManager* Cudd_Init(unsigned int numVars, unsigned int numVarsZ, unsigned int numSlots,
                     unsigned int cacheSize, unsigned long maxMemory);
void Cudd_Quit(DdManager* dd);

// References.
void Cudd_Ref(DdNode* node);
// Drops one reference; a node left without references is dead: it
// releases its children at once and is freed by the next garbage
// collection.
void Cudd_RecursiveDeref(DdManager* dd, DdNode* node);
void Cudd_Deref(DdNode* node);
// Number of nodes, other than the projection functions and the two shared
// constants, that still carry references (0 when every handle is gone).
int Cudd_CheckZeroRef(DdManager* dd);

// Variables and constants.
int Cudd_ReadSize(DdManager* dd);
// Level of a variable index (CUDD_CONST_LEVEL for the index of constants,
// -1 for an index that does not exist) and the index on a level.
int Cudd_ReadPerm(DdManager* dd, int index);
int Cudd_ReadInvPerm(DdManager* dd, int level);
DdNode* Cudd_ReadOne(DdManager* dd);
DdNode* Cudd_ReadZero(DdManager* dd);
DdNode* Cudd_ReadLogicZero(DdManager* dd);
DdNode* Cudd_bddIthVar(DdManager* dd, int index);
DdNode* Cudd_bddNewVar(DdManager* dd);
DdNode* Cudd_addIthVar(DdManager* dd, int index);
DdNode* Cudd_addNewVar(DdManager* dd);
DdNode* Cudd_addConst(DdManager* dd, CUDD_VALUE_TYPE value);
// A new variable (index Cudd_ReadSize) on the given level; the variables
// from that level down move one level down. A level at or beyond the number
// of variables appends the variable at the bottom.
DdNode* Cudd_bddNewVarAtLevel(DdManager* dd, int level);
DdNode* Cudd_addNewVarAtLevel(DdManager* dd, int level);

// Variable order. Cudd_ShuffleHeap puts variable permutation[i] on level i
// (1 on success, 0 for an argument that is no permutation or when memory
// runs out); it runs no hooks, and the groups of the tree keep their
// levels. Cudd_ReduceHeap reorders with the given method unless fewer than
// minsize nodes are counted (Cudd_ReadNodeCount; 1 on success; 0 also when
// a hook cancelled it). Automatic reordering runs when node creation finds
// the node count at the next-reordering threshold, which then becomes twice
// the count left (at least 4096).
int Cudd_ShuffleHeap(DdManager* dd, int* permutation);
int Cudd_ReduceHeap(DdManager* dd, Cudd_ReorderingType heuristic, int minsize);
void Cudd_AutodynEnable(DdManager* dd, Cudd_ReorderingType method);
void Cudd_AutodynDisable(DdManager* dd);
// 1 when automatic reordering is on; the method goes to *method.
int Cudd_ReorderingStatus(DdManager* dd, Cudd_ReorderingType* method);
unsigned int Cudd_ReadReorderings(DdManager* dd);
// Swaps of adjacent levels made by reorderings and shuffles so far. The
// levels of variables that share no diagram with those they pass change
// places without swaps.
double Cudd_ReadSwapSteps(DdManager* dd);
unsigned int Cudd_ReadNextReordering(DdManager* dd);
void Cudd_SetNextReordering(DdManager* dd, unsigned int next);

// Hooks: 1 when added, 2 when the function was there already (nothing
// changes); removal gives 1, or 0 when the function was not there.
int Cudd_AddHook(DdManager* dd, DD_HFP f, Cudd_HookType where);
int Cudd_RemoveHook(DdManager* dd, DD_HFP f, Cudd_HookType where);
int Cudd_IsInHook(DdManager* dd, DD_HFP f, Cudd_HookType where);

// Group tree of the manager. Cudd_MakeTreeNode adds the group of `size`
// levels starting at the level of variable `low` (an index not yet created
// stands for its own level), creating a root over every level when the
// manager has no tree. A group of size 0, or one that overlaps a group
// without nesting, is kept but ignored. Cudd_SetTree hands a tree built
// with Mtr_InitGroupTree and Mtr_MakeGroup (levels) to the manager, which
// frees the tree it had.
MtrNode* Cudd_MakeTreeNode(DdManager* dd, unsigned int low, unsigned int size, unsigned int type);
void Cudd_SetTree(DdManager* dd, MtrNode* tree);
void Cudd_FreeTree(DdManager* dd);
MtrNode* Cudd_ReadTree(DdManager* dd);
MtrNode* Mtr_InitGroupTree(int lower, int size);
MtrNode* Mtr_MakeGroup(MtrNode* root, unsigned int low, unsigned int size, unsigned int flags);
void Mtr_FreeTree(MtrNode* node);

// Errors and statistics.
Cudd_ErrorType Cudd_ReadErrorCode(DdManager* dd);
void Cudd_ClearErrorCode(DdManager* dd);
FILE* Cudd_ReadStderr(DdManager* dd);
void Cudd_SetStderr(DdManager* dd, FILE* fp);
double Cudd_ReadCacheLookUps(DdManager* dd);
double Cudd_ReadCacheHits(DdManager* dd);
unsigned int Cudd_ReadCacheSlots(DdManager* dd);
// The most slots the computed table may grow to; 0 restores the default
// (from the maxMemory of Cudd_Init, or 2^22 slots). The table keeps its
// slots when the limit is set below them, and never has fewer than it was
// made with.
void Cudd_SetMaxCacheHard(DdManager* dd, unsigned int mc);
unsigned int Cudd_ReadMaxCacheHard(DdManager* dd);
long Cudd_ReadPeakNodeCount(DdManager* dd);
// Largest number of live internal nodes seen by a garbage collection or by
// Cudd_ReadNodeCount.
int Cudd_ReadPeakLiveNodeCount(DdManager* dd);
int Cudd_ReadGarbageCollections(DdManager* dd);
// Internal nodes currently stored, live or awaiting collection.
long Cudd_ReadKeys(DdManager* dd);
// Nodes of the application's diagrams: the internal nodes that a handle
// or a live node references, without the projection functions that only
// the manager holds, and the constants other than one and zero that
// something references. Exact; walks the variables and the constants.
long Cudd_ReadNodeCount(DdManager* dd);
// CPU time of the process in milliseconds.
long util_cpu_time();

// Garbage collection. cuddGarbageCollect frees every dead node (the
// computed table no longer returns one; clearCache 0 empties it); it
// returns the number of nodes freed. Only call it where every node still
// needed is referenced.
int cuddGarbageCollect(DdManager* dd, int clearCache);
// Test switch: collect at the start of every entry point and/or at every
// n-th node creation (0: never).
void Cudd_SetGcStress(DdManager* dd, int everyOperation, unsigned int everyNthNode);

// Unique table: the node (index, T, E), found or created. T must be
// regular (complement normalisation is the caller's); T == E returns T.
// Returns NULL when memory runs out.
DdNode* cuddUniqueInter(DdManager* dd, int index, DdNode* T, DdNode* E);
DdNode* cuddUniqueConst(DdManager* dd, CUDD_VALUE_TYPE value);

// Computed table keyed by (operation, f, g).
DdNode* cuddCacheLookup2(DdManager* dd, DD_CTFP op, DdNode* f, DdNode* g);
void cuddCacheInsert2(DdManager* dd, DD_CTFP op, DdNode* f, DdNode* g, DdNode* data);
DdNode* cuddCacheLookup1(DdManager* dd, DD_CTFP1 op, DdNode* f);
void cuddCacheInsert1(DdManager* dd, DD_CTFP1 op, DdNode* f, DdNode* data);

// 1 when cube is a conjunction of positive literals (the constant one
// included), in BDD form (else-children the logical zero) or in ADD form
// (else-children the arithmetic zero); 0 otherwise.
int cuddCheckPositiveCube(DdManager* dd, DdNode* cube);

// BDD operations.
DdNode* Cudd_bddAnd(DdManager* dd, DdNode* f, DdNode* g);
DdNode* Cudd_bddOr(DdManager* dd, DdNode* f, DdNode* g);
DdNode* Cudd_bddXor(DdManager* dd, DdNode* f, DdNode* g);
DdNode* Cudd_bddXnor(DdManager* dd, DdNode* f, DdNode* g);
DdNode* Cudd_bddIte(DdManager* dd, DdNode* f, DdNode* g, DdNode* h);
int Cudd_bddLeq(DdManager* dd, DdNode* f, DdNode* g);
DdNode* Cudd_bddExistAbstract(DdManager* dd, DdNode* f, DdNode* cube);
DdNode* Cudd_bddUnivAbstract(DdManager* dd, DdNode* f, DdNode* cube);
DdNode* Cudd_bddAndAbstract(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube);
// Cofactor of f (BDD or ADD) by a cube g of positive and negative literals
// (BDD or 0/1 ADD form); g must not be zero.
DdNode* Cudd_Cofactor(DdManager* dd, DdNode* f, DdNode* g);
// permut[i] is the index of the variable that replaces variable i; one
// entry per variable of the manager.
DdNode* Cudd_bddPermute(DdManager* dd, DdNode* f, int* permut);
DdNode* Cudd_bddSwapVariables(DdManager* dd, DdNode* f, DdNode** x, DdNode** y, int n);
DdNode* Cudd_BddToAdd(DdManager* dd, DdNode* f);

// ADD operations.
DdNode* Cudd_addApply(DdManager* dd, DD_AOP op, DdNode* f, DdNode* g);
DdNode* Cudd_addPlus(DdManager* dd, DdNode** f, DdNode** g);
DdNode* Cudd_addTimes(DdManager* dd, DdNode** f, DdNode** g);
DdNode* Cudd_addMinus(DdManager* dd, DdNode** f, DdNode** g);
DdNode* Cudd_addMaximum(DdManager* dd, DdNode** f, DdNode** g);
DdNode* Cudd_addMinimum(DdManager* dd, DdNode** f, DdNode** g);
DdNode* Cudd_addCmpl(DdManager* dd, DdNode* f);
DdNode* Cudd_addIte(DdManager* dd, DdNode* f, DdNode* g, DdNode* h);
DdNode* Cudd_addBddPattern(DdManager* dd, DdNode* f);
DdNode* Cudd_addBddThreshold(DdManager* dd, DdNode* f, CUDD_VALUE_TYPE value);
DdNode* Cudd_addBddStrictThreshold(DdManager* dd, DdNode* f, CUDD_VALUE_TYPE value);
// Sum over the variables of a positive cube (ADD form).
DdNode* Cudd_addExistAbstract(DdManager* dd, DdNode* f, DdNode* cube);
DdNode* Cudd_addPermute(DdManager* dd, DdNode* f, int* permut);
DdNode* Cudd_addSwapVariables(DdManager* dd, DdNode* f, DdNode** x, DdNode** y, int n);
// Maximum over the variables of a positive cube.
DdNode* Cudd_addMaxAbstract(DdManager* dd, DdNode* f, DdNode* cube);
// The sum and the maximum over the variables of a positive cube of f * g.
DdNode* Cudd_addTimesExistAbstract(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube);
DdNode* Cudd_addTimesMaxAbstract(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube);

// Recursive steps, for operations built on the raw layer.
DdNode* cuddBddAndRecur(DdManager* dd, DdNode* f, DdNode* g);
DdNode* cuddBddXorRecur(DdManager* dd, DdNode* f, DdNode* g);
DdNode* cuddBddIteRecur(DdManager* dd, DdNode* f, DdNode* g, DdNode* h);
DdNode* cuddBddExistAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube);
DdNode* cuddBddAndAbstractRecur(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube);
DdNode* cuddCofactorRecur(DdManager* dd, DdNode* f, DdNode* g);
DdNode* cuddBddToAddRecur(DdManager* dd, DdNode* f);
DdNode* cuddAddApplyRecur(DdManager* dd, DD_AOP op, DdNode* f, DdNode* g);
DdNode* cuddAddIteRecur(DdManager* dd, DdNode* f, DdNode* g, DdNode* h);
DdNode* cuddAddCmplRecur(DdManager* dd, DdNode* f);
DdNode* cuddAddExistAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube);
DdNode* cuddAddMaxAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube);

// Counting.
// Nodes of the diagram, constants included.
int Cudd_DagSize(DdNode* node);
// Assignments of nvars variables on which f is true (BDD) or non-zero
// (ADD); a double, infinite from 1024 variables on.
double Cudd_CountMinterm(DdManager* dd, DdNode* f, int nvars);

#endif
