#ifndef DD_CUDD_H
#define DD_CUDD_H

// Object interface of the decision-diagram package: the manager Cudd and
// the reference-counted handles BDD and ADD (common bases DD and ABDD).
//
// A handle keeps its node referenced. A default-constructed handle is
// empty; copying shares the node; == compares node and manager. Failures
// (out of memory, invalid argument, operands of different managers) go to
// the manager's error handler, which throws std::runtime_error by default;
// should a handler return, std::runtime_error is thrown all the same.
// Handles may outlive their Cudd object: the manager's tables are released
// with the last of them.

#include "dd/DdRaw.h"

#include <gmpxx.h>

#include <string>
#include <vector>

class Cudd;
class BDD;
class ADD;

typedef void (*PFC)(std::string);

// Exact number of assignments of nvars variables on which f is true (BDD)
// or non-zero (ADD); truncated when f depends on more than nvars variables.
mpz_class Cudd_CountMintermExact(DdManager* dd, DdNode* f, int nvars);

class DD {
public:
    DdManager* manager() const { return mgr_; }
    DdNode* getNode() const { return node_; }
    DdNode* getRegularNode() const { return Cudd_Regular(node_); }
    // Nodes of the diagram, constants included.
    int nodeCount() const;
    // Variable index of the top node (CUDD_CONST_INDEX for a constant).
    unsigned int NodeReadIndex() const;

protected:
    DD() noexcept = default;
    DD(DdManager* manager, DdNode* node);
    DD(const DD& from);
    DD(DD&& from) noexcept;
    ~DD();
    DD& operator=(const DD& right);
    DD& operator=(DD&& right) noexcept;

    // The manager; throws std::logic_error for an empty handle.
    DdManager* checkedManager() const;
    DdManager* checkSameManager(const DD& other) const;
    void checkReturnValue(const DdNode* result) const;

    DdManager* mgr_ = nullptr;
    DdNode* node_ = nullptr;

private:
    void release() noexcept;
};

class ABDD : public DD {
public:
    ABDD() noexcept = default;
    ABDD(const ABDD&) = default;
    ABDD(ABDD&&) noexcept = default;
    ABDD& operator=(const ABDD&) = default;
    ABDD& operator=(ABDD&&) noexcept = default;
    ~ABDD() = default;

    // Same node of the same manager. Two non-empty handles of different
    // managers are reported as operands of different managers.
    bool operator==(const ABDD& other) const;
    bool operator!=(const ABDD& other) const { return !(*this == other); }
    // Assignments of nvars variables on which the diagram is true or
    // non-zero: a double (inexact above 2^53, infinite from 2^1024 on), or
    // exact.
    double CountMinterm(int nvars) const;
    mpz_class CountMintermExact(int nvars) const;

protected:
    ABDD(DdManager* manager, DdNode* node) : DD(manager, node) {}
};

class BDD : public ABDD {
    friend class ADD;
    friend class Cudd;

public:
    BDD() noexcept = default;
    // Wraps (and references) a node of the manager; a null node is reported
    // as the failure of the call that produced it.
    BDD(const Cudd& manager, DdNode* bddNode);

    bool IsZero() const;
    bool IsOne() const;

    BDD operator!() const;
    BDD operator~() const;
    BDD operator*(const BDD& other) const;
    BDD& operator*=(const BDD& other);
    BDD operator&(const BDD& other) const;
    BDD& operator&=(const BDD& other);
    BDD operator+(const BDD& other) const;
    BDD& operator+=(const BDD& other);
    BDD operator|(const BDD& other) const;
    BDD& operator|=(const BDD& other);
    BDD operator^(const BDD& other) const;
    BDD& operator^=(const BDD& other);
    // this and not other
    BDD operator-(const BDD& other) const;
    BDD& operator-=(const BDD& other);
    // Implication order: a <= b when a implies b.
    bool operator<=(const BDD& other) const;
    bool operator>=(const BDD& other) const;
    bool operator<(const BDD& other) const;
    bool operator>(const BDD& other) const;

    BDD Xor(const BDD& g) const;
    BDD Xnor(const BDD& g) const;
    BDD Ite(const BDD& g, const BDD& h) const;
    // cube: conjunction of positive literals.
    BDD ExistAbstract(const BDD& cube) const;
    BDD UnivAbstract(const BDD& cube) const;
    BDD AndAbstract(const BDD& g, const BDD& cube) const;
    // g: conjunction of literals of either sign.
    BDD Cofactor(const BDD& g) const;
    // permut[i]: index of the variable that replaces variable i, one entry
    // per variable of the manager.
    BDD Permute(int* permut) const;
    BDD SwapVariables(const std::vector<BDD>& x, const std::vector<BDD>& y) const;
    // 0/1 ADD of the function.
    ADD Add() const;

private:
    BDD(DdManager* manager, DdNode* node) : ABDD(manager, node) {}
    template <typename Op>
    BDD apply(const BDD& other, Op op) const;
};

class ADD : public ABDD {
    friend class BDD;
    friend class Cudd;

public:
    ADD() noexcept = default;
    ADD(const Cudd& manager, DdNode* addNode);

    bool IsZero() const;
    bool IsOne() const;

    ADD operator+(const ADD& other) const;
    ADD& operator+=(const ADD& other);
    ADD operator*(const ADD& other) const;
    ADD& operator*=(const ADD& other);
    ADD operator-(const ADD& other) const;
    ADD& operator-=(const ADD& other);
    // Cmpl: 0 becomes 1, every other value 0.
    ADD operator~() const;

