// The symbolic bisimulation against the plain reference on random chains
// of up to 12 states, under random settings of the bisimulation; rates are
// dyadic so that no order of summation can split a block. Then the
// quotients of random Markov chains keep the transient probabilities of
// their blocks.

#include "ExplicitChain.h"
#include "Uniformisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
        const Settings settings = randomSettings(rng);
        SCOPED_TRACE(testing::Message() << "round " << round << ", closure " << settings.closure << ", cofactors "
                                        << settings.optimizeCofactors << ", prepartitioning "
                                        << settings.prepartitioning << ", order change " << settings.varorderChange
                                        << ", reordering " << settings.dynReorder);
        const SymbolicChain symbolic(chain);
        const ReferenceQuotient reference = referenceBisimulation(chain);
        expectSameAsReference(symbolic, runBisimulation(symbolic, settings), reference);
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

}  // namespace
