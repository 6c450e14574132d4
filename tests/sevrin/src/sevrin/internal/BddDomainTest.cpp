// Number domains: block sizes, the interleaved bit layout, encoding and
// decoding, the relational helpers and the exchange of blocks.

#include "sevrin/internal/BddDomain.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>

using sevrin::big_int;
using sevrin::internal::BddDomain;
using sevrin::internal::BddDomainManager;

namespace {

// Each test gets a fresh fixture, and with it a decision diagram manager that starts without
// variables. Variable indices therefore count from 0 in the order the test creates its domains,
// and the literal indices in the layout tests depend on that order.
class BddDomainTest : public testing::Test {
protected:
    BddDomainTest() : mgr(std::make_unique<Cudd>(0, 0, 256, 262144, 0)), domains(mgr.get()) {}

    // Reads the layout level by level. A level is a position in the order and can change, while an
    // index names a variable for good.
    std::vector<int> indicesFromTheTop() const {
        std::vector<int> order;
        for (int l = 0; l < mgr->ReadSize(); ++l) order.push_back(mgr->ReadInvPerm(l));
        return order;
    }

    // The assignment (by variable index) of a number over the domain, with
    // the given value on every other variable.
    std::vector<int> assignmentOf(const BddDomain& d, unsigned long number, int others = 2) const {
        // The default 2 is the library's mark for a variable left open in a cube; tests pass 1
        // instead to show that variables outside the domain are ignored.
        std::vector<int> a(std::size_t(mgr->ReadSize()), others);
        // Element k of a domain carries bit k, least significant first, so 6 over three variables
        // sets elements 1 and 2 and clears element 0.
        for (std::size_t k = 0; k < d.size(); ++k) a[d[k].NodeReadIndex()] = int((number >> k) & 1);
        return a;
    }

