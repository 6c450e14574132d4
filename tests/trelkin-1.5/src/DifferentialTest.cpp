// The symbolic bisimulation against the plain reference on random chains
// of up to 12 states, under random settings of the bisimulation; rates are
// dyadic so that no order of summation can split a block. Then the
// quotients of random Markov chains keep the transient probabilities of
// their blocks, and, with rates whose sums depend on their order, the
// bisimulation gives the very diagrams that summing each block's rates
// afresh gives.

#include "ExplicitChain.h"
#include "Uniformisation.h"

#include "trelkin-1.5/src/NumberDiagrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <utility>

namespace {

using namespace trelkintest;
using testsupport::transientDistribution;

const double kRates[] = {0.5, 2.0, 3.0};

unsigned below(std::mt19937& rng, unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng); }

bool chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

unsigned bitsFor(unsigned states) {
    unsigned bits = 0;
    while ((1u << bits) < states) ++bits;
    return bits;
}

// Copies of the states of a small random chain, each with the behaviour of
// its original (targets among the copies of the original target, a rate
// carried by one copy of the target), so that the chain has blocks to
// find; some copies only step internally to another copy, and some moves
// and rates are added at random to break the symmetry now and then.
ExplicitChain randomChain(std::mt19937& rng, bool markovOnly) {
    ExplicitChain chain;
    chain.actionBits = 1 + below(rng, 2);
    const unsigned actions = 1u << chain.actionBits;
    chain.tau = below(rng, actions);
    const unsigned base = 1 + below(rng, 5);
    std::vector<std::vector<unsigned>> copies(base);
    unsigned states = 0;
    for (unsigned b = 0; b < base; ++b) {
        const unsigned count = 1 + below(rng, 3);
        for (unsigned c = 0; c < count && states < 12; ++c) copies[b].push_back(states++);
    }
    for (unsigned b = 0; b < base; ++b) {
        if (copies[b].empty()) copies[b].push_back(below(rng, states));
    }
    chain.numStates = states;
    chain.bits = bitsFor(states);
    const auto anyCopy = [&](unsigned b) { return copies[b][below(rng, unsigned(copies[b].size()))]; };

    std::vector<std::pair<unsigned, unsigned>> baseMoves;  // action, target
    std::vector<std::vector<std::pair<unsigned, unsigned>>> moves(base);
    std::vector<std::vector<std::pair<unsigned, double>>> rates(base);
    for (unsigned b = 0; b < base; ++b) {
        if (!markovOnly) {
            for (unsigned k = below(rng, 3); k > 0; --k) {
                moves[b].emplace_back(chance(rng, 0.5) ? chain.tau : below(rng, actions), below(rng, base));
            }
        }
        for (unsigned k = below(rng, 3); k > 0; --k) rates[b].emplace_back(below(rng, base), kRates[below(rng, 3)]);
    }
    for (unsigned b = 0; b < base; ++b) {
        for (unsigned s : copies[b]) {
            if (!markovOnly && copies[b].size() > 1 && s != copies[b][0] && chance(rng, 0.3)) {
                chain.moves.push_back({s, chain.tau, copies[b][0]});
                continue;
            }
            for (const auto& m : moves[b]) chain.moves.push_back({s, m.first, anyCopy(m.second)});
            for (const auto& r : rates[b]) chain.rates[{s, anyCopy(r.first)}] += r.second;
        }
    }
    // Noise.
    if (chance(rng, 0.3)) {
        chain.rates[{below(rng, states), below(rng, states)}] += kRates[below(rng, 3)];
    }
    if (!markovOnly && chance(rng, 0.3)) {
        chain.moves.push_back({below(rng, states), chance(rng, 0.5) ? chain.tau : below(rng, actions),
                               below(rng, states)});
    }
    // Labels follow the original states, mostly.
    for (unsigned l = below(rng, 3); l > 0; --l) {
        std::vector<unsigned> label;
        for (unsigned b = 0; b < base; ++b) {
            if (chance(rng, 0.4)) label.insert(label.end(), copies[b].begin(), copies[b].end());
        }
        if (chance(rng, 0.2)) label.push_back(below(rng, states));
        chain.labels.push_back(label);
    }
    chain.initial = {below(rng, states)};
    if (chance(rng, 0.3)) chain.initial.push_back(below(rng, states));
    chain.noInitialPartition = !markovOnly && chance(rng, 0.1);
    return chain;
}

