// The raw layer as extensions use it: an abstraction written on the unique
// table, the computed table, reference counts and the retry loop; node
// walks; the positive-cube test; computed-table entries of freed nodes.

#include "DdTestSupport.h"

#include <algorithm>
#include <cstdio>

using namespace ddtest;

namespace {

DdNode* minAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube);

// Minimum of f over the variables of a positive ADD cube.
DdNode* minAbstract(DdManager* dd, DdNode* f, DdNode* cube) {
    if (!cuddCheckPositiveCube(dd, cube)) {
        std::fprintf(dd->err, "Error: Can only abstract cubes");
        return nullptr;
    }
    DdNode* res;
    do {
        dd->reordered = 0;
        res = minAbstractRecur(dd, f, cube);
    } while (dd->reordered == 1);
    return res;
}

DdNode* minAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube) {
    if (cuddIsConstant(f) || cube == DD_ONE(dd)) return f;
    if (cuddI(dd, cube->index) < cuddI(dd, f->index)) return minAbstractRecur(dd, f, cuddT(cube));
    DdNode* res = cuddCacheLookup2(dd, minAbstract, f, cube);
    if (res != nullptr) return res;
    DdNode* rest = f->index == cube->index ? cuddT(cube) : cube;
    DdNode* r1 = minAbstractRecur(dd, cuddT(f), rest);
    if (r1 == nullptr) return nullptr;
    cuddRef(r1);
    DdNode* r2 = minAbstractRecur(dd, cuddE(f), rest);
    if (r2 == nullptr) {
        Cudd_RecursiveDeref(dd, r1);
        return nullptr;
    }
    cuddRef(r2);
    if (f->index == cube->index) {
        res = cuddAddApplyRecur(dd, Cudd_addMinimum, r1, r2);
        if (res == nullptr) {
            Cudd_RecursiveDeref(dd, r1);
            Cudd_RecursiveDeref(dd, r2);
            return nullptr;
        }
        cuddRef(res);
        Cudd_RecursiveDeref(dd, r1);
        Cudd_RecursiveDeref(dd, r2);
        cuddDeref(res);
    } else {
        res = r1 == r2 ? r1 : cuddUniqueInter(dd, int(f->index), r1, r2);
        if (res == nullptr) {
            Cudd_RecursiveDeref(dd, r1);
            Cudd_RecursiveDeref(dd, r2);
            return nullptr;
        }
        cuddDeref(r1);
        cuddDeref(r2);
    }
    cuddCacheInsert2(dd, minAbstract, f, cube, res);
    return res;
}

class RawLayerTest : public DdTest {};

TEST_P(RawLayerTest, AbstractionOnTheRawLayer) {
    DdManager* dd = mgr->getManager();
    for (int round = 0; round < 12; ++round) {
        const Values vf = randomValues();
        const unsigned mask = rng() & (kSize - 1);
        const ADD f = addOf(vf), cube = cubeOf(mask).Add();
        const ADD r(*mgr, minAbstract(dd, f.getNode(), cube.getNode()));
        EXPECT_EQ(valuesOf(r), tabulate<Values>([&](unsigned a) {
                      const unsigned base = a & ~mask;
                      double m = vf[base];
                      for (unsigned s = mask; s != 0; s = (s - 1) & mask) m = std::min(m, vf[base | s]);
                      return m;
                  }));
    }
    const ADD f = ax[0].Ite(mgr->constant(1), mgr->constant(3));
    EXPECT_EQ(ADD(*mgr, minAbstract(dd, f.getNode(), ax[0].getNode())), mgr->constant(1));
    FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    Cudd_SetStderr(dd, err);
    EXPECT_EQ(minAbstract(dd, f.getNode(), (!x[0]).Add().getNode()), nullptr);
    Cudd_SetStderr(dd, stderr);
    EXPECT_EQ(std::ftell(err), long(std::string("Error: Can only abstract cubes").size()));
    std::fclose(err);
}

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
    cuddCacheInsert2(dd, minAbstract, f, g, garbage);
    // A hit revives the dead node; its user references it and lets it go.
    DdNode* hit = cuddCacheLookup2(dd, minAbstract, f, g);
    EXPECT_EQ(hit, garbage);
    cuddRef(hit);
    Cudd_RecursiveDeref(dd, hit);
    EXPECT_GT(mgr->GarbageCollect(), 0);
    EXPECT_EQ(cuddCacheLookup2(dd, minAbstract, f, g), nullptr);
    // Entries of live nodes stay.
    cuddCacheInsert2(dd, minAbstract, f, g, x[2].getNode());
    mgr->GarbageCollect();
    EXPECT_EQ(cuddCacheLookup2(dd, minAbstract, f, g), x[2].getNode());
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
