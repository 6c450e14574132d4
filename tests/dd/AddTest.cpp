// ADD operations against value tables, with garbage collected at different
// rates.

#include "DdTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace ddtest;

namespace {

class AddTest : public DdTest {};

TEST_P(AddTest, ArithmeticMatchesValueTables) {
    for (int round = 0; round < 12; ++round) {
        const Values vf = randomValues(), vg = randomValues();
        const ADD f = addOf(vf), g = addOf(vg);
        EXPECT_EQ(valuesOf(f), vf);
        EXPECT_EQ(valuesOf(f + g), tabulate<Values>([&](unsigned a) { return vf[a] + vg[a]; }));
        EXPECT_EQ(valuesOf(f.Plus(g)), valuesOf(f + g));
        EXPECT_EQ(valuesOf(f * g), tabulate<Values>([&](unsigned a) { return vf[a] * vg[a]; }));
        EXPECT_EQ(valuesOf(f.Times(g)), valuesOf(f * g));
        EXPECT_EQ(valuesOf(f - g), tabulate<Values>([&](unsigned a) { return vf[a] - vg[a]; }));
        EXPECT_EQ(valuesOf(f.Maximum(g)), tabulate<Values>([&](unsigned a) { return std::max(vf[a], vg[a]); }));
        EXPECT_EQ(valuesOf(f.Minimum(g)), tabulate<Values>([&](unsigned a) { return std::min(vf[a], vg[a]); }));
        EXPECT_EQ(f + g, g + f);
        EXPECT_EQ(f - f, mgr->addZero());
    }
}

TEST_P(AddTest, ComplementIteAndConversionsToBdds) {
    for (int round = 0; round < 12; ++round) {
        const Values vf = randomValues(), vg = randomValues();
        const Table tc = randomTable();
        const ADD f = addOf(vf), g = addOf(vg), c = bddOf(tc).Add();
        EXPECT_EQ(valuesOf(f.Cmpl()), tabulate<Values>([&](unsigned a) { return vf[a] == 0 ? 1.0 : 0.0; }));
        EXPECT_EQ(~f, f.Cmpl());
        EXPECT_EQ(valuesOf(c.Ite(f, g)), tabulate<Values>([&](unsigned a) { return tc[a] ? vf[a] : vg[a]; }));
        EXPECT_EQ(tableOf(f.BddPattern()), tabulate<Table>([&](unsigned a) { return vf[a] != 0; }));
        for (double v : {-1.0, 0.0, 0.5, 1.0, 2.5}) {
            EXPECT_EQ(tableOf(f.BddThreshold(v)), tabulate<Table>([&](unsigned a) { return vf[a] >= v; }));
            EXPECT_EQ(tableOf(f.BddStrictThreshold(v)), tabulate<Table>([&](unsigned a) { return vf[a] > v; }));
        }
    }
}

TEST_P(AddTest, ExistAbstractSumsOverTheCube) {
    for (int round = 0; round < 12; ++round) {
        const Values vf = randomValues();
        const unsigned mask = rng() & (kSize - 1);
        const ADD f = addOf(vf);
        EXPECT_EQ(valuesOf(f.ExistAbstract(addCubeOf(mask))),
                  tabulate<Values>([&](unsigned a) { return sumOver(vf, a, mask); }));
    }
    // A cube variable that f does not depend on doubles f.
    const ADD f = ax[0].Ite(mgr->constant(1.5), mgr->constant(-4));
    EXPECT_EQ(f.ExistAbstract(addCubeOf(0x6)), ax[0].Ite(mgr->constant(6), mgr->constant(-16)));
    EXPECT_EQ(mgr->constant(3).ExistAbstract(addCubeOf(0x7)), mgr->constant(24));
    EXPECT_EQ(f.ExistAbstract(mgr->addOne()), f);
}

TEST_P(AddTest, CofactorPermuteAndSwap) {
    for (int round = 0; round < 8; ++round) {
        const Values vf = randomValues();
        const ADD f = addOf(vf);
        const unsigned mask = rng() & (kSize - 1), signs = rng() & (kSize - 1);
        EXPECT_EQ(valuesOf(f.Cofactor(literalCube(mask, signs).Add())),
                  tabulate<Values>([&](unsigned a) { return vf[(a & ~mask) | (signs & mask)]; }));

        std::vector<int> p = randomPermutation();
        EXPECT_EQ(valuesOf(f.Permute(p.data())), tabulate<Values>([&](unsigned a) { return vf[permuted(a, p)]; }));
        const std::vector<int> xi{p[0], p[1]}, yi{p[2], p[3]};
        std::vector<ADD> xs{ax[xi[0]], ax[xi[1]]}, ys{ax[yi[0]], ax[yi[1]]};
        const ADD exchanged = f.SwapVariables(xs, ys);
        EXPECT_EQ(valuesOf(exchanged), tabulate<Values>([&](unsigned a) { return vf[swapped(a, xi, yi)]; }));
        EXPECT_EQ(exchanged.SwapVariables(xs, ys), f);
    }
}

TEST_P(AddTest, CountMintermCountsNonZeroAssignments) {
    for (int round = 0; round < 8; ++round) {
        const Values vf = randomValues();
        const ADD f = addOf(vf);
        long count = 0;
        for (unsigned a = 0; a < kSize; ++a) count += vf[a] != 0;
        EXPECT_EQ(f.CountMinterm(kVars), double(count));
        EXPECT_EQ(f.CountMintermExact(kVars + 1), mpz_class(count * 2));
    }
}

TEST_P(AddTest, ConstantsAreUniqueByValue) {
    EXPECT_EQ(mgr->constant(2.5), mgr->constant(2.5));
    EXPECT_EQ(mgr->constant(-0.0), mgr->addZero());
    EXPECT_EQ(mgr->constant(1.0), mgr->addOne());
    EXPECT_FALSE(std::signbit(Cudd_V(mgr->constant(-0.0).getNode())));
    EXPECT_NE(mgr->constant(1e-300), mgr->addZero());
    EXPECT_THROW(mgr->constant(std::nan("")), std::runtime_error);
    // Infinity plus minus infinity would be NaN: refused as well.
    const ADD inf = mgr->constant(std::numeric_limits<double>::infinity());
    const ADD minusInf = mgr->constant(-std::numeric_limits<double>::infinity());
    EXPECT_THROW(ax[0].Ite(inf, mgr->addZero()) + ax[1].Ite(minusInf, mgr->addZero()), std::runtime_error);
    EXPECT_EQ(valuesOf(ax[0].Ite(inf, mgr->addZero()) + ax[0].Ite(mgr->addZero(), minusInf)),
              tabulate<Values>([&](unsigned a) { return a & 1 ? cuddV(inf.getNode()) : cuddV(minusInf.getNode()); }));
    EXPECT_EQ(mgr->constant(-std::numeric_limits<double>::infinity()).Maximum(mgr->constant(-7)), mgr->constant(-7));
}

INSTANTIATE_TEST_SUITE_P(Gc, AddTest, testing::Values(GcMode::Normal, GcMode::EveryOperation, GcMode::EveryFewNodes),
                         gcModeName);

}  // namespace