Settings randomSettings(std::mt19937& rng) {
    Settings settings;
    settings.closure = below(rng, 3);
    settings.optimizeCofactors = chance(rng, 0.7);
    settings.prepartitioning = chance(rng, 0.2);
    settings.varorderChange = chance(rng, 0.1);
    settings.dynReorder = chance(rng, 0.1);
    return settings;
}

TEST(DifferentialTest, RandomChainsAgreeWithTheReference) {
    std::mt19937 rng(20240521);
    unsigned merged = 0, reorderings = 0;
    for (int round = 0; round < 300; ++round) {
        const ExplicitChain chain = randomChain(rng, false);
        Settings settings = randomSettings(rng);
        SCOPED_TRACE(testing::Message() << "round " << round << ", closure " << settings.closure << ", cofactors "
                                        << settings.optimizeCofactors << ", prepartitioning "
                                        << settings.prepartitioning << ", order change " << settings.varorderChange
                                        << ", reordering " << settings.dynReorder);
        const ReferenceQuotient reference = referenceBisimulation(chain);
        // One block at a time, then the blocks of each pass together: the
        // same partition in other numbers.
        const SymbolicChain symbolic(chain);
        expectSameAsReference(symbolic, runBisimulation(symbolic, settings), reference);
        settings.refineTogether = true;
        const SymbolicChain again(chain);
        {
            SCOPED_TRACE("blocks refined together");
            expectSameAsReference(again, runBisimulation(again, settings), reference);
        }
        reorderings += symbolic.manager().ReadReorderings();
        if (reference.blocks < int(std::count_if(reference.blockOf.begin(), reference.blockOf.end(),
                                                 [](int b) { return b >= 0; }))) {
            ++merged;
        }
        if (HasFailure()) break;
    }
    // The chains are not all trivial.
    EXPECT_GT(merged, 200u);
    EXPECT_GT(reorderings, 10u);
}

TEST(DifferentialTest, QuotientsKeepTransientProbabilitiesOfTheirBlocks) {
    std::mt19937 rng(77);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        ExplicitChain chain = randomChain(rng, true);
        chain.initial = {chain.initial[0]};
        const SymbolicChain symbolic(chain);
        const SymbolicResult result = runBisimulation(symbolic);

        const unsigned n = chain.encodings();
        std::vector<std::vector<double>> rates(n, std::vector<double>(n, 0.0));
        for (const auto& r : chain.rates) rates[r.first.first][r.first.second] += r.second;
        std::vector<std::vector<double>> lumped(n, std::vector<double>(n, 0.0));
        for (unsigned k = 0; k < n; ++k) {
            for (unsigned m = 0; m < n; ++m) lumped[k][m] = symbolic.rate(result.quotient.markovTransitions, k, m);
        }
        std::vector<double> start(n, 0.0), lumpedStart(n, 0.0);
        start[chain.initial[0]] = 1.0;
        lumpedStart[unsigned(symbolic.blockOf(result.partition, chain.initial[0]))] = 1.0;
        for (const double t : {0.25, 1.0, 3.0}) {
            const std::vector<double> p = transientDistribution(rates, start, t);
            const std::vector<double> q = transientDistribution(lumped, lumpedStart, t);
            std::vector<double> sums(n, 0.0);
            for (unsigned s = 0; s < n; ++s) sums[unsigned(symbolic.blockOf(result.partition, s))] += p[s];
            for (unsigned k = 0; k < n; ++k) EXPECT_NEAR(sums[k], q[k], 1e-12) << "block " << k << " at " << t;
        }
    }
}

// The stochastic signatures as the rates of each block summed afresh.
class FreshSums : public trelkin::WeakStochasticBisimulation {
    using Bisimulation = trelkin::WeakStochasticBisimulation;

public:
    using Bisimulation::Bisimulation;

