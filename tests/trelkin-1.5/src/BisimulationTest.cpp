// The weak stochastic bisimulation on small chains whose blocks and
// quotients are worked out by hand: internal steps that lead to a state of
// the same behaviour, internal cycles, rates that separate states,
// components composed in parallel, and the quotient's initial states,
// initial blocks and internal self-loops.

#include "trelkin-1.5/src/StableDivergence.h"

#include "ExplicitChain.h"

#include <gtest/gtest.h>

namespace {

using namespace trelkintest;

// Blocks of the encodings, by number.
std::vector<int> blocks(const SymbolicChain& chain, const SymbolicResult& result, unsigned encodings) {
    std::vector<int> numbers;
    for (unsigned e = 0; e < encodings; ++e) numbers.push_back(chain.blockOf(result.partition, e));
    return numbers;
}

// 0 -tau-> 1; 1 and 2 move at rate 2 to the goal 3; action 1 is visible.
ExplicitChain internalStepToALikeState() {
    ExplicitChain chain;
    chain.bits = 2;
    chain.numStates = 4;
    chain.tau = 0;
    chain.initial = {0};
    chain.moves = {{0, 0, 1}};
    chain.rates = {{{1, 3}, 2.0}, {{2, 3}, 2.0}};
    chain.labels = {{3}};
    return chain;
}

TEST(BisimulationTest, AStateThatReachesALikeStateByInternalStepsJoinsIt) {
    const ExplicitChain explicitChain = internalStepToALikeState();
    const SymbolicChain chain(explicitChain);
    const SymbolicResult result = runBisimulation(chain);
    const std::vector<int> b = blocks(chain, result, 4);
    EXPECT_EQ(b[0], b[1]);
    EXPECT_EQ(b[1], b[2]);
    EXPECT_NE(b[2], b[3]);
    const unsigned from = unsigned(b[0]), to = unsigned(b[3]);
    // State 0 lost nothing by maximal progress that its block keeps: the
    // block moves at rate 2, and the internal step is a self-loop.
    EXPECT_EQ(chain.rate(result.quotient.markovTransitions, from, to), 2.0);
    EXPECT_TRUE(chain.hasMove(result.quotient.transitions, from, 0, from));
    EXPECT_EQ(result.quotient.states, chain.onS(from) | chain.onS(to));
    EXPECT_EQ(result.quotient.initialStates, chain.onS(from));
    expectSameAsReference(chain, result, referenceBisimulation(explicitChain));

    // A visible step instead of the internal one keeps 0 apart.
    ExplicitChain visible = explicitChain;
    visible.moves = {{0, 1, 1}};
    const SymbolicChain visibleChain(visible);
    const SymbolicResult visibleResult = runBisimulation(visibleChain);
    const std::vector<int> v = blocks(visibleChain, visibleResult, 4);
    EXPECT_NE(v[0], v[1]);
    EXPECT_EQ(v[1], v[2]);
    expectSameAsReference(visibleChain, visibleResult, referenceBisimulation(visible));
}

TEST(BisimulationTest, AStateOnAnInternalCycleIsSplitFromTheStableStates) {
    // 0 and 1 step internally to each other; 2 and 3 are absorbing.
    ExplicitChain cycle;
    cycle.bits = 2;
    cycle.numStates = 4;
    cycle.initial = {0};
    cycle.moves = {{0, 0, 1}, {1, 0, 0}};
    const SymbolicChain chain(cycle);
    const SymbolicResult result = runBisimulation(chain);
    const std::vector<int> b = blocks(chain, result, 4);
    EXPECT_EQ(b[0], b[1]);
    EXPECT_EQ(b[2], b[3]);
    EXPECT_NE(b[0], b[2]);
    expectSameAsReference(chain, result, referenceBisimulation(cycle));

    // Leaving the cycle for a stable state merges everything.
    ExplicitChain leaving = cycle;
    leaving.moves.push_back({1, 0, 2});
    const SymbolicChain leavingChain(leaving);
    const SymbolicResult leavingResult = runBisimulation(leavingChain);
    const std::vector<int> l = blocks(leavingChain, leavingResult, 4);
    EXPECT_EQ(l, std::vector<int>(4, l[0]));
    expectSameAsReference(leavingChain, leavingResult, referenceBisimulation(leaving));
}

TEST(BisimulationTest, EqualRatesIntoABlockKeepStatesTogetherOthersSplitThem) {
    for (const double second : {2.0, 3.0}) {
        // 0 and 1 move to the goal 2 (or 3, also a goal) at 2 and `second`.
        ExplicitChain rates;
        rates.bits = 2;
        rates.numStates = 4;
        rates.initial = {0, 1};
        rates.rates = {{{0, 2}, 2.0}, {{1, 3}, second}};
        rates.labels = {{2, 3}};
        const SymbolicChain chain(rates);
        const SymbolicResult result = runBisimulation(chain);
        const std::vector<int> b = blocks(chain, result, 4);
        EXPECT_EQ(b[0] == b[1], second == 2.0);
        EXPECT_EQ(b[2], b[3]);
        expectSameAsReference(chain, result, referenceBisimulation(rates));
    }
}

TEST(BisimulationTest, RatesSummedInAnotherOrderKeepStatesTogether) {
    // 0 and 1 move to the goals 4, 5 and 6 with the same three rates in
    // another order; the sum into the goals runs over the target bits, so
    // it is (0.1 + 0.2) + 0.3 for one and (0.3 + 0.2) + 0.1 for the other,
    // which round apart. With one rate changed by a millionth they split.
    for (const double change : {0.0, 1e-6}) {
        ExplicitChain rates;
        rates.bits = 3;
        rates.numStates = 7;
        rates.initial = {0, 1};
        rates.rates = {{{0, 4}, 0.1}, {{0, 5}, 0.2}, {{0, 6}, 0.3},
                       {{1, 4}, 0.3}, {{1, 5}, 0.2}, {{1, 6}, 0.1 + change}};
        rates.labels = {{4, 5, 6}};
        const SymbolicChain chain(rates);
        const SymbolicResult result = runBisimulation(chain);
        const std::vector<int> b = blocks(chain, result, 7);
        EXPECT_EQ(b[0] == b[1], change == 0.0) << change;
        EXPECT_NEAR(chain.rate(result.quotient.markovTransitions, unsigned(b[0]), unsigned(b[4])), 0.6, 1e-15);
    }
}

// n components, each failing at 0.5 and repaired at 2, side by side: the
// blocks count the failed components.
TEST(BisimulationTest, IdenticalComponentsLumpByTheNumberOfFailures) {
    for (unsigned n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ExplicitChain product;
        product.bits = n;
        product.numStates = 1u << n;
        product.initial = {0};
        for (unsigned s = 0; s < product.numStates; ++s) {
            for (unsigned i = 0; i < n; ++i) product.rates[{s, s ^ (1u << i)}] = (s >> i) & 1 ? 2.0 : 0.5;
        }
        const SymbolicChain chain(product);
        const SymbolicResult result = runBisimulation(chain);
        std::map<int, unsigned> failures;
        for (unsigned s = 0; s < product.numStates; ++s) {
            const unsigned failed = unsigned(__builtin_popcount(s));
            const int number = chain.blockOf(result.partition, s);
            ASSERT_GE(number, 0);
            // One number per failure count.
            EXPECT_EQ(failures.emplace(number, failed).first->second, failed);
        }
        ASSERT_EQ(failures.size(), n + 1);
        EXPECT_EQ(result.quotient.states.CountMinterm(int(n)), double(n + 1));
        // A single initial block becomes all states of the quotient.
        ASSERT_EQ(result.quotient.initialPartition.size(), 1u);
        EXPECT_EQ(result.quotient.initialPartition[0], result.quotient.states);
        for (const auto& from : failures) {
            for (const auto& to : failures) {
                double expected = 0.0;
                if (to.second == from.second + 1) expected = 0.5 * (n - from.second);
                if (to.second + 1 == from.second) expected = 2.0 * from.second;
                EXPECT_EQ(chain.rate(result.quotient.markovTransitions, unsigned(from.first), unsigned(to.first)),
                          expected);
            }
        }
    }
}

TEST(BisimulationTest, QuotientKeepsInitialStatesAndTwoInitialBlocks) {
    // Two labelled states 0, 1 and two unlabelled ones 2, 3, all absorbing;
    // only 3 is initial.
    ExplicitChain chain;
    chain.bits = 2;
    chain.numStates = 4;
    chain.initial = {3};
    chain.labels = {{0, 1}};
    const SymbolicChain symbolic(chain);
    const SymbolicResult result = runBisimulation(symbolic);
    const trelkin::IMC& q = result.quotient;
    const int labelled = symbolic.blockOf(result.partition, 0);
    const int other = symbolic.blockOf(result.partition, 3);
    ASSERT_EQ(q.initialPartition.size(), 2u);
    EXPECT_EQ(q.initialPartition[0], symbolic.onS(unsigned(labelled)));
    EXPECT_EQ(q.initialPartition[1], symbolic.onS(unsigned(other)));
    EXPECT_EQ(q.initialPartition[1], q.states & !q.initialPartition[0]);
    EXPECT_EQ(q.initialStates, symbolic.onS(unsigned(other)));
}

TEST(BisimulationTest, WithoutInitialBlocksAllStatesStartInBlockZero) {
    // Encoding 3 is no state. A divergent state is not split off, as no
    // initial blocks are given.
    ExplicitChain chain;
    chain.bits = 2;
    chain.numStates = 3;
    chain.initial = {0};
    chain.noInitialPartition = true;
    chain.moves = {{2, 0, 2}};
    const SymbolicChain symbolic(chain);
    const SymbolicResult result = runBisimulation(symbolic);
    EXPECT_EQ(blocks(symbolic, result, 4), (std::vector<int>{0, 0, 0, -1}));
    expectSameAsReference(symbolic, result, referenceBisimulation(chain));

    // With every encoding in one initial block, the divergent state and the
    // non-state encoding are split from the others.
    chain.noInitialPartition = false;
    const SymbolicChain split(chain);
    const SymbolicResult splitResult = runBisimulation(split);
    const std::vector<int> b = blocks(split, splitResult, 4);
    EXPECT_EQ(b[0], b[1]);
    EXPECT_NE(b[0], b[2]);
    EXPECT_EQ(b[2], b[3]);
    expectSameAsReference(split, splitResult, referenceBisimulation(chain));
}

TEST(BisimulationTest, OneStateWithoutStateVariables) {
    ExplicitChain single;
    single.bits = 0;
    single.numStates = 1;
    single.initial = {0};
    single.rates = {{{0, 0}, 3.0}};
    const SymbolicChain chain(single);
    const SymbolicResult result = runBisimulation(chain);
    EXPECT_TRUE(result.partition.IsOne());
    EXPECT_TRUE(result.quotient.states.IsOne());
    EXPECT_EQ(chain.rate(result.quotient.markovTransitions, 0, 0), 3.0);
}

// A manager that minimises chain after chain keeps one marker: the bottom
// variable serves again once it is none of the chain's own.
TEST(BisimulationTest, LaterMinimisationsReuseTheMarkerVariable) {
    const ExplicitChain explicitChain = internalStepToALikeState();
    const SymbolicChain chain(explicitChain);
    const int before = chain.manager().ReadSize();
    const SymbolicResult first = runBisimulation(chain);
    ASSERT_EQ(chain.manager().ReadSize(), before + 1);
    const SymbolicResult second = runBisimulation(chain);
    EXPECT_EQ(chain.manager().ReadSize(), before + 1);
    EXPECT_EQ(second.partition, first.partition);
    EXPECT_EQ(second.quotient.transitions, first.quotient.transitions);
    EXPECT_EQ(second.quotient.markovTransitions, first.quotient.markovTransitions);
    expectSameAsReference(chain, second, referenceBisimulation(explicitChain));
}

}  // namespace

