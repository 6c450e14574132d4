// The raw layer as extensions use it (the maximum abstraction of ADDs is
// such an extension, with its own tests): node walks, the unique table, the
// positive-cube test, computed-table entries of freed nodes and the retry
// loop.

#include "DdTestSupport.h"

#include <cmath>
#include <vector>

using namespace ddtest;

namespace {

// Operation whose address tags the computed-table entries of the tests.
DdNode* testTag(DdManager*, DdNode*, DdNode*) { return nullptr; }

class RawLayerTest : public DdTest {};

// Walks the non-zero paths as an enumeration over the raw layer does: both
// zeros (arithmetic and logical) end a path.
double countPaths(DdManager* dd, DdNode* n, int level) {
    if (n == Cudd_ReadZero(dd) || n == Cudd_ReadLogicZero(dd)) return 0;
    if (Cudd_IsConstant(n)) return std::ldexp(1.0, kVars - level);
    const int l = Cudd_ReadPerm(dd, int(Cudd_NodeReadIndex(n)));
    const bool comp = Cudd_IsComplement(n);
    const double sub = countPaths(dd, Cudd_NotCond(Cudd_T(n), comp), l + 1) +
                       countPaths(dd, Cudd_NotCond(Cudd_E(n), comp), l + 1);
    return std::ldexp(sub, l - level);
}

TEST_P(RawLayerTest, WalksSeeRegularThenArcsAndBothZeros) {
    DdManager* dd = mgr->getManager();
    for (int round = 0; round < 8; ++round) {
        const BDD f = bddOf(randomTable());
        const ADD g = addOf(randomValues());
        EXPECT_EQ(countPaths(dd, f.getNode(), 0), f.CountMinterm(kVars));
        EXPECT_EQ(countPaths(dd, g.getNode(), 0), g.CountMinterm(kVars));
        std::vector<DdNode*> stack{f.getRegularNode(), g.getNode()};
        while (!stack.empty()) {
            DdNode* n = stack.back();
            stack.pop_back();
            if (cuddIsConstant(n)) continue;
            EXPECT_FALSE(Cudd_IsComplement(cuddT(n)));
            stack.push_back(cuddT(n));
            stack.push_back(Cudd_Regular(cuddE(n)));
        }
    }
    EXPECT_EQ(Cudd_V(mgr->constant(2.5).getNode()), 2.5);
    EXPECT_EQ(Cudd_ReadLogicZero(dd), Cudd_Not(Cudd_ReadOne(dd)));
    EXPECT_EQ(mgr->bddZero().getNode(), Cudd_ReadLogicZero(dd));
    EXPECT_EQ(mgr->addOne().getNode(), mgr->bddOne().getNode());
}

// Walks take the level of a node from its index alike for every node: the
// constants' index is a non-negative int whose level lies below every
// variable's, in any order.
TEST_P(RawLayerTest, ConstantsLieBelowEveryVariable) {
    DdManager* dd = mgr->getManager();
    std::vector<int> p = randomPermutation();
    mgr->ShuffleHeap(p.data());
    const ADD leaf = mgr->constant(2.5);
    for (DdNode* c : {Cudd_ReadOne(dd), Cudd_ReadLogicZero(dd), Cudd_ReadZero(dd), leaf.getNode()}) {
        EXPECT_TRUE(Cudd_IsConstant(c));
        EXPECT_TRUE(cuddIsConstant(Cudd_Regular(c)));
        const unsigned int index = Cudd_NodeReadIndex(c);
        EXPECT_EQ(index, CUDD_CONST_INDEX);
        EXPECT_GE(int(index), 0);
        EXPECT_GE(int(index), kVars);
        EXPECT_EQ(cuddI(dd, index), CUDD_CONST_LEVEL);
        EXPECT_EQ(Cudd_ReadPerm(dd, int(index)), CUDD_CONST_LEVEL);
        EXPECT_EQ(Cudd_ReadInvPerm(dd, CUDD_CONST_LEVEL), int(index));
        for (int i = 0; i < kVars; ++i) {
            EXPECT_LT(cuddI(dd, Cudd_NodeReadIndex(x[i].getNode())), cuddI(dd, index));
            EXPECT_EQ(cuddI(dd, DdHalfWord(i)), Cudd_ReadPerm(dd, i));
        }
    }
    EXPECT_EQ(mgr->bddOne().NodeReadIndex(), CUDD_CONST_INDEX);
    EXPECT_EQ(mgr->bddZero().NodeReadIndex(), CUDD_CONST_INDEX);
    EXPECT_EQ(leaf.NodeReadIndex(), CUDD_CONST_INDEX);
    EXPECT_EQ(Cudd_V(leaf.getNode()), 2.5);
    EXPECT_EQ(Cudd_V(Cudd_ReadLogicZero(dd)), 1.0);  // the value of the regular node
}

TEST_P(RawLayerTest, UniqueTableAndPositiveCubes) {
    DdManager* dd = mgr->getManager();
    DdNode* one = DD_ONE(dd);
    DdNode* zero = DD_ZERO(dd);
    DdNode* n = cuddUniqueInter(dd, 2, one, zero);
    EXPECT_EQ(n, ax[2].getNode());
    EXPECT_EQ(cuddUniqueInter(dd, 2, one, one), one);
    EXPECT_EQ(cuddUniqueConst(dd, 7.25), cuddUniqueConst(dd, 7.25));

    EXPECT_TRUE(cuddCheckPositiveCube(dd, (x[0] & x[2]).getNode()));
    EXPECT_TRUE(cuddCheckPositiveCube(dd, (x[0] & x[2]).Add().getNode()));
    EXPECT_TRUE(cuddCheckPositiveCube(dd, one));
    EXPECT_FALSE(cuddCheckPositiveCube(dd, (x[0] & !x[2]).getNode()));
    EXPECT_FALSE(cuddCheckPositiveCube(dd, (!x[0]).getNode()));
    EXPECT_FALSE(cuddCheckPositiveCube(dd, (x[0] | x[1]).getNode()));
    EXPECT_FALSE(cuddCheckPositiveCube(dd, zero));
    EXPECT_FALSE(cuddCheckPositiveCube(dd, mgr->constant(2).Times(ax[1]).getNode()));
}

TEST_P(RawLayerTest, CollectionDropsCacheEntriesOfFreedNodes) {
    DdManager* dd = mgr->getManager();
    DdNode* f = x[0].getNode();
    DdNode* g = x[1].getNode();
    // A released node stored as a result is freed by the next collection,
    // and its entry goes with it.
    DdNode* leaf = cuddUniqueConst(dd, 9.5);
    cuddRef(leaf);
    DdNode* garbage = cuddUniqueInter(dd, 5, DD_ONE(dd), leaf);
    cuddRef(garbage);
    Cudd_RecursiveDeref(dd, leaf);
    Cudd_RecursiveDeref(dd, garbage);
    cuddCacheInsert2(dd, testTag, f, g, garbage);
    // A hit revives the dead node; its user references it and lets it go.
    DdNode* hit = cuddCacheLookup2(dd, testTag, f, g);
    EXPECT_EQ(hit, garbage);
    cuddRef(hit);
    Cudd_RecursiveDeref(dd, hit);
    EXPECT_GT(mgr->GarbageCollect(), 0);
    EXPECT_EQ(cuddCacheLookup2(dd, testTag, f, g), nullptr);
    // Entries of live nodes stay.
    cuddCacheInsert2(dd, testTag, f, g, x[2].getNode());
    mgr->GarbageCollect();
    EXPECT_EQ(cuddCacheLookup2(dd, testTag, f, g), x[2].getNode());
}

// Operator that interrupts its operation once, as a reordering would.
int interruptCountdown = 0;
DdNode* interruptingPlus(DdManager* dd, DdNode** f, DdNode** g) {
    if (cuddIsConstant(*f) && cuddIsConstant(*g) && --interruptCountdown == 0) {
        dd->reordered = 1;
        return nullptr;
    }
    return Cudd_addPlus(dd, f, g);
}

TEST_P(RawLayerTest, InterruptedOperationsRestart) {
    DdManager* dd = mgr->getManager();
    int interrupted = 0;
    for (int round = 0; round < 6; ++round) {
        const Values vf = randomValues(), vg = randomValues();
        const ADD f = addOf(vf), g = addOf(vg);
        interruptCountdown = 2;
        const ADD sum(*mgr, Cudd_addApply(dd, interruptingPlus, f.getNode(), g.getNode()));
        interrupted += interruptCountdown <= 0;
        EXPECT_EQ(Cudd_ReadErrorCode(dd), CUDD_NO_ERROR);
        EXPECT_EQ(valuesOf(sum), tabulate<Values>([&](unsigned a) { return vf[a] + vg[a]; }));
    }
    EXPECT_GT(interrupted, 0);
}

INSTANTIATE_TEST_SUITE_P(Gc, RawLayerTest,
                         testing::Values(GcMode::Normal, GcMode::EveryOperation, GcMode::EveryFewNodes), gcModeName);

}  // namespace