    ADD computeStochasticSignature(const BDD& block) override {
        const ADD rates = (block & stableStates).Add() * system.markovTransitions;
        const ADD cumulative = (rates * partitionOnT().Add()).ExistAbstract(cubeTadd);
        return ((block & tauClosure).Add() * renameST(cumulative)).MaxAbstract(cubeTadd);
    }

    // Also sums the quotient's rates afresh, in the order in which the
    // quotient is made.
    void minimize() override {
        const trelkin::IMC before = system;
        Bisimulation::minimize();
        Cudd* const mgr = manager;
        const ADD cumulative = trelkin::internal::renameVariables(
            mgr, before.varK, before.varT, (partitionOnT().Add() * before.markovTransitions).ExistAbstract(cubeTadd));
        freshQuotientRates = trelkin::internal::renameVariables(mgr, before.varK, before.varS,
                                                                (partition.Add() * cumulative).MaxAbstract(cubeSadd));
    }

    ADD freshQuotientRates;
};

// Whether two diagrams of managers with the same variable order are the
// same to the bits of their leaves.
bool sameNodes(DdNode* a, DdNode* b, std::set<std::pair<DdNode*, DdNode*>>& seen) {
    if (Cudd_IsComplement(a) != Cudd_IsComplement(b)) return false;
    DdNode* const ra = Cudd_Regular(a);
    DdNode* const rb = Cudd_Regular(b);
    if (cuddIsConstant(ra) || cuddIsConstant(rb)) {
        if (!cuddIsConstant(ra) || !cuddIsConstant(rb)) return false;
        const double va = cuddV(ra), vb = cuddV(rb);
        return std::memcmp(&va, &vb, sizeof va) == 0;
    }
    if (ra->index != rb->index) return false;
    if (!seen.emplace(ra, rb).second) return true;
    return sameNodes(cuddT(ra), cuddT(rb), seen) && sameNodes(cuddE(ra), cuddE(rb), seen);
}

bool sameDiagram(const ABDD& a, const ABDD& b) {
    std::set<std::pair<DdNode*, DdNode*>> seen;
    return sameNodes(a.getNode(), b.getNode(), seen);
}

// Rates of few significant bits give sums that do not depend on their
// order; these do.
ExplicitChain withUnevenRates(ExplicitChain chain, std::mt19937& rng) {
    const double uneven[] = {0.1, 0.3, 1.0 / 3.0, 0.7, 2.9};
    for (auto& r : chain.rates) r.second *= uneven[below(rng, 5)];
    return chain;
}

// The sums of the rates into the blocks of partitions set by hand.
class BlockSums : public trelkin::WeakStochasticBisimulation {
    using Bisimulation = trelkin::WeakStochasticBisimulation;

public:
    using Bisimulation::Bisimulation;

    void setPartition(const BDD& p) { partition = p; }
    ADD sums(const BDD& sources) { return cumulativeRates(sources); }
    ADD sumsOfAll() { return cumulativeRatesOfAll(); }
    ADD freshSums(const BDD& sources) {
        return ((sources.Add() * system.markovTransitions) * partitionOnT().Add()).ExistAbstract(cubeTadd);
    }
};

// Partitions of random chains, each asked for the sums of its blocks again
// and again (so that the sums of all encodings serve them), and between
// partitions a new variable order: every sum is the one that summing
// afresh, in the present order, gives.
TEST(DifferentialTest, SumsIntoBlocksFollowThePartitionAndTheOrder) {
    std::mt19937 rng(99);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const ExplicitChain chain = withUnevenRates(randomChain(rng, true), rng);
        const SymbolicChain symbolic(chain);
        Cudd& mgr = symbolic.manager();
        BlockSums bisim(symbolic.imc);
        const unsigned n = chain.encodings();
        for (int partitions = 0; partitions < 4; ++partitions) {
            std::vector<BDD> blocks(n, mgr.bddZero());
            BDD partition = mgr.bddZero();
            for (unsigned e = 0; e < n; ++e) {
                const unsigned number = below(rng, n);
                blocks[number] |= symbolic.onS(e);
                partition |= symbolic.onS(e) & symbolic.onK(number);
            }
            bisim.setPartition(partition);
            for (int again = 0; again < 3; ++again) {
                for (const BDD& block : blocks) ASSERT_EQ(bisim.sums(block), bisim.freshSums(block));
            }
            ASSERT_EQ(bisim.sumsOfAll(), bisim.freshSums(mgr.bddOne()));
            std::vector<int> order(std::size_t(mgr.ReadSize()));
            for (std::size_t level = 0; level < order.size(); ++level) order[level] = mgr.ReadInvPerm(int(level));
            std::shuffle(order.begin(), order.end(), rng);
            mgr.ShuffleHeap(order.data());
            for (const BDD& block : blocks) ASSERT_EQ(bisim.sums(block), bisim.freshSums(block));
        }
    }
}

