// ADD operations against value tables, with garbage collected at different
// rates.

#include "DdTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

using namespace ddtest;

namespace {

// Each test draws value tables over all 1024 assignments, builds diagrams from them with addOf,
// applies an operation and reads the result back through valuesOf or tableOf, to compare it with
// the same operation done on the tables entry by entry. Comparing tables checks the function;
// comparing two ADD handles also checks that equal functions share one node. The fixture, built
// afresh for each test, supplies the manager, the variables and the random generator.
class AddTest : public DdTest {};

TEST_P(AddTest, ArithmeticMatchesValueTables) {
    for (int round = 0; round < 12; ++round) {
        const Values vf = randomValues(), vg = randomValues();
        const ADD f = addOf(vf), g = addOf(vg);
        EXPECT_EQ(valuesOf(f), vf);
        // The drawn values are small multiples of one half, so sums and products are exact and can
        // be compared with ==. The table of products can hold -0.0, from -1 times 0, which still
        // compares equal to 0.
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
        // -1, 0, 0.5 and 1 are among the drawn values, so the two thresholds are tried where they
        // differ: an entry of 0.5 passes >= 0.5 but not > 0.5. 2.5 lies between the drawn values 2
        // and 3.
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
    // The cube holds variables 1 and 2, so both leaves are multiplied by four: 1.5 becomes 6 and
    // -4 becomes -16.
    EXPECT_EQ(f.ExistAbstract(addCubeOf(0x6)), ax[0].Ite(mgr->constant(6), mgr->constant(-16)));
    EXPECT_EQ(mgr->constant(3).ExistAbstract(addCubeOf(0x7)), mgr->constant(24));
    EXPECT_EQ(f.ExistAbstract(mgr->addOne()), f);
}

// The fused forms give the very nodes of abstracting the product: values
// that round make a different order of summation visible.
TEST_P(AddTest, AbstractionsOfAProductEqualThoseOfTheProductMadeFirst) {
    // No choice is negative, so the infinity from 1e300 * 1e300 cannot meet one of the opposite
    // sign in a sum and give NaN, which the manager refuses.
    static const double choices[] = {0, 0, 0.1, 0.7, 1.0 / 3, 1e-3, 2.5, 1e300};
    const auto roundingValues = [&] {
        const unsigned support = rng() & (kSize - 1);
        Values base(kSize);
        for (unsigned a = 0; a < kSize; ++a) base[a] = choices[rng() % 8];
        return tabulate<Values>([&](unsigned a) { return base[a & support]; });
    };
    for (int round = 0; round < 40; ++round) {
        const Values vf = roundingValues(), vg = roundingValues();
        const ADD f = addOf(vf), g = addOf(vg);
        const ADD cube = addCubeOf(rng() & (kSize - 1));
        const ADD product = f * g;
        EXPECT_EQ(f.TimesExistAbstract(g, cube), product.ExistAbstract(cube));
        EXPECT_EQ(g.TimesExistAbstract(f, cube), product.ExistAbstract(cube));
        EXPECT_EQ(f.TimesMaxAbstract(g, cube), product.MaxAbstract(cube));
    }
    // Constants, a cube variable neither depends on, and the empty cube.
    const ADD f = ax[1].Ite(mgr->constant(0.1), mgr->constant(0.3));
    const ADD three = mgr->constant(3);
    EXPECT_EQ(f.TimesExistAbstract(three, addCubeOf(0x7)), (f * three).ExistAbstract(addCubeOf(0x7)));
    // 3 * 3 = 9, doubled once for each of the variables 0 and 2.
    EXPECT_EQ(three.TimesExistAbstract(three, addCubeOf(0x5)), mgr->constant(36));
    EXPECT_EQ(f.TimesMaxAbstract(three, addCubeOf(0x5)), (f * three).MaxAbstract(addCubeOf(0x5)));
    EXPECT_EQ(f.TimesExistAbstract(f, mgr->addOne()), f * f);
    EXPECT_EQ(f.TimesExistAbstract(mgr->addZero(), addCubeOf(0x3)), mgr->addZero());
    // The cube below has a negative literal and is refused; what the manager prints about it goes
    // to a temporary file instead of the test's output.
    FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    mgr->SetStderr(err);
    EXPECT_THROW(f.TimesExistAbstract(f, (x[0] & !x[1]).Add()), std::runtime_error);
    // The manager outlives the file, as TearDown still uses it, so its stream is put back before
    // the file is closed.
    mgr->SetStderr(stderr);
    std::fclose(err);
}

TEST_P(AddTest, CofactorPermuteAndSwap) {
    for (int round = 0; round < 8; ++round) {
        const Values vf = randomValues();
        const ADD f = addOf(vf);
        const unsigned mask = rng() & (kSize - 1), signs = rng() & (kSize - 1);
        // Variables in mask are fixed to their bit in signs and the others keep theirs: with mask
        // 0110, signs 0100 and a = 1011, the entry read is 1101.
        EXPECT_EQ(valuesOf(f.Cofactor(literalCube(mask, signs).Add())),
                  tabulate<Values>([&](unsigned a) { return vf[(a & ~mask) | (signs & mask)]; }));

        std::vector<int> p = randomPermutation();
        EXPECT_EQ(valuesOf(f.Permute(p.data())), tabulate<Values>([&](unsigned a) { return vf[permuted(a, p)]; }));
        // The entries of a permutation are distinct, so the two pairs are disjoint and swapping
        // twice gives f back.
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
    // -0.0 == 0.0 holds, so only the sign bit shows that the stored value is the positive zero.
    EXPECT_FALSE(std::signbit(Cudd_V(mgr->constant(-0.0).getNode())));
    EXPECT_NE(mgr->constant(1e-300), mgr->addZero());
    EXPECT_THROW(mgr->constant(std::nan("")), std::runtime_error);
    // Infinity plus minus infinity would be NaN: refused as well.
    const ADD inf = mgr->constant(std::numeric_limits<double>::infinity());
    const ADD minusInf = mgr->constant(-std::numeric_limits<double>::infinity());
    EXPECT_THROW(ax[0].Ite(inf, mgr->addZero()) + ax[1].Ite(minusInf, mgr->addZero()), std::runtime_error);
    // Here each infinity meets only a zero: variable 0 true gives infinity + 0, false gives 0 +
    // minus infinity, so the sum is allowed.
    EXPECT_EQ(valuesOf(ax[0].Ite(inf, mgr->addZero()) + ax[0].Ite(mgr->addZero(), minusInf)),
              tabulate<Values>([&](unsigned a) { return a & 1 ? cuddV(inf.getNode()) : cuddV(minusInf.getNode()); }));
    EXPECT_EQ(mgr->constant(-std::numeric_limits<double>::infinity()).Maximum(mgr->constant(-7)), mgr->constant(-7));
}

// The generator has a fixed seed, so a test draws the same tables in all three modes, and a
// failure in one mode alone points at collection.
INSTANTIATE_TEST_SUITE_P(Gc, AddTest, testing::Values(GcMode::Normal, GcMode::EveryOperation, GcMode::EveryFewNodes),
                         gcModeName);

}  // namespace
