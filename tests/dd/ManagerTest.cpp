// The manager and the handles: variables, node counts, handle semantics,
// garbage collection, exact counts and error reports.

#include "dd/Cudd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string readAll(FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    return text;
}

TEST(ManagerTest, VariablesAreCreatedUpToTheIndexAtTheBottom) {
    Cudd mgr(0, 0, 256, 262144, 0);
    EXPECT_EQ(mgr.ReadSize(), 0);
    const BDD x3 = mgr.bddVar(3);
    EXPECT_EQ(mgr.ReadSize(), 4);
    EXPECT_EQ(x3.NodeReadIndex(), 3u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mgr.ReadPerm(i), i);
        EXPECT_EQ(mgr.ReadInvPerm(i), i);
    }
    EXPECT_EQ(mgr.bddVar(3), x3);
    const BDD fresh = mgr.bddVar();
    EXPECT_EQ(fresh.NodeReadIndex(), 4u);
    const ADD a6 = mgr.addVar(6);
    EXPECT_EQ(mgr.ReadSize(), 7);
    EXPECT_EQ(a6.NodeReadIndex(), 6u);
    EXPECT_EQ(mgr.ReadPerm(6), 6);
    EXPECT_EQ(mgr.ReadPerm(7), -1);
    // A constant lies below every variable.
    EXPECT_GT(mgr.ReadPerm(int(mgr.constant(2).NodeReadIndex())), mgr.ReadPerm(6));
    EXPECT_EQ(mgr.addVar(6), a6);
    EXPECT_EQ(a6.BddPattern(), mgr.bddVar(6));
    EXPECT_THROW(mgr.bddVar(-1), std::runtime_error);

    // Variables asked for at construction are there in index order.
    const Cudd withVars(3, 0, 256, 262144, 0);
    EXPECT_EQ(withVars.ReadSize(), 3);
    EXPECT_EQ(withVars.ReadPerm(2), 2);
    EXPECT_EQ(withVars.ReadInvPerm(1), 1);
    EXPECT_EQ(withVars.bddVar().NodeReadIndex(), 3u);
}

TEST(ManagerTest, NodeCountsIncludeTheConstant) {
    Cudd mgr;
    const BDD x = mgr.bddVar(0), y = mgr.bddVar(1);
    EXPECT_EQ(x.nodeCount(), 2);
    EXPECT_EQ((!x).nodeCount(), 2);
    EXPECT_EQ(mgr.bddZero().nodeCount(), 1);
    EXPECT_EQ(mgr.bddOne().nodeCount(), 1);
    EXPECT_EQ((x & y).nodeCount(), 3);
    EXPECT_EQ((x ^ y).nodeCount(), 3);  // complement edges share the y node
    EXPECT_EQ((x | y).CountMinterm(2), 3.0);
    EXPECT_EQ((x | y).CountMinterm(3), 6.0);
    EXPECT_EQ(mgr.addVar(0).nodeCount(), 3);
    EXPECT_EQ(mgr.constant(4).nodeCount(), 1);
    EXPECT_EQ(BDD().nodeCount(), 0);
}

// The node count holds the nodes of the application's diagrams: not the
// projection functions that only the manager holds, nor constants that
// nothing references.
TEST(ManagerTest, NodeCountLeavesOutUnusedProjectionsAndConstants) {
    Cudd mgr(3, 0, 256, 262144, 0);
    EXPECT_EQ(mgr.ReadNodeCount(), 0);
    {
        const BDD x0 = mgr.bddVar(0);
        EXPECT_EQ(mgr.ReadNodeCount(), 1);
        // x1 & x2: its top node and the projection of x2 below it.
        const BDD f = mgr.bddVar(1) & mgr.bddVar(2);
        EXPECT_EQ(mgr.ReadNodeCount(), 1 + 2);
        // 2.5 * x0 as an ADD: one node and the constant 2.5; the 0/1 ADD
        // of x0 was a temporary.
        const ADD g = mgr.constant(2.5) * mgr.addVar(0);
        EXPECT_EQ(mgr.ReadNodeCount(), 3 + 2);
        mgr.constant(7);
        EXPECT_EQ(mgr.ReadNodeCount(), 5);
        // Neither the sharing of f's nodes nor one and zero count.
        const BDD both = f | !f, again = f & mgr.bddVar(2);
        EXPECT_TRUE(both.IsOne());
        EXPECT_EQ(again, f);
        EXPECT_EQ(mgr.ReadNodeCount(), 5);
        // Counting does not collect: the garbage waits.
        EXPECT_GT(Cudd_ReadKeys(mgr.getManager()), 5);
    }
    EXPECT_EQ(mgr.ReadNodeCount(), 0);
    mgr.GarbageCollect();
    EXPECT_EQ(Cudd_ReadKeys(mgr.getManager()), 3);  // the projection functions
    EXPECT_EQ(mgr.ReadNodeCount(), 0);
}

