// Enumeration of satisfying assignments: against brute force over random
// functions, variable orders and lists of variables, with garbage
// collection running while the enumeration goes on; and the cases that fix
// its order and content.

#include "sevrin/internal/SatisfyingAssignmentsIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using sevrin::internal::DdVariableAssignmentAndFunctionValue;
using sevrin::internal::SatisfyingAssignmentsIterator;

namespace {

constexpr int kVars = 8;

// (values of the listed variables in list order, function value)
typedef std::pair<std::vector<int>, double> Entry;

class SatisfyingAssignmentsIteratorTest : public testing::Test {
protected:
    SatisfyingAssignmentsIteratorTest() : mgr(std::make_unique<Cudd>(0, 0, 8, 1024, 0)) {
        for (int i = 0; i < kVars; ++i) {
            x.push_back(mgr->bddVar(i));
            ax.push_back(mgr->addVar(i));
        }
    }

    ~SatisfyingAssignmentsIteratorTest() override {
        x.clear();
        ax.clear();
    }

    // The value of the diagram under a full assignment (by index).
    double valueAt(const ABDD& f, const std::vector<int>& a) const {
        DdNode* n = f.getNode();
        while (!Cudd_IsConstant(n)) {
            DdNode* r = Cudd_Regular(n);
            n = Cudd_NotCond(a[r->index] != 0 ? cuddT(r) : cuddE(r), Cudd_IsComplement(n));
        }
        return Cudd_IsComplement(n) ? 0.0 : Cudd_V(n);
    }

    // What the enumeration must produce for a diagram whose support lies in
    // the listed variables: every assignment of them, the topmost variable
    // most significant, with its non-zero value.
    std::vector<Entry> bruteForce(const ABDD& f, std::vector<int> listed) const {
        std::sort(listed.begin(), listed.end(),
                  [this](int a, int b) { return mgr->ReadPerm(a) < mgr->ReadPerm(b); });
        std::vector<Entry> expected;
        const unsigned n = unsigned(listed.size());
        for (unsigned bits = 0; bits < (1u << n); ++bits) {
            std::vector<int> a(kVars, 0), values(n);
            for (unsigned k = 0; k < n; ++k) {
                values[k] = int((bits >> (n - 1 - k)) & 1u);
                a[std::size_t(listed[k])] = values[k];
            }
            const double v = valueAt(f, a);
            if (v != 0) expected.emplace_back(values, v);
        }
        return expected;
    }

    // The enumeration, read in the order of the sorted list; `churn` runs
    // after every step.
    template <typename Churn>
    std::vector<Entry> enumerate(const ABDD& f, const std::vector<int>& listed, Churn churn) const {
        std::vector<int> sorted = listed;
        std::sort(sorted.begin(), sorted.end(),
                  [this](int a, int b) { return mgr->ReadPerm(a) < mgr->ReadPerm(b); });
        std::vector<Entry> entries;
        for (SatisfyingAssignmentsIterator it(f, listed), end; it != end; ++it) {
            std::vector<int> values;
            for (int v : sorted) values.push_back(it->assignment[std::size_t(v)]);
            entries.emplace_back(values, it->functionValue);
            churn();
        }
        return entries;
    }

    std::vector<Entry> enumerate(const ABDD& f, const std::vector<int>& listed) const {
        return enumerate(f, listed, [] {});
    }

    BDD randomBdd(unsigned support, int var = 0) {
        if (var == kVars) return rng() % 3 == 0 ? mgr->bddOne() : mgr->bddZero();
        if (((support >> var) & 1u) == 0) return randomBdd(support, var + 1);
        return x[var].Ite(randomBdd(support, var + 1), randomBdd(support, var + 1));
    }

    ADD randomAdd(unsigned support, int var = 0) {
        static const double leaves[] = {0, 0, 0, 1, 2.5, -1, 0.5};
        if (var == kVars) return mgr->constant(leaves[rng() % 7]);
        if (((support >> var) & 1u) == 0) return randomAdd(support, var + 1);
        return ax[var].Ite(randomAdd(support, var + 1), randomAdd(support, var + 1));
    }

