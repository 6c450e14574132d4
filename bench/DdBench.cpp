// Classic decision-diagram workloads and reordering. Each run uses a fresh
// manager made as the converter makes its managers; besides the time, every
// benchmark reports the peak of live nodes (sampled after each step and at
// every garbage collection), the peak of stored nodes (live or awaiting
// collection), the hit rate of the computed table and the node count of
// each of its results (counters ending in _nodes), which must not depend on
// how the package gets there.
//
// The larger cases (n queens 12, counter reachability at 18 and 20 bits)
// take minutes and a few hundred megabytes; they run only with --large.

#include "dd/Cudd.h"

#include "LargeCases.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

// Weak, so that the same source also measures a package without the count.
double Cudd_ReadSwapSteps(DdManager* dd) __attribute__((weak));

namespace {

// Samples the live nodes (for the peak) outside the timed region.
void sampleLive(benchmark::State& state, const Cudd& mgr) {
    state.PauseTiming();
    mgr.ReadNodeCount();
    state.ResumeTiming();
}

void report(benchmark::State& state, const Cudd& mgr, double resultNodes) {
    const double lookups = mgr.ReadCacheLookUps();
    state.counters["peak_live"] = mgr.ReadPeakLiveNodeCount();
    state.counters["peak_nodes"] = double(mgr.ReadPeakNodeCount());
    state.counters["cache_hit_%"] = lookups > 0 ? 100.0 * mgr.ReadCacheHits() / lookups : 0.0;
    state.counters["result_nodes"] = resultNodes;
    state.counters["cache_slots"] = Cudd_ReadCacheSlots(mgr.getManager());
}

// After a reordering: its swaps of adjacent levels, and a checksum of the
// order it left (order_code), which must not depend on how the package
// gets there either.
void reportOrder(benchmark::State& state, const Cudd& mgr) {
    if (Cudd_ReadSwapSteps != nullptr) state.counters["swaps"] = Cudd_ReadSwapSteps(mgr.getManager());
    std::uint64_t code = 0;
    for (int level = 0; level < mgr.ReadSize(); ++level) {
        code = (code * 1000003 + std::uint64_t(mgr.ReadInvPerm(level))) % 2147483647;
    }
    state.counters["order_code"] = double(code);
}

// ---- n queens: one variable per square, row-major ----

BDD queens(benchmark::State& state, const Cudd& mgr, int n) {
    std::vector<BDD> x;
    for (int i = 0; i < n * n; ++i) x.push_back(mgr.bddVar(i));
    auto at = [&](int r, int c) { return x[r * n + c]; };
    BDD result = mgr.bddOne();
    for (int r = 0; r < n; ++r) {
        BDD row = mgr.bddZero();
        for (int c = 0; c < n; ++c) row |= at(r, c);
        result &= row;
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            BDD free = mgr.bddOne();
            for (int k = 0; k < n; ++k) {
                if (k != c) free &= !at(r, k);
                if (k != r) free &= !at(k, c);
                const int d1 = c + k - r, d2 = c - k + r;
                if (k != r && d1 >= 0 && d1 < n) free &= !at(k, d1);
                if (k != r && d2 >= 0 && d2 < n) free &= !at(k, d2);
            }
            result &= ~at(r, c) | free;
        }
        sampleLive(state, mgr);
    }
    return result;
}

void checkQueens(const BDD& q, int n) {
    static const double solutions[] = {1, 0, 0, 2, 10, 4, 40, 92, 352, 724, 2680, 14200};
    if (q.CountMinterm(n * n) != solutions[n - 1]) throw std::logic_error("wrong number of solutions");
}

