// BDD operations against truth tables, with garbage collected at different
// rates.

#include "DdTestSupport.h"

using namespace ddtest;

namespace {

// Builds BDDs from random truth tables over ten variables, applies an operation and evaluates the
// result at all 1024 assignments against the same operation on the tables. Where two handles are
// compared instead, the check is for canonicity: equal functions must be one and the same node,
// however they were computed. The tables are random but repeatable, since each test starts with a
// new manager and a generator with a fixed seed.
class BddTest : public DdTest {};

TEST_P(BddTest, BooleanOperatorsMatchTruthTables) {
    for (int round = 0; round < 12; ++round) {
        const Table tf = randomTable(), tg = randomTable(), th = randomTable();
        const BDD f = bddOf(tf), g = bddOf(tg), h = bddOf(th);
        EXPECT_EQ(tableOf(f), tf);
        EXPECT_EQ(tableOf(!f), tabulate<Table>([&](unsigned a) { return !tf[a]; }));
        EXPECT_EQ(tableOf(f & g), tabulate<Table>([&](unsigned a) { return tf[a] && tg[a]; }));
        EXPECT_EQ(tableOf(f | g), tabulate<Table>([&](unsigned a) { return tf[a] || tg[a]; }));
        EXPECT_EQ(tableOf(f ^ g), tabulate<Table>([&](unsigned a) { return tf[a] != tg[a]; }));
        EXPECT_EQ(tableOf(f.Xnor(g)), tabulate<Table>([&](unsigned a) { return tf[a] == tg[a]; }));
        EXPECT_EQ(tableOf(f - g), tabulate<Table>([&](unsigned a) { return tf[a] && !tg[a]; }));
        EXPECT_EQ(tableOf(f.Ite(g, h)), tabulate<Table>([&](unsigned a) { return tf[a] ? tg[a] : th[a]; }));
        // Branches that are complements of each other turn Ite into exclusive or.
        EXPECT_EQ(tableOf(f.Ite(!g, g)), tabulate<Table>([&](unsigned a) { return tf[a] != tg[a]; }));
        bool implies = true;
        for (unsigned a = 0; a < kSize; ++a) implies = implies && (!tf[a] || tg[a]);
        EXPECT_EQ(f <= g, implies);
        // Random tables may never give an implication; f & g implies f whatever they hold.
        EXPECT_TRUE((f & g) <= f);
    }
}

TEST_P(BddTest, EqualFunctionsGiveIdenticalHandles) {
    for (int round = 0; round < 8; ++round) {
        const Table tf = randomTable(), tg = randomTable();
        const BDD f = bddOf(tf), g = bddOf(tg);
        EXPECT_EQ(bddOf(tf), f);
        EXPECT_EQ(~(~f | ~g), f & g);
        EXPECT_EQ((f ^ g) ^ g, f);
        EXPECT_EQ(f.Ite(g, mgr->bddZero()), f & g);
        // Both directions count: different tables must give different handles.
        EXPECT_EQ(f == g, tf == tg);
        EXPECT_EQ((f & g).getNode(), (g & f).getNode());
    }
    EXPECT_EQ(x[3] & !x[3], mgr->bddZero());
    EXPECT_EQ(x[3] | !x[3], mgr->bddOne());
}

TEST_P(BddTest, AbstractionsMatchTruthTables) {
    for (int round = 0; round < 12; ++round) {
        const Table tf = randomTable(), tg = randomTable();
        const unsigned mask = rng() & (kSize - 1);
        const BDD f = bddOf(tf), g = bddOf(tg), cube = cubeOf(mask);
        const Table conj = tabulate<Table>([&](unsigned a) { return tf[a] && tg[a]; });
        EXPECT_EQ(tableOf(f.ExistAbstract(cube)), tabulate<Table>([&](unsigned a) { return anyOver(tf, a, mask); }));
        // f holds for all values of the cube's variables unless its complement holds for some, so
        // the expected table negates anyOver on the negated table.
        EXPECT_EQ(tableOf(f.UnivAbstract(cube)), tabulate<Table>([&](unsigned a) {
                      return !anyOver(tabulate<Table>([&](unsigned b) { return !tf[b]; }), a, mask);
                  }));
        EXPECT_EQ(tableOf(f.AndAbstract(g, cube)), tabulate<Table>([&](unsigned a) { return anyOver(conj, a, mask); }));
        EXPECT_EQ(f.AndAbstract(g, cube), (f & g).ExistAbstract(cube));
    }
}

TEST_P(BddTest, CofactorByCubesOfBothSigns) {
    for (int round = 0; round < 12; ++round) {
        const Table tf = randomTable();
        // Bits of signs outside mask have no effect, as literalCube and the expected tables look
        // at signs only under mask.
        const unsigned mask = rng() & (kSize - 1), signs = rng() & (kSize - 1);
        const BDD cube = literalCube(mask, signs);
        const BDD f = bddOf(tf);
        EXPECT_EQ(tableOf(f.Cofactor(cube)),
                  tabulate<Table>([&](unsigned a) { return tf[(a & ~mask) | (signs & mask)]; }));
        EXPECT_EQ(tableOf((!f).Cofactor(cube)),
                  tabulate<Table>([&](unsigned a) { return !tf[(a & ~mask) | (signs & mask)]; }));
    }
    const BDD f = x[0] & !x[1];
    // Fixing variable 1 to false leaves x[0]; fixing it to true falsifies f.
    EXPECT_EQ(f.Cofactor(!x[1]), x[0]);
    EXPECT_EQ(f.Cofactor(x[1]), mgr->bddZero());
}

TEST_P(BddTest, PermuteAndSwapVariables) {
    for (int round = 0; round < 8; ++round) {
        const Table tf = randomTable();
        const BDD f = bddOf(tf);
        std::vector<int> p = randomPermutation();
        // Variable i of f is replaced by variable p[i], so the result at a is f where variable i
        // has the value of p[i] in a: if p[0] = 3, bit 3 of a becomes bit 0 of the entry read.
        EXPECT_EQ(tableOf(f.Permute(p.data())), tabulate<Table>([&](unsigned a) { return bool(tf[permuted(a, p)]); }));

        // Exchange of two disjoint vectors: variables p[0..3] with p[4..7].
        const std::vector<int> xi(p.begin(), p.begin() + 4), yi(p.begin() + 4, p.begin() + 8);
        // p[8] and p[9] are in neither vector and stay where they are.
        std::vector<BDD> xs, ys;
        for (int i = 0; i < 4; ++i) {
            xs.push_back(x[xi[i]]);
            ys.push_back(x[yi[i]]);
        }
        const BDD exchanged = f.SwapVariables(xs, ys);
        EXPECT_EQ(tableOf(exchanged), tabulate<Table>([&](unsigned a) { return bool(tf[swapped(a, xi, yi)]); }));
        // Disjoint pairs make the exchange its own inverse.
        EXPECT_EQ(exchanged.SwapVariables(xs, ys), f);
    }
}

// Pairs that share variables: each pair sets both its entries of the
// renaming in turn, a later pair overriding an earlier one, as a renaming
// built by hand that way does.
TEST_P(BddTest, SwapOfOverlappingPairsFollowsThePairsInOrder) {
    for (int round = 0; round < 8; ++round) {
        const BDD f = bddOf(randomTable());
        const std::vector<int> p = randomPermutation();
        // The first pair is overridden at both ends: p[0] goes to p[1] and then, by the last pair,
        // to p[4]; p[1] goes to p[0] and then, by the second pair, to p[2]. What is left exchanges
        // p[0] with p[4] and p[1] with p[2], and the pair of p[3] with itself changes nothing.
        const std::vector<std::pair<int, int>> pairs{{p[0], p[1]}, {p[1], p[2]}, {p[3], p[3]}, {p[4], p[0]}};
        std::vector<BDD> xs, ys;
        std::vector<int> renaming(std::size_t(mgr->ReadSize()));
        // Variables in no pair must map to themselves.
        for (std::size_t i = 0; i < renaming.size(); ++i) renaming[i] = int(i);
        for (const auto& pair : pairs) {
            xs.push_back(x[pair.first]);
            ys.push_back(x[pair.second]);
            renaming[std::size_t(pair.first)] = pair.second;
            renaming[std::size_t(pair.second)] = pair.first;
        }
        EXPECT_EQ(f.SwapVariables(xs, ys), f.Permute(renaming.data()));
    }
}

TEST_P(BddTest, CountsMatchTruthTables) {
    for (int round = 0; round < 8; ++round) {
        const Table tf = randomTable();
        const BDD f = bddOf(tf);
        long count = 0;
        for (unsigned a = 0; a < kSize; ++a) count += tf[a];
        EXPECT_EQ(f.CountMinterm(kVars), double(count));
        // Each of the three variables beyond kVars is free and doubles the count, hence the factor
        // 8.
        EXPECT_EQ(f.CountMinterm(kVars + 3), double(count * 8));
        EXPECT_EQ(f.CountMintermExact(kVars), mpz_class(count));
        EXPECT_EQ((!f).CountMintermExact(kVars + 3), mpz_class((long(kSize) - count) * 8));
    }
}

TEST_P(BddTest, AddOfBddIsItsZeroOneFunction) {
    for (int round = 0; round < 8; ++round) {
        const Table tf = randomTable();
        const BDD f = bddOf(tf);
        EXPECT_EQ(valuesOf(f.Add()), tabulate<Values>([&](unsigned a) { return tf[a] ? 1.0 : 0.0; }));
        EXPECT_EQ((!f).Add(), f.Add().Cmpl());
        // BddPattern maps non-zero values to true, so it undoes Add and must come back to the node
        // of f.
        EXPECT_EQ(f.Add().BddPattern(), f);
    }
}

INSTANTIATE_TEST_SUITE_P(Gc, BddTest, testing::Values(GcMode::Normal, GcMode::EveryOperation, GcMode::EveryFewNodes),
                         gcModeName);

}  // namespace