    // Must stay declared before domains, which is constructed from this pointer and has to be
    // destroyed first.
    std::unique_ptr<Cudd> mgr;
    BddDomainManager domains;
};

TEST_F(BddDomainTest, BlockSizes) {
    // A block gets the fewest variables that can tell its values apart: 4 values need 2, 5 need 3.
    // With 0 or 1 value there is nothing to tell apart, so no variable is made.
    const struct {
        big_int values;
        std::size_t variables;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {big_int(1) << 20, 20},
                 {(big_int(1) << 20) + 1, 21}};
    for (const auto& c : cases) {
        const BddDomain d = domains.createBddDomain(c.values, -1);
        EXPECT_EQ(d.size(), c.variables) << c.values;
        // The capacity is rounded up to a power of two, so a domain requested for 5 values reports
        // 8, and an empty one reports 1.
        EXPECT_EQ(domains.getDomainCapacity(d), big_int(1) << c.variables);
    }
    EXPECT_EQ(domains.getCuddManager(), mgr.get());
    EXPECT_EQ(domains.bddZero(), mgr->bddZero());
}

TEST_F(BddDomainTest, BlocksCreatedTogetherAreInterleaved) {
    const std::vector<BddDomain> d = domains.createBddDomains({8, 8}, -1);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(indicesFromTheTop(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The list runs from the least significant bit, so the most significant bit has index 0 and
    // lies at the top. The second block takes the odd indices between.
    EXPECT_EQ(BddDomainManager::getVariablesOfBddDomain(d[0]), (std::vector<int>{4, 2, 0}));
    EXPECT_EQ(BddDomainManager::getVariablesOfBddDomain(d[1]), (std::vector<int>{5, 3, 1}));
    // 6 is 110 in binary: bits 2 and 1, at indices 0 and 2, are set, and bit 0, at index 4, is
    // clear.
    EXPECT_EQ(domains.getBddForNumber(d[0], 6), mgr->bddVar(0) & mgr->bddVar(2) & !mgr->bddVar(4));

    // Unequal widths: the narrow block drops out once it is full; sizes
    // that need no variable give empty blocks.
    const std::vector<BddDomain> e = domains.createBddDomains({8, 1, 2}, -1);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_TRUE(e[1].empty());
    // Numbering goes on after the six variables above. Interleaving starts at the top bits, so the
    // single variable of the block for 2 values, index 7, comes right after the wide block's top
    // bit, index 6.
    EXPECT_EQ(BddDomainManager::getVariablesOfBddDomain(e[0]), (std::vector<int>{9, 8, 6}));
    EXPECT_EQ(BddDomainManager::getVariablesOfBddDomain(e[2]), (std::vector<int>{7}));
    EXPECT_EQ(indicesFromTheTop(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(domains.createBddDomains({0, 1}, -1)[0].empty());
    // 6 variables from the first call and 4 from the second; the request for sizes 0 and 1 added
    // none.
    EXPECT_EQ(mgr->ReadSize(), 10);
}

TEST_F(BddDomainTest, BlocksAtTheTopGoAboveTheOldVariables) {
    const BddDomain old = domains.createBddDomain(4, -1);
    const BDD f = old[0] & !old[1];
    const std::vector<BddDomain> d = domains.createBddDomains({4, 2}, 0);
    // The new variables take the next free indices, 2 to 4, but the top levels; the old ones keep
    // indices 0 and 1 and move down.
    EXPECT_EQ(indicesFromTheTop(), (std::vector<int>{2, 3, 4, 0, 1}));
    EXPECT_EQ(BddDomainManager::getVariablesOfBddDomain(d[0]), (std::vector<int>{4, 2}));
    EXPECT_EQ(BddDomainManager::getVariablesOfBddDomain(d[1]), (std::vector<int>{3}));
    EXPECT_EQ(f, old[0] & !old[1]);
    // f fixes two of the five variables, which leaves 2^3 = 8 assignments.
    EXPECT_EQ(f.CountMinterm(5), 8.0);
}

TEST_F(BddDomainTest, NumbersEncodeAndDecode) {
    // 1000 values take 10 variables and 2^70 take 70, so the second domain holds numbers that no
    // 64-bit integer can.
    const std::vector<BddDomain> d = domains.createBddDomains({big_int(1000), big_int(1) << 70}, -1);
    std::mt19937_64 rng(7);
    for (int round = 0; round < 20; ++round) {
        const unsigned long n = rng() % 1000;
        const BDD m = domains.getBddForNumber(d[0], n);
        EXPECT_EQ(m.CountMinterm(10), 1.0);
        EXPECT_EQ(BddDomainManager::getNumberForDdVariableAssignment(assignmentOf(d[0], n), d[0]), n);
        // Every other variable left free: the minterm holds under the
        // number's assignment only.
        EXPECT_EQ(m.CountMinterm(mgr->ReadSize()), std::ldexp(1.0, mgr->ReadSize() - 10));
    }
    // Uses the top bit of the 70-bit block. The helper assignmentOf takes an unsigned long, so the
    // assignment is filled in bit by bit below.
    const big_int wide = (big_int(1) << 69) + 12345;
    std::vector<int> a(std::size_t(mgr->ReadSize()), 0);
    for (std::size_t k = 0; k < d[1].size(); ++k) a[d[1][k].NodeReadIndex()] = mpz_tstbit(wide.get_mpz_t(), k);
    EXPECT_EQ(BddDomainManager::getNumberForDdVariableAssignment(a, d[1]), wide);
    // The number fixes all 70 variables of its block, and the 10 of the other block stay free,
    // hence 2^10. The exact count avoids rounding in a double.
    EXPECT_EQ(domains.getBddForNumber(d[1], wide).CountMintermExact(mgr->ReadSize()), big_int(1) << 10);

    // Bits beyond the width are dropped; the don't-care value reads as 0.
    const BddDomain two = domains.createBddDomain(4, -1);
    // 5 is 101 in binary; two variables keep 01, which is 1.
    EXPECT_EQ(domains.getBddForNumber(two, 5), domains.getBddForNumber(two, 1));
    // Negative numbers in two's complement: their value modulo the
    // capacity.
    for (const long n : {-1L, -2L, -3L, -4L, -7L}) {
        // The remainder in C++ takes the sign of the dividend, so 4 is added before reducing
        // again: -7 % 4 is -3, which becomes 1.
        EXPECT_EQ(domains.getBddForNumber(two, n), domains.getBddForNumber(two, ((n % 4) + 4) % 4)) << n;
    }
    EXPECT_EQ(domains.getBddForNumber(d[1], -(big_int(1) << 70) + 5), domains.getBddForNumber(d[1], 5));
    // In two's complement -1 has every bit set, which is the conjunction of all the block's
    // variables.
    EXPECT_EQ(domains.getBddForNumber(d[1], big_int(-1)), domains.getCube(d[1]));
    std::vector<int> dontCare = assignmentOf(two, 3, 1);
    // Bit 1 is left open and bit 0 stays 1, so 3 turns into 1.
    dontCare[two[1].NodeReadIndex()] = 2;
    EXPECT_EQ(BddDomainManager::getNumberForDdVariableAssignment(dontCare, two), 1);

    // The empty block holds only 0.
    const BddDomain none = domains.createBddDomain(1, -1);
    EXPECT_TRUE(domains.getCube(none).IsOne());
    // With no variable to constrain, all bits of 17 are dropped and the constant true remains.
    EXPECT_TRUE(domains.getBddForNumber(none, 17).IsOne());
    EXPECT_EQ(BddDomainManager::getNumberForDdVariableAssignment(assignmentOf(two, 3, 1), none), 0);
}

TEST_F(BddDomainTest, SetsCubesAndEquality) {
    const std::vector<BddDomain> d = domains.createBddDomains({8, 8}, -1);
    EXPECT_TRUE(domains.getBddForNumbers(d[0], {}).IsZero());
    // The repeated 1 has no effect, since the set is a disjunction.
    const BDD set = domains.getBddForNumbers(d[0], {1, 6, 1});
    EXPECT_EQ(set, domains.getBddForNumber(d[0], 1) | domains.getBddForNumber(d[0], 6));
    EXPECT_EQ(domains.getCube(d[0]), d[0][0] & d[0][1] & d[0][2]);
    // Quantifying away every variable of the domain leaves true for any set that is not empty.
    EXPECT_EQ(set.ExistAbstract(domains.getCube(d[0])), mgr->bddOne());

    const BDD eq = domains.getEquivalenceBdd(d[0], d[1]);
    // Of the 64 pairs of numbers, 8 have equal halves.
    EXPECT_EQ(eq.CountMinterm(6), 8.0);
    for (unsigned n = 0; n < 8; ++n) {
        EXPECT_EQ(eq & domains.getBddForNumber(d[0], n), domains.getBddForNumber(d[0], n) & domains.getBddForNumber(d[1], n));
    }
}

TEST_F(BddDomainTest, ConcatenationAndDisjointness) {
    const BddDomain d1 = domains.createBddDomain(4, -1), d2 = domains.createBddDomain(2, -1);
    const BddDomain both = BddDomainManager::getCartesianProduct(d1, d2);
    ASSERT_EQ(both.size(), 3u);
    // The first domain supplies the low bits: 5 = 1 + 4 * 1, so the 2-bit part holds 1 and the
    // part above it holds 1.
    EXPECT_EQ(domains.getBddForNumber(both, 5), domains.getBddForNumber(d1, 1) & domains.getBddForNumber(d2, 1));
    EXPECT_TRUE(BddDomainManager::checkDomainsAreDisjoint(d1, d2));
    EXPECT_FALSE(BddDomainManager::checkDomainsAreDisjoint(d1, d1));
    EXPECT_FALSE(BddDomainManager::checkDomainsAreDisjoint(both, d2));
    EXPECT_TRUE(BddDomainManager::checkDomainsAreDisjoint(BddDomain(), BddDomain()));

    // Domains of two managers reach the library's check of a common manager.
    Cudd other;
    const BddDomain foreign = BddDomainManager(&other).createBddDomain(2, -1);
    EXPECT_THROW(BddDomainManager::checkDomainsAreDisjoint(d1, foreign), std::runtime_error);
}

TEST_F(BddDomainTest, SwappingExchangesTwoDomains) {
    const std::vector<BddDomain> d = domains.createBddDomains({16, 16, 16}, -1);
    const BDD f = (domains.getBddForNumber(d[0], 3) & domains.getBddForNumber(d[1], 12)) |
                  (domains.getBddForNumber(d[0], 9) & domains.getBddForNumber(d[2], 5));
    // f written out with the first two domains exchanged by hand; the third keeps its 5, as the
    // swap must not touch it.
    const BDD g = (domains.getBddForNumber(d[1], 3) & domains.getBddForNumber(d[0], 12)) |
                  (domains.getBddForNumber(d[1], 9) & domains.getBddForNumber(d[2], 5));
    const BDD swapped = domains.swapDomainsInBdd(f, d[0], d[1]);
    EXPECT_EQ(swapped, g);
    EXPECT_EQ(domains.swapDomainsInBdd(swapped, d[0], d[1]), f);

    // The terms overlap where the domains hold 9, 7 and 5, giving 2.5 + 1 = 3.5, so the swap has
    // to carry several terminal values and not just 0 and 1.
    const ADD rates = f.Add() * mgr->constant(2.5) + domains.getBddForNumber(d[1], 7).Add();
    const ADD expected = g.Add() * mgr->constant(2.5) + domains.getBddForNumber(d[0], 7).Add();
    const ADD moved = domains.swapDomainsInAdd(rates, d[0], d[1]);
    EXPECT_EQ(moved, expected);
    // Swapping back with the arguments reversed shows that their order does not matter.
    EXPECT_EQ(domains.swapDomainsInAdd(moved, d[1], d[0]), rates);
}

#ifndef NDEBUG
// Compiled only where assert is active. The patterns match the text of the asserted expressions,
// so renaming a parameter there means changing them here too.
TEST_F(BddDomainTest, BrokenPreconditionsAreAssertions) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the logging library runs threads
    // 2 and 3 variables: bits cannot be paired one to one, as equivalence and swapping need.
    const BddDomain d1 = domains.createBddDomain(4, -1), d2 = domains.createBddDomain(8, -1);
    const BDD f = domains.getBddForNumber(d1, 2);
    EXPECT_DEATH(domains.getEquivalenceBdd(d1, d2), "bddDomain1.size\\(\\) == bddDomain2.size\\(\\)");
    EXPECT_DEATH(domains.swapDomainsInBdd(f, d1, d2), "bddDomain1.size\\(\\) == bddDomain2.size\\(\\)");
    EXPECT_DEATH(domains.swapDomainsInAdd(f.Add(), d1, d2), "bddDomain1.size\\(\\) == bddDomain2.size\\(\\)");
    EXPECT_DEATH(BddDomainManager::getCartesianProduct(d1, d1),
                 "BddDomainManager::checkDomainsAreDisjoint\\(bddDomain1, bddDomain2\\)");
}
#endif

}  // namespace