// Rates 0.1, 0.2 and 0.3 from one encoding into one block sum to 0.6 or to
// the next double above, as the order of the state bits groups them: the
// sums kept for a partition are not used in another order.
TEST(DifferentialTest, SumsIntoBlocksFollowTheOrderOfTheVariables) {
    ExplicitChain chain;
    chain.bits = 3;
    chain.numStates = 8;
    chain.rates = {{{0, 1}, 0.1}, {{0, 2}, 0.2}, {{0, 4}, 0.3}};
    const SymbolicChain symbolic(chain);
    Cudd& mgr = symbolic.manager();
    BlockSums bisim(symbolic.imc);
    bisim.setPartition(symbolic.set({0, 1, 2, 3, 4, 5, 6, 7}) & symbolic.onK(0));
    const BDD source = symbolic.onS(0);
    for (int again = 0; again < 4; ++again) ASSERT_EQ(bisim.sums(source), bisim.freshSums(source));
    const ADD before = bisim.freshSums(source);
    // The bits reversed, each with its S, T and X together.
    std::vector<int> order;
    for (int bit = 0; bit < 3; ++bit) {
        for (const auto* vars : {&symbolic.imc.varS, &symbolic.imc.varT, &symbolic.imc.varX}) {
            order.push_back(int((*vars)[std::size_t(bit)].NodeReadIndex()));
        }
    }
    for (int level = 9; level < mgr.ReadSize(); ++level) order.push_back(mgr.ReadInvPerm(level));
    mgr.ShuffleHeap(order.data());
    const ADD after = bisim.freshSums(source);
    ASSERT_NE(before, after);
    EXPECT_EQ(bisim.sums(source), after);
    EXPECT_EQ(bisim.sumsOfAll(), bisim.freshSums(mgr.bddOne()));
}

TEST(DifferentialTest, SignaturesAndQuotientAreTheDiagramsOfFreshSums) {
    std::mt19937 rng(4711);
    for (int round = 0; round < 150; ++round) {
        const ExplicitChain chain = withUnevenRates(randomChain(rng, chance(rng, 0.5)), rng);
        const Settings settings = randomSettings(rng);
        SCOPED_TRACE(testing::Message() << "round " << round << ", order change " << settings.varorderChange
                                        << ", reordering " << settings.dynReorder);
        // Each on a manager of its own: orders that a reordering leaves
        // depend on what the manager holds.
        const SymbolicChain symbolic(chain), freshSymbolic(chain);
        const SymbolicResult result = runBisimulation(symbolic, settings);
        FreshSums fresh(freshSymbolic.imc);
        const SymbolicResult freshResult = runBisimulation(fresh, freshSymbolic, settings);
        ASSERT_EQ(symbolic.manager().ReadSize(), freshSymbolic.manager().ReadSize());
        for (int level = 0; level < symbolic.manager().ReadSize(); ++level) {
            ASSERT_EQ(symbolic.manager().ReadInvPerm(level), freshSymbolic.manager().ReadInvPerm(level));
        }
        EXPECT_TRUE(sameDiagram(result.partition, freshResult.partition));
        EXPECT_TRUE(sameDiagram(result.quotient.markovTransitions, fresh.freshQuotientRates));
        EXPECT_TRUE(sameDiagram(result.quotient.markovTransitions, freshResult.quotient.markovTransitions));
        if (HasFailure()) break;
    }
}

}  // namespace