    ADD Plus(const ADD& g) const;
    ADD Times(const ADD& g) const;
    ADD Minus(const ADD& g) const;
    ADD Maximum(const ADD& g) const;
    ADD Minimum(const ADD& g) const;
    ADD Cmpl() const;
    // this: 0/1 ADD condition.
    ADD Ite(const ADD& g, const ADD& h) const;
    // Non-zero, >= value, > value.
    BDD BddPattern() const;
    BDD BddThreshold(CUDD_VALUE_TYPE value) const;
    BDD BddStrictThreshold(CUDD_VALUE_TYPE value) const;
    // Sum over the variables of a positive cube (0/1 ADD).
    ADD ExistAbstract(const ADD& cube) const;
    // Maximum over the variables of a positive cube.
    ADD MaxAbstract(const ADD& cube) const;
    // (*this * g).ExistAbstract(cube) and (*this * g).MaxAbstract(cube), the
    // same nodes, without making the product.
    ADD TimesExistAbstract(const ADD& g, const ADD& cube) const;
    ADD TimesMaxAbstract(const ADD& g, const ADD& cube) const;
    ADD Cofactor(const ADD& g) const;
    ADD Permute(int* permut) const;
    ADD SwapVariables(const std::vector<ADD>& x, const std::vector<ADD>& y) const;

private:
    ADD(DdManager* manager, DdNode* node) : ABDD(manager, node) {}
    ADD apply(const ADD& other, DD_AOP op) const;
    ADD abstractProduct(const ADD& g, const ADD& cube, DdNode* (*op)(DdManager*, DdNode*, DdNode*, DdNode*)) const;
};

class Cudd {
public:
    // numVarsZ must be 0 (the package has no ZDDs); maxMemory 0 leaves the
    // cap of the computed table at its default.
    explicit Cudd(unsigned int numVars = 0, unsigned int numVarsZ = 0, unsigned int numSlots = CUDD_UNIQUE_SLOTS,
                  unsigned int cacheSize = CUDD_CACHE_SLOTS, unsigned long maxMemory = 0);
    ~Cudd();
    Cudd(const Cudd&) = delete;
    Cudd& operator=(const Cudd&) = delete;

    DdManager* getManager() const { return mgr_; }
    PFC setHandler(PFC newHandler) const;
    PFC getHandler() const;
    void checkReturnValue(const DdNode* result) const;
    void checkReturnValue(int result, int expected = 1) const;

    // bddVar(i) and addVar(i) create every missing variable up to index i
    // at the bottom of the order; the overloads without index add one.
    BDD bddVar() const;
    BDD bddVar(int index) const;
    BDD bddOne() const;
    BDD bddZero() const;
    ADD addVar() const;
    ADD addVar(int index) const;
    ADD addOne() const;
    ADD addZero() const;
    // The constant c; NaN has no constant and is reported as an invalid
    // argument (-0.0 is 0.0).
    ADD constant(CUDD_VALUE_TYPE c) const;
    // A new variable (index ReadSize()) on the level; the variables from
    // that level down move one level down. A level at or beyond ReadSize()
    // appends at the bottom.
    BDD bddNewVarAtLevel(int level) const;
    ADD addNewVarAtLevel(int level) const;

    int ReadSize() const;
    int ReadPerm(int index) const;
    int ReadInvPerm(int level) const;

    // Variable order: permutation[i] goes to level i; every diagram keeps
    // its function and its nodes (see Cudd_ShuffleHeap).
    void ShuffleHeap(int* permutation) const;
    // Reorders now (CUDD_REORDER_SIFT or CUDD_REORDER_GROUP_SIFT) unless
    // fewer than minsize nodes are live.
    void ReduceHeap(Cudd_ReorderingType heuristic = CUDD_REORDER_SIFT, int minsize = 0) const;
    // Automatic reordering when the live nodes grow past a threshold.
    void AutodynEnable(Cudd_ReorderingType method = CUDD_REORDER_SIFT) const;
    void AutodynDisable() const;
    bool ReorderingStatus(Cudd_ReorderingType* method) const;
    unsigned int ReadReorderings() const;
    unsigned int ReadNextReordering() const;
    void SetNextReordering(unsigned int next) const;
    // Hooks around reorderings; adding a hook that is there already is
    // ignored. The results are those of Cudd_AddHook and Cudd_RemoveHook.
    int AddHook(DD_HFP f, Cudd_HookType where) const;
    int RemoveHook(DD_HFP f, Cudd_HookType where) const;
    bool IsInHook(DD_HFP f, Cudd_HookType where) const;
    // Variable group tree (see Cudd_MakeTreeNode): type MTR_DEFAULT or
    // MTR_FIXED. SetTree takes ownership and frees the previous tree.
    MtrNode* MakeTreeNode(unsigned int low, unsigned int size, unsigned int type) const;
    void SetTree(MtrNode* tree) const;
    void FreeTree() const;
    MtrNode* ReadTree() const;

    FILE* ReadStderr() const;
    void SetStderr(FILE* fp) const;

    // Nodes of the application's diagrams (see Cudd_ReadNodeCount).
    long ReadNodeCount() const;
    double ReadCacheLookUps() const;
    double ReadCacheHits() const;
    // The most slots the computed table may grow to (see
    // Cudd_SetMaxCacheHard); 0 restores the default.
    void SetMaxCacheHard(unsigned int mc) const;
    unsigned int ReadMaxCacheHard() const;
    long ReadPeakNodeCount() const;
    int ReadPeakLiveNodeCount() const;
    int ReadGarbageCollections() const;
    // Frees every node that no handle or diagram references.
    int GarbageCollect() const;
    // Test switch: collect garbage at the start of every operation and/or
    // at every n-th node creation (0: never).
    void SetGcStress(bool everyOperation, unsigned int everyNthNode = 0) const;

private:
    DdManager* mgr_;
};

#endif