// Whole numbers and halves differ only in the high half of their bits, so
// a hash that dropped it (a 32-bit word) would chain them all together.
TEST(ManagerTest, ConstantsSpreadOverTheirTable) {
    Cudd mgr;
    std::vector<ADD> kept;
    for (int i = 0; i < 512; ++i) kept.push_back(mgr.constant(i / 2.0));
    std::size_t longest = 0;
    for (const DdNode* head : mgr.getManager()->constants.buckets) {
        std::size_t length = 0;
        for (const DdNode* n = head; n != nullptr; n = n->next) ++length;
        longest = std::max(longest, length);
    }
    EXPECT_LE(longest, 16u);
}

TEST(ManagerTest, HandlesShareNodesAndCompareByNode) {
    Cudd mgr;
    const BDD x = mgr.bddVar(0);
    BDD copy = x;
    EXPECT_EQ(copy.getNode(), x.getNode());
    EXPECT_EQ(copy.manager(), mgr.getManager());
    BDD moved = std::move(copy);
    EXPECT_EQ(copy.getNode(), nullptr);
    EXPECT_EQ(moved, x);
    BDD empty;
    EXPECT_EQ(empty.getNode(), nullptr);
    EXPECT_NE(empty, x);
    EXPECT_THROW(!empty, std::logic_error);
    EXPECT_THROW(empty.IsZero(), std::logic_error);
    EXPECT_THROW(ADD().IsOne(), std::logic_error);
    EXPECT_THROW(empty & x, std::logic_error);
    empty = x;
    EXPECT_EQ(empty, x);

    Cudd other;
    EXPECT_THROW(x & other.bddVar(0), std::runtime_error);
}

TEST(ManagerTest, HandlesMayOutliveTheirManager) {
    BDD f;
    ADD g;
    {
        Cudd mgr;
        f = mgr.bddVar(0) & mgr.bddVar(1);
        g = mgr.constant(3) * mgr.addVar(1);
    }
    EXPECT_EQ(f.nodeCount(), 3);
    EXPECT_EQ(f & f, f);
    EXPECT_EQ(g.CountMinterm(2), 2.0);
}

TEST(ManagerTest, GarbageCollectionKeepsLiveNodesInPlace) {
    Cudd mgr(0, 0, 8, 1024, 0);
    std::vector<BDD> x;
    for (int i = 0; i < 12; ++i) x.push_back(mgr.bddVar(i));
    BDD kept = (x[0] & x[5]) | (x[3] ^ x[9]);
    DdNode* const node = kept.getNode();
    const double count = kept.CountMinterm(12);
    for (int round = 0; round < 200; ++round) {
        BDD t = mgr.bddZero();
        for (int i = 0; i < 12; ++i) t = t.Ite(x[(i + round) % 12], x[(i * 7 + round) % 12] ^ t);
    }
    // The exact live count is what a collection keeps.
    const long live = mgr.ReadNodeCount();
    EXPECT_GT(Cudd_ReadKeys(mgr.getManager()), live);
    EXPECT_GT(mgr.GarbageCollect(), 0);
    EXPECT_EQ(Cudd_ReadKeys(mgr.getManager()), live);
    EXPECT_EQ(mgr.ReadPeakLiveNodeCount(), live);
    EXPECT_EQ(kept.getNode(), node);
    EXPECT_EQ(kept.CountMinterm(12), count);
    EXPECT_EQ((x[0] & x[5]) | (x[3] ^ x[9]), kept);
    x.clear();
    kept = BDD();
    EXPECT_EQ(Cudd_CheckZeroRef(mgr.getManager()), 0);
}

