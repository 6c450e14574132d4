// Minimisation by weak stochastic bisimulation of composed systems, built
// directly as decision diagrams in the layout of the converter's chains
// (present, next and auxiliary state bits interleaved at the top, most
// significant bit first; action bits; block-number bits at the bottom):
// - n identical components that fail (rate 0.5) and are repaired (rate 2),
//   without labels: n + 1 blocks, the number of failed components;
// - a fault tree, the OR of g AND gates over m such components each, with
//   the label "system down": one block per multiset of failure counts of
//   the gates;
// - n components whose failures are detected by an internal step before
//   the repair starts: a failed component behaves like a detected one, so
//   again n + 1 blocks of states.
// Timed: the bisimulation from construction to the quotient, as the
// converter runs it; the counters split it into the relation and the
// quotient. Each case checks its number of blocks.
// The larger identical-component cases (n from 28 to 64) run only with
// --large.

#include "trelkin-1.5/src/Options.h"
#include "trelkin-1.5/src/StableDivergence.h"

#include "LargeCases.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const double kFail = 0.5;
const double kRepair = 2.0;

// A system on `bits` state bits and one action bit (action 0 internal).
class ComposedSystem {
public:
    explicit ComposedSystem(unsigned bits) : mgr(std::make_unique<Cudd>(0, 0, 256, 262144, 0)), imc(mgr.get()) {
        std::vector<BDD> S(bits), T(bits), X(bits), A(1), K(bits);
        for (unsigned i = bits; i-- > 0;) {
            S[i] = mgr->bddVar();
            T[i] = mgr->bddVar();
            X[i] = mgr->bddVar();
        }
        A[0] = mgr->bddVar();
        for (unsigned i = bits; i-- > 0;) K[i] = mgr->bddVar();
        imc.setVariables(S, T, X, A, K);
        trelkin::VarInfoTable table(std::size_t(mgr->ReadSize()));
        const auto role = [&table](const BDD& v, trelkin::VarType type) {
            table[v.NodeReadIndex()].index = v.NodeReadIndex();
            table[v.NodeReadIndex()].type = type;
        };
        for (unsigned i = 0; i < bits; ++i) {
            role(S[i], trelkin::VAR_PRESENT);
            role(T[i], trelkin::VAR_NEXT);
            role(X[i], trelkin::VAR_AUX);
            role(K[i], trelkin::VAR_BLOCKNUM);
        }
        role(A[0], trelkin::VAR_ACTION);
        imc.setVarInfo(table);
        imc.setTau(!A[0]);
        imc.setStates(mgr->bddOne());
        BDD initial = mgr->bddOne();
        for (const BDD& s : S) initial &= !s;
        imc.setInitialStates(initial);
    }

    // Bits [first, first + count) unchanged from S to T, for every
    // component but one: eqOthers[c] for components of `width` bits.
    std::vector<BDD> unchangedOthers(unsigned components, unsigned width) const {
        std::vector<BDD> same(components, mgr->bddOne());
        for (unsigned c = 0; c < components; ++c) {
            for (unsigned b = 0; b < width; ++b) same[c] &= imc.varS[c * width + b].Xnor(imc.varT[c * width + b]);
        }
        std::vector<BDD> prefix(components + 1, mgr->bddOne()), suffix(components + 1, mgr->bddOne());
        for (unsigned c = 0; c < components; ++c) prefix[c + 1] = prefix[c] & same[c];
        for (unsigned c = components; c-- > 0;) suffix[c] = suffix[c + 1] & same[c];
        std::vector<BDD> others(components);
        for (unsigned c = 0; c < components; ++c) others[c] = prefix[c] & suffix[c + 1];
        return others;
    }

    ADD rate(const BDD& pairs, double r) const { return pairs.Add() * mgr->constant(r); }

    std::unique_ptr<Cudd> mgr;
    trelkin::IMC imc;
};