namespace {

class NumberingBisimulation : public trelkin::WeakStochasticBisimulation {
public:
    using trelkin::WeakStochasticBisimulation::WeakStochasticBisimulation;
    BDD number(const BDD& signature, const ADD& rates) { return refine(signature.getNode(), rates.getNode()); }
};

// Signatures that are complements of each other share a node and differ
// in the complement bit only; they still get different numbers.
TEST(BisimulationTest, ComplementarySignaturesGetDifferentNumbers) {
    ExplicitChain fourStates;
    fourStates.bits = 2;
    fourStates.numStates = 4;
    const SymbolicChain chain(fourStates);
    const BDD s = chain.imc.varS[0];
    const BDD x = chain.imc.varA[0] & chain.imc.varK[0];
    NumberingBisimulation bisim(chain.imc);
    const ADD noRates = chain.manager().addZero();
    // The 1-branch is numbered first.
    EXPECT_EQ(bisim.number((s & !x) | (~s & x), noRates), (s & chain.onK(0)) | (~s & chain.onK(1)));
    // The pair (x, no rates) has its number already; another rate makes a
    // new one.
    const ADD rates = (~s).Add() * chain.manager().constant(2.0);
    EXPECT_EQ(bisim.number(x, rates), (s & chain.onK(1)) | (~s & chain.onK(2)));
}

}  // namespace