TEST(ManagerTest, ExactCountsBeyondTheRangeOfDoubles) {
    Cudd mgr;
    const BDD x0 = mgr.bddVar(0);
    EXPECT_TRUE(std::isinf(x0.CountMinterm(1025)));
    EXPECT_EQ(x0.CountMintermExact(1025), mpz_class(1) << 1024);
    EXPECT_EQ(x0.CountMinterm(60), std::ldexp(1.0, 59));

    BDD all = mgr.bddOne();
    BDD any = mgr.bddZero();
    for (int i = 0; i < 1100; ++i) {
        all &= mgr.bddVar(i);
        any |= mgr.bddVar(i);
        // Small shares reached through complement edges keep their value.
        if (i == 63) {
            EXPECT_EQ((!any).CountMinterm(64), 1.0);
        }
    }
    EXPECT_EQ(all.CountMintermExact(1100), mpz_class(1));
    EXPECT_EQ(any.CountMintermExact(1100), (mpz_class(1) << 1100) - 1);
    EXPECT_EQ(any.CountMintermExact(1101), ((mpz_class(1) << 1100) - 1) * 2);
    EXPECT_EQ(any.Add().CountMintermExact(1100), (mpz_class(1) << 1100) - 1);
}

// Exact counts depend on the counted variables only, not on how many
// variables the manager has below or between them.
TEST(ManagerTest, ExactCountsInAManagerOfManyVariables) {
    const int n = 3000;
    Cudd mgr(0, 0, 256, 262144, 0);
    mgr.bddVar(n - 1);
    const auto x = [&](int i) { return mgr.bddVar(i); };

    const BDD f = (x(0) | x(n - 1)) & !x(n / 2);  // 3 of 8 assignments
    EXPECT_EQ(f.CountMintermExact(n), (mpz_class(3) << (n - 3)));
    EXPECT_EQ(f.CountMintermExact(3), 3);
    EXPECT_EQ(f.CountMintermExact(2), 1);  // 3/8 of 4, truncated
    EXPECT_EQ((!f).CountMintermExact(3), 5);

    // Parity of 200 variables spread over the order: half of all
    // assignments, through paths of 200 nodes and complement arcs.
    BDD parity = mgr.bddZero();
    for (int i = 0; i < 200; ++i) parity ^= x(i * 15);
    EXPECT_EQ(parity.CountMintermExact(200), mpz_class(1) << 199);
    EXPECT_EQ((!parity).CountMintermExact(n), mpz_class(1) << (n - 1));
    EXPECT_EQ((parity.Add() * mgr.constant(3)).CountMintermExact(200), mpz_class(1) << 199);

    // x0, or all of the bottom 100 variables: 2^100 + 1 of the 2^101
    // assignments of these variables.
    BDD bottom = mgr.bddOne();
    for (int i = n - 100; i < n; ++i) bottom &= x(i);
    const BDD g = x(0) | bottom;
    EXPECT_EQ(g.CountMintermExact(101), (mpz_class(1) << 100) + 1);
    EXPECT_EQ(g.CountMintermExact(n), ((mpz_class(1) << 100) + 1) << (n - 101));
    EXPECT_EQ((!g).CountMintermExact(101), (mpz_class(1) << 100) - 1);
    EXPECT_EQ(g.CountMinterm(101), std::ldexp(1.0, 100));
}

TEST(ManagerTest, RefusedArgumentsAreReported) {
    EXPECT_THROW(Cudd(0, 1), std::invalid_argument);

    Cudd mgr;
    FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    Cudd_SetStderr(mgr.getManager(), err);
    const BDD x = mgr.bddVar(0), y = mgr.bddVar(1);
    EXPECT_THROW((x | y).ExistAbstract(x & !y), std::runtime_error);
    EXPECT_EQ(readAll(err), "Error: Can only abstract positive cubes");
    std::fclose(err);

    err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    Cudd_SetStderr(mgr.getManager(), err);
    const ADD f = mgr.addVar(0) + mgr.addVar(1);
    EXPECT_THROW(f.ExistAbstract((x & !y).Add()), std::runtime_error);
    EXPECT_EQ(readAll(err), "Error: Can only abstract cubes");
    EXPECT_THROW(x.Cofactor(x | y), std::runtime_error);
    EXPECT_THROW(x.Cofactor(mgr.bddZero()), std::runtime_error);
    Cudd_SetStderr(mgr.getManager(), stderr);
    std::fclose(err);

    std::vector<BDD> one{x}, none;
    EXPECT_THROW(x.SwapVariables(one, none), std::runtime_error);
}

std::string lastMessage;
void recordingHandler(std::string message) { lastMessage = message; }

TEST(ManagerTest, ErrorHandlerSeesTheFailure) {
    Cudd mgr;
    const PFC old = mgr.setHandler(recordingHandler);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(mgr.getHandler(), &recordingHandler);
    lastMessage.clear();
    EXPECT_THROW(mgr.constant(std::nan("")), std::runtime_error);
    EXPECT_EQ(lastMessage, "Invalid argument.");
}

}  // namespace