void BM_Queens(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        Cudd mgr(0, 0, 256, 262144, 0);
        const BDD q = queens(state, mgr, n);
        checkQueens(q, n);
        state.PauseTiming();
        report(state, mgr, q.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Queens)->DenseRange(8, 11)->Unit(benchmark::kMillisecond);

// ---- reachability by relational products ----

struct Relation {
    std::vector<BDD> s, t;  // present- and next-state bits, interleaved in the order
    BDD trans;
    BDD cubeS;
};

Relation stateBits(const Cudd& mgr, int n) {
    Relation r;
    r.cubeS = mgr.bddOne();
    for (int i = 0; i < n; ++i) {
        r.s.push_back(mgr.bddVar(2 * i));
        r.t.push_back(mgr.bddVar(2 * i + 1));
        r.cubeS &= r.s.back();
    }
    return r;
}

// Breadth-first search from state 0; returns the reached set.
BDD reach(benchmark::State& state, const Cudd& mgr, const Relation& r, int& steps) {
    BDD init = mgr.bddOne();
    for (const BDD& v : r.s) init &= !v;
    BDD reached = init, frontier = init;
    steps = 0;
    while (!frontier.IsZero()) {
        const BDD image = frontier.AndAbstract(r.trans, r.cubeS).SwapVariables(r.t, r.s);
        frontier = image - reached;
        reached |= frontier;
        ++steps;
        if ((steps & 63) == 0) sampleLive(state, mgr);
    }
    sampleLive(state, mgr);
    return reached;
}

// n-bit counter: t = s + 1 modulo 2^n.
Relation counter(const Cudd& mgr, int n) {
    Relation r = stateBits(mgr, n);
    r.trans = mgr.bddOne();
    BDD carry = mgr.bddOne();
    for (int i = 0; i < n; ++i) {
        r.trans &= r.t[i].Xnor(r.s[i] ^ carry);
        carry &= r.s[i];
    }
    return r;
}

// 2^n steps.
void BM_CounterReachability(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        Cudd mgr(0, 0, 256, 262144, 0);
        const Relation r = counter(mgr, n);
        int steps = 0;
        const BDD reached = reach(state, mgr, r, steps);
        if (!reached.IsOne() || steps != (1 << n)) throw std::logic_error("wrong reachable set");
        state.PauseTiming();
        state.counters["reached_nodes"] = reached.nodeCount();
        report(state, mgr, r.trans.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CounterReachability)->Arg(10)->Arg(12)->Arg(14)->Unit(benchmark::kMillisecond);

// n independent two-state components, interleaved: one toggles per step.
void BM_ComponentsReachability(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        Cudd mgr(0, 0, 256, 262144, 0);
        Relation r = stateBits(mgr, n);
        std::vector<BDD> same;
        for (int i = 0; i < n; ++i) same.push_back(r.t[i].Xnor(r.s[i]));
        r.trans = mgr.bddZero();
        for (int i = 0; i < n; ++i) {
            BDD move = r.t[i] ^ r.s[i];
            for (int j = 0; j < n; ++j) {
                if (j != i) move &= same[j];
            }
            r.trans |= move;
        }
        int steps = 0;
        const BDD reached = reach(state, mgr, r, steps);
        if (!reached.IsOne() || steps != n + 1) throw std::logic_error("wrong reachable set");
        state.PauseTiming();
        state.counters["reached_nodes"] = reached.nodeCount();
        report(state, mgr, r.trans.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ComponentsReachability)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// ---- ADD arithmetic on matrices with interleaved row and column bits ----

struct MatrixVars {
    std::vector<ADD> row, col, mid;
    ADD cubeRow, cubeMid;
};

// Variables r_i, m_i, c_i interleaved from the most significant bit down.
MatrixVars matrixVars(const Cudd& mgr, int k) {
    MatrixVars v;
    v.cubeRow = mgr.addOne();
    v.cubeMid = mgr.addOne();
    for (int i = 0; i < k; ++i) {
        v.row.push_back(mgr.addVar(3 * i));
        v.mid.push_back(mgr.addVar(3 * i + 1));
        v.col.push_back(mgr.addVar(3 * i + 2));
        v.cubeRow *= v.row.back();
        v.cubeMid *= v.mid.back();
    }
    return v;
}

ADD minterm(const Cudd& mgr, const std::vector<ADD>& vars, unsigned value) {
    ADD m = mgr.addOne();
    for (std::size_t i = 0; i < vars.size(); ++i) m *= (value >> (vars.size() - 1 - i)) & 1 ? vars[i] : ~vars[i];
    return m;
}

// A sparse random matrix over (a, b): a band around the diagonal plus a few
// scattered entries, values from a small set.
ADD randomMatrix(const Cudd& mgr, const std::vector<ADD>& a, const std::vector<ADD>& b, int k, std::mt19937& rng) {
    static const double values[] = {0.5, 1, 2, 3};
    const unsigned size = 1u << k;
    ADD m = mgr.addZero();
    for (unsigned r = 0; r < size; ++r) {
        ADD entries = mgr.addZero();
        for (unsigned d : {0u, 1u, size - 1, unsigned(rng() % size)}) {
            entries += minterm(mgr, b, (r + d) % size) * mgr.constant(values[rng() % 4]);
        }
        m += minterm(mgr, a, r) * entries;
    }
    return m;
}

void BM_AddMatrixProducts(benchmark::State& state) {
    const int k = int(state.range(0));
    for (auto _ : state) {
        Cudd mgr(0, 0, 256, 262144, 0);
        std::mt19937 rng(42);
        const MatrixVars v = matrixVars(mgr, k);
        const ADD a = randomMatrix(mgr, v.row, v.mid, k, rng);
        const ADD b = randomMatrix(mgr, v.mid, v.col, k, rng);
        sampleLive(state, mgr);
        // Matrix product and sum.
        const ADD ab = (a * b).ExistAbstract(v.cubeMid);
        ADD sum = ab + a.SwapVariables(v.mid, v.col);
        sampleLive(state, mgr);
        // Vector-matrix products: vec over the rows, renamed back after each.
        ADD vec = mgr.constant(1.0 / (1u << k));
        for (int step = 0; step < 8; ++step) {
            vec = (vec * sum).ExistAbstract(v.cubeRow).SwapVariables(v.col, v.row);
            sampleLive(state, mgr);
        }
        state.PauseTiming();
        state.counters["a_nodes"] = a.nodeCount();
        state.counters["b_nodes"] = b.nodeCount();
        state.counters["sum_nodes"] = sum.nodeCount();
        state.counters["vec_nodes"] = vec.nodeCount();
        report(state, mgr, ab.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddMatrixProducts)->Arg(6)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

// ---- variable order ----

// x_i y_i summed over n pairs with every x above every y (2^(n+1) nodes)
// reordered by sifting or group sifting (2n nodes).
void BM_SiftPairs(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto method = Cudd_ReorderingType(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        Cudd mgr(0, 0, 256, 262144, 0);
        BDD f = mgr.bddZero();
        for (int i = 0; i < n; ++i) f |= mgr.bddVar(i) & mgr.bddVar(i + n);
        const int before = f.nodeCount();
        state.ResumeTiming();
        mgr.ReduceHeap(method);
        state.PauseTiming();
        if (f.nodeCount() != 2 * n + 1) throw std::logic_error("sifting missed the interleaved order");
        state.counters["nodes_before"] = before;
        reportOrder(state, mgr);
        report(state, mgr, f.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SiftPairs)
    ->ArgsProduct({{10, 14, 16}, {CUDD_REORDER_SIFT, CUDD_REORDER_GROUP_SIFT}})
    ->Unit(benchmark::kMillisecond);

// n queens built with automatic group sifting from a threshold of 1000
// live nodes.
void BM_QueensAutomaticReordering(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        Cudd mgr(0, 0, 256, 262144, 0);
        mgr.SetNextReordering(1000);
        mgr.AutodynEnable(CUDD_REORDER_GROUP_SIFT);
        const BDD q = queens(state, mgr, n);
        checkQueens(q, n);
        state.PauseTiming();
        state.counters["reorderings"] = mgr.ReadReorderings();
        reportOrder(state, mgr);
        report(state, mgr, q.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueensAutomaticReordering)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

// The state bits of a counter relation moved between the interleaved order
// and the order with all present-state bits first, diagrams alive.
void BM_ShuffleCounterRelation(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Cudd mgr(0, 0, 256, 262144, 0);
        const Relation r = counter(mgr, n);
        std::vector<int> split, interleaved;
        for (int i = 0; i < n; ++i) split.push_back(2 * i);
        for (int i = 0; i < n; ++i) split.push_back(2 * i + 1);
        for (int i = 0; i < 2 * n; ++i) interleaved.push_back(i);
        state.ResumeTiming();
        mgr.ShuffleHeap(split.data());
        const double spread = r.trans.nodeCount();
        mgr.ShuffleHeap(interleaved.data());
        state.PauseTiming();
        state.counters["nodes_split"] = spread;
        reportOrder(state, mgr);
        report(state, mgr, r.trans.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShuffleCounterRelation)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

// The pairs of BM_SiftPairs (6 of them) spread over 2^14 variables, most of
// which have no nodes, as in a manager that the reader of dumps made: sifting
// (4), group sifting (14), or a shuffle to the reverse order (0).
void BM_ReorderAmongManyVariables(benchmark::State& state) {
    const int n = 1 << 14, pairs = 6;
    const int method = int(state.range(0));
    std::vector<int> reversed;
    for (int level = 0; level < n; ++level) reversed.push_back(n - 1 - level);
    for (auto _ : state) {
        state.PauseTiming();
        Cudd mgr(0, 0, 256, 262144, 0);
        mgr.bddVar(n - 1);
        BDD f = mgr.bddZero();
        for (int i = 0; i < pairs; ++i) f |= mgr.bddVar(5 + 997 * i) & mgr.bddVar(n / 2 + 997 * i);
        const int before = f.nodeCount();
        state.ResumeTiming();
        if (method == 0) {
            mgr.ShuffleHeap(reversed.data());
        } else {
            mgr.ReduceHeap(Cudd_ReorderingType(method));
        }
        state.PauseTiming();
        state.counters["nodes_before"] = before;
        reportOrder(state, mgr);
        report(state, mgr, f.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReorderAmongManyVariables)
    ->Arg(0)
    ->Arg(CUDD_REORDER_SIFT)
    ->Arg(CUDD_REORDER_GROUP_SIFT)
    ->Unit(benchmark::kMillisecond);

// ---- counting ----

// Exact count of x_i y_i summed over n pairs (2^(n+1) nodes in the order
// with every x above every y) in a manager of 2000 variables, the pairs on
// every fourth variable.
void BM_CountMintermExact(benchmark::State& state) {
    const int n = int(state.range(0));
    const int vars = 2000;
    for (auto _ : state) {
        state.PauseTiming();
        Cudd mgr(0, 0, 256, 262144, 0);
        mgr.bddVar(vars - 1);
        BDD f = mgr.bddZero();
        for (int i = 0; i < n; ++i) f |= mgr.bddVar(4 * i) & mgr.bddVar(4 * (i + n));
        state.ResumeTiming();
        const mpz_class count = f.CountMintermExact(vars);
        state.PauseTiming();
        mpz_class all, none;
        mpz_ui_pow_ui(all.get_mpz_t(), 4, unsigned(n));
        mpz_ui_pow_ui(none.get_mpz_t(), 3, unsigned(n));
        if (count != (all - none) << (vars - 2 * n)) throw std::logic_error("wrong exact count");
        report(state, mgr, f.nodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CountMintermExact)->Arg(14)->Arg(17)->Unit(benchmark::kMillisecond);

// ---- larger cases, on request ----

void registerLarge() {
    benchmark::RegisterBenchmark("Large/Queens", BM_Queens)->Arg(12)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Large/CounterReachability", BM_CounterReachability)
        ->Arg(18)
        ->Arg(20)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, registerLarge); }