    std::unique_ptr<Cudd> mgr;
    std::vector<BDD> x;
    std::vector<ADD> ax;
    std::mt19937 rng{2024};
};

TEST_F(SatisfyingAssignmentsIteratorTest, MatchesBruteForceOverRandomDiagramsAndOrders) {
    mgr->SetGcStress(false, 7);
    for (int round = 0; round < 150; ++round) {
        std::vector<int> order(kVars);
        for (int i = 0; i < kVars; ++i) order[std::size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), rng);
        mgr->ShuffleHeap(order.data());

        std::vector<int> listed;
        unsigned listedMask = 0;
        for (int i = 0; i < kVars; ++i) {
            if (rng() % 3 != 0) {
                listed.push_back(i);
                listedMask |= 1u << i;
            }
        }
        std::shuffle(listed.begin(), listed.end(), rng);
        // Support inside the list, usually not all of it: skipped listed
        // variables must be expanded.
        const unsigned support = listedMask & unsigned(rng());
        const BDD f = randomBdd(support);
        const ADD g = randomAdd(support);
        // Garbage made and collected between the steps.
        const auto churn = [&] {
            { const BDD waste = x[rng() % kVars] ^ x[rng() % kVars]; }
            mgr->GarbageCollect();
        };
        EXPECT_EQ(enumerate(f, listed, churn), bruteForce(f, listed)) << "round " << round;
        EXPECT_EQ(enumerate(g, listed, churn), bruteForce(g, listed)) << "round " << round;
    }
}

TEST_F(SatisfyingAssignmentsIteratorTest, OrderAndContent) {
    typedef std::vector<Entry> Entries;
    // False and the constant 0 give nothing.
    EXPECT_EQ(enumerate(mgr->bddZero(), {0, 1}), Entries());
    EXPECT_EQ(enumerate(mgr->addZero(), {0, 1}), Entries());
    EXPECT_TRUE(SatisfyingAssignmentsIterator(mgr->bddZero(), {0}) == SatisfyingAssignmentsIterator());

    // True over two variables counts up, the top variable most significant;
    // with nothing listed there is exactly one assignment.
    EXPECT_EQ(enumerate(mgr->bddOne(), {1, 0}), (Entries{{{0, 0}, 1}, {{0, 1}, 1}, {{1, 0}, 1}, {{1, 1}, 1}}));
    EXPECT_EQ(enumerate(mgr->bddOne(), {}), (Entries{{{}, 1}}));
    EXPECT_EQ(enumerate(x[3], {}), (Entries{{{}, 1}}));

    // A listed variable the diagram does not depend on doubles the
    // entries, 0 first.
    EXPECT_EQ(enumerate(x[0], {0}), (Entries{{{1}, 1}}));
    EXPECT_EQ(enumerate(x[0], {0, 5}), (Entries{{{1, 0}, 1}, {{1, 1}, 1}}));

    // ADD leaves: 0 never, negative ones are produced.
    const ADD g = ax[0].Ite(mgr->constant(-1), ax[1].Ite(mgr->constant(0.5), mgr->addZero()));
    EXPECT_EQ(enumerate(g, {0, 1}), (Entries{{{0, 1}, 0.5}, {{1, 0}, -1}, {{1, 1}, -1}}));

    // An unlisted variable is not varied: only the branch of the first path
    // (its else branch, not zero here) is enumerated.
    const BDD h = x[0].Ite(x[1], x[2]);
    EXPECT_EQ(enumerate(h, {1, 2}), (Entries{{{0, 1}, 1}, {{1, 1}, 1}}));
    EXPECT_EQ(enumerate(x[0] & x[1], {1}), (Entries{{{1}, 1}}));
}

TEST_F(SatisfyingAssignmentsIteratorTest, FollowsTheOrderAtConstruction) {
    // Variable 2 on top: it is the most significant one.
    int order[kVars] = {2, 0, 1, 3, 4, 5, 6, 7};
    mgr->ShuffleHeap(order);
    const BDD f = x[0] ^ x[2];
    EXPECT_EQ(enumerate(f, {0, 2}), (std::vector<Entry>{{{0, 1}, 1}, {{1, 0}, 1}}));
}

TEST_F(SatisfyingAssignmentsIteratorTest, CopiesAndComparison) {
    SatisfyingAssignmentsIterator a(x[0] | x[1], {0, 1});
    SatisfyingAssignmentsIterator b(a);
    const SatisfyingAssignmentsIterator end;
    EXPECT_TRUE(a == b);
    ++a;
    EXPECT_FALSE(a == b);
    ++b;
    EXPECT_TRUE(a == b);
    b = end;
    EXPECT_TRUE(b == end);
    EXPECT_FALSE(a == end);
    EXPECT_EQ(end->functionValue, 0);
    EXPECT_TRUE(end->assignment.empty());
    ++a;
    ++a;
    EXPECT_TRUE(a == end);
}

#ifndef NDEBUG
TEST_F(SatisfyingAssignmentsIteratorTest, AdvancingTheEndIsAnAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SatisfyingAssignmentsIterator end;
    EXPECT_DEATH(++end, "!this->isEnd");
}
#endif

}  // namespace
