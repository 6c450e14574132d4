// The copyable adaptors over the decoding iterators: equality, prefix and
// postfix increment, independent copies, -> and filling containers.

#include "sevrin/IteratorAdaptors.h"
#include "sevrin/internal/DecodingIterators.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using sevrin::big_int;
using sevrin::BigIntsIteratorAdaptor;
using sevrin::MarkovianTransitionsIteratorAdaptor;
using namespace sevrin::internal;

namespace {

// Decodes small decision diagrams through the adaptors and compares the numbers or transitions
// with those put in. The fixture makes two domains of capacity 4 and the set {0, 2, 3} over the
// first; begin() starts a fresh walk over that set. The manager is declared first, so it is built
// before the domains that use it and destroyed after the diagrams.
class IteratorAdaptorsTest : public testing::Test {
protected:
    IteratorAdaptorsTest() : mgr(std::make_unique<Cudd>(0, 0, 256, 262144, 0)), domains(mgr.get()) {
        const std::vector<BddDomain> d = domains.createBddDomains({4, 4}, 0);
        s = d[0];
        t = d[1];
        set = domains.getBddForNumbers(s, {3, 0, 2});
    }

    BigIntsIteratorAdaptor begin() const { return BigIntsIteratorAdaptor(new BigIntsIterator(set, s)); }

    std::unique_ptr<Cudd> mgr;
    BddDomainManager domains;
    BddDomain s, t;
    BDD set;
};

TEST_F(IteratorAdaptorsTest, WalksInOrderAndFillsContainers) {
    // The end needs no knowledge of the set: a default adaptor equals a null one, one over an
    // empty set and one that has run out.
    const BigIntsIteratorAdaptor end;
    EXPECT_EQ(std::vector<big_int>(begin(), end), (std::vector<big_int>{0, 2, 3}));
    EXPECT_EQ(BigIntsIteratorAdaptor(nullptr), end);
    EXPECT_EQ(BigIntsIteratorAdaptor(new BigIntsIterator(domains.bddZero(), s)), end);
    // The constant true over a domain without variables holds the number 0.
    EXPECT_EQ(std::vector<big_int>(BigIntsIteratorAdaptor(new BigIntsIterator(mgr->bddOne(), BddDomain())), end),
              std::vector<big_int>{0});

    // Two products of a state pair and its rate, added up: 1 to 2 at 0.25 and 3 to 0 at -1. The
    // pairs differ, so neither value changes in the sum. The negative rate is visited like the
    // other.
    const ADD rates = (domains.getBddForNumber(s, 1) & domains.getBddForNumber(t, 2)).Add() * mgr->constant(0.25) +
                      (domains.getBddForNumber(s, 3) & domains.getBddForNumber(t, 0)).Add() * mgr->constant(-1);
    MarkovianTransitionsIteratorAdaptor m(new MarkovianTransitionsIterator(rates, s, t));
    ASSERT_NE(m, MarkovianTransitionsIteratorAdaptor());
    EXPECT_EQ(m->source, 1);
    EXPECT_EQ(m->target, 2);
    EXPECT_EQ(m->rate, 0.25);
    ++m;
    EXPECT_EQ((*m).source, 3);
    EXPECT_EQ((*m).rate, -1);
    EXPECT_EQ(++m, MarkovianTransitionsIteratorAdaptor());
}

TEST_F(IteratorAdaptorsTest, CopiesMoveOnTheirOwn) {
    BigIntsIteratorAdaptor a = begin(), b = begin();
    EXPECT_EQ(a, b);
    // Postfix increment hands back the adaptor as it was: old stays on 0 while a moves on to 2.
    const BigIntsIteratorAdaptor old = a++;
    EXPECT_EQ(*old, 0);
    EXPECT_EQ(*a, 2);
    EXPECT_NE(a, b);
    EXPECT_EQ(old, b);

    BigIntsIteratorAdaptor c;
    c = a;
    ++c;
    EXPECT_EQ(*a, 2);
    EXPECT_EQ(*c, 3);
    // Points at the number held inside c. Self-assignment must keep that object, or the pointer
    // would dangle.
    const big_int* inside = c.operator->();
    c = c;
    EXPECT_EQ(c.operator->(), inside);
    EXPECT_EQ(*inside, 3);
    ++a;
    EXPECT_EQ(a, c);

    // The walk keeps its own domain and diagram.
    BigIntsIteratorAdaptor d = begin();
    s.clear();
    set = mgr->bddZero();
    EXPECT_EQ(std::vector<big_int>(d, BigIntsIteratorAdaptor()), (std::vector<big_int>{0, 2, 3}));
}

#ifndef NDEBUG
TEST_F(IteratorAdaptorsTest, AdvancingAnEndAdaptorIsAnAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BigIntsIteratorAdaptor end;
    EXPECT_DEATH(++end, "this->satisfyingAssignmentsIterator != this->satisfyingAssignmentsEnd");
    sevrin::ActionTransitionsIteratorAdaptor endOfTransitions;
    // The postfix form and another element type must end in the same check.
    EXPECT_DEATH(endOfTransitions++, "this->satisfyingAssignmentsIterator != this->satisfyingAssignmentsEnd");
}
#endif

}  // namespace