// Component c on bit c: 0 up, 1 failed.
std::unique_ptr<ComposedSystem> identicalComponents(unsigned n) {
    auto system = std::make_unique<ComposedSystem>(n);
    trelkin::IMC& imc = system->imc;
    const std::vector<BDD> others = system->unchangedOthers(n, 1);
    ADD rates = system->mgr->addZero();
    for (unsigned c = 0; c < n; ++c) {
        const BDD& s = imc.varS[c];
        const BDD& t = imc.varT[c];
        rates += system->rate(~s & t & others[c], kFail) + system->rate(s & ~t & others[c], kRepair);
    }
    imc.setMarkovTransitions(rates);
    return system;
}

// Components c * 2 and c * 2 + 1 bits: 00 up, 01 failed, 10 detected; 11
// is no state.
std::unique_ptr<ComposedSystem> detectedFailures(unsigned n) {
    auto system = std::make_unique<ComposedSystem>(2 * n);
    trelkin::IMC& imc = system->imc;
    const std::vector<BDD> others = system->unchangedOthers(n, 2);
    BDD states = system->mgr->bddOne();
    for (unsigned c = 0; c < n; ++c) states &= !(imc.varS[2 * c] & imc.varS[2 * c + 1]);
    const BDD statesT = imc.varT.empty() ? states : states.SwapVariables(imc.varS, imc.varT);
    ADD rates = system->mgr->addZero();
    BDD detections = system->mgr->bddZero();
    for (unsigned c = 0; c < n; ++c) {
        const BDD& s0 = imc.varS[2 * c];
        const BDD& s1 = imc.varS[2 * c + 1];
        const BDD& t0 = imc.varT[2 * c];
        const BDD& t1 = imc.varT[2 * c + 1];
        const BDD up = ~s0 & ~s1, failed = s0 & ~s1, detected = ~s0 & s1;
        rates += system->rate(up & t0 & ~t1 & others[c], kFail) + system->rate(detected & ~t0 & ~t1 & others[c], kRepair);
        detections |= failed & ~t0 & t1 & others[c];
    }
    const BDD inside = states & statesT;
    imc.setStates(states);
    imc.setMarkovTransitions(rates * inside.Add());
    imc.setTransitions(detections & inside & imc.tau);
    return system;
}

unsigned binomial(unsigned n, unsigned k) {
    unsigned long long r = 1;
    for (unsigned i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return unsigned(r);
}

struct Minimised {
    double blocks;       // numbers in use
    double stateBlocks;  // numbers of blocks that hold a state
    double quotientNodes;
    double relationSeconds;
    double quotientSeconds;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Minimised minimise(const trelkin::IMC& imc) {
    const auto start = std::chrono::steady_clock::now();
    trelkin::WeakStochasticBisimulation bisim(imc);
    bisim.setVerbosity(0);
    bisim.setClosureAlgorithm(trelkin::ClosureAlgorithm(trelkin::options::closure_algo));
    bisim.computeBisimulation();
    const BDD partition = bisim.getPartition();
    const double relationSeconds = secondsSince(start);
    const auto quotientStart = std::chrono::steady_clock::now();
    bisim.minimize();
    const double quotientSeconds = secondsSince(quotientStart);
    const trelkin::IMC quotient = bisim.getSystem();
    Cudd& mgr = *imc.manager;
    BDD cubeS = mgr.bddOne();
    for (const BDD& s : imc.varS) cubeS &= s;
    const int k = int(imc.varK.size());
    return Minimised{partition.ExistAbstract(cubeS).CountMinterm(k),
                     (partition & imc.states).ExistAbstract(cubeS).CountMinterm(k),
                     double(quotient.transitions.nodeCount() + quotient.markovTransitions.nodeCount()),
                     relationSeconds, quotientSeconds};
}

// Every iteration builds its system afresh (untimed), so that no result
// of an earlier run waits in the manager's tables.
template <typename Build>
void run(benchmark::State& state, Build build, double expectedStateBlocks) {
    Minimised result{};
    double states = 0, peakNodes = 0, collections = 0, lookups = 0, hitRate = 0, cacheSlots = 0;
    double relationSeconds = 0, quotientSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<ComposedSystem> system = build();
        state.ResumeTiming();
        result = minimise(system->imc);
        state.PauseTiming();
        relationSeconds += result.relationSeconds;
        quotientSeconds += result.quotientSeconds;
        if (result.stateBlocks != expectedStateBlocks) throw std::logic_error("wrong number of blocks");
        states = system->imc.states.CountMinterm(int(system->imc.varS.size()));
        const Cudd& mgr = *system->mgr;
        peakNodes = double(mgr.ReadPeakNodeCount());
        collections = mgr.ReadGarbageCollections();
        lookups = mgr.ReadCacheLookUps();
        hitRate = mgr.ReadCacheLookUps() > 0 ? 100.0 * mgr.ReadCacheHits() / mgr.ReadCacheLookUps() : 0.0;
        cacheSlots = Cudd_ReadCacheSlots(mgr.getManager());
        state.ResumeTiming();
    }
    state.counters["states"] = states;
    state.counters["blocks"] = result.blocks;
    state.counters["state_blocks"] = result.stateBlocks;
    state.counters["quotient_nodes"] = result.quotientNodes;
    state.counters["peak_nodes"] = peakNodes;
    state.counters["collections"] = collections;
    state.counters["cache_lookups"] = lookups;
    state.counters["cache_hit_%"] = hitRate;
    state.counters["cache_slots"] = cacheSlots;
    state.counters["relation_s"] = benchmark::Counter(relationSeconds, benchmark::Counter::kAvgIterations);
    state.counters["quotient_s"] = benchmark::Counter(quotientSeconds, benchmark::Counter::kAvgIterations);
}

void BM_IdenticalComponents(benchmark::State& state) {
    const unsigned n = unsigned(state.range(0));
    const auto build = [n] {
        auto system = identicalComponents(n);
        system->imc.initialPartition = {system->mgr->bddOne()};
        return system;
    };
    run(state, build, n + 1);
}
BENCHMARK(BM_IdenticalComponents)->DenseRange(8, 24, 2)->Unit(benchmark::kMillisecond);

// g gates of m components: the system is down when all components of some
// gate have failed.
void BM_FaultTree(benchmark::State& state) {
    const unsigned g = unsigned(state.range(0));
    const unsigned m = unsigned(state.range(1));
    const auto build = [g, m] {
        auto system = identicalComponents(g * m);
        const trelkin::IMC& imc = system->imc;
        BDD down = system->mgr->bddZero();
        for (unsigned gate = 0; gate < g; ++gate) {
            BDD all = system->mgr->bddOne();
            for (unsigned c = 0; c < m; ++c) all &= imc.varS[gate * m + c];
            down |= all;
        }
        system->imc.initialPartition = {down, !down};
        return system;
    };
    run(state, build, binomial(m + g, g));
}
BENCHMARK(BM_FaultTree)
    ->Args({2, 4})
    ->Args({3, 4})
    ->Args({4, 4})
    ->Args({4, 5})
    ->Args({5, 4})
    ->Args({4, 6})
    ->Unit(benchmark::kMillisecond);

void BM_DetectedFailures(benchmark::State& state) {
    const unsigned n = unsigned(state.range(0));
    const auto build = [n] {
        auto system = detectedFailures(n);
        system->imc.initialPartition = {system->mgr->bddOne()};
        return system;
    };
    run(state, build, n + 1);
}
BENCHMARK(BM_DetectedFailures)->DenseRange(4, 12, 2)->Unit(benchmark::kMillisecond);

// ---- larger cases, on request ----

void registerLarge() {
    benchmark::RegisterBenchmark("Large/IdenticalComponents", BM_IdenticalComponents)
        ->DenseRange(28, 64, 4)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, registerLarge); }
