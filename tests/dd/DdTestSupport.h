#ifndef TESTS_DD_DDTESTSUPPORT_H
#define TESTS_DD_DDTESTSUPPORT_H

// Brute-force reference for the decision-diagram tests: functions of kVars
// variables as truth tables (entry a holds the value at the assignment
// whose bit i is variable i), conversion to and from diagrams, and a
// fixture parameterised by how often garbage is collected.

#include "dd/Cudd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ddtest {

constexpr int kVars = 10;
constexpr unsigned kSize = 1u << kVars;

using Table = std::vector<bool>;
using Values = std::vector<double>;

enum class GcMode { Normal, EveryOperation, EveryFewNodes };

inline std::string gcModeName(const testing::TestParamInfo<GcMode>& info) {
    switch (info.param) {
        case GcMode::Normal:
            return "Normal";
        case GcMode::EveryOperation:
            return "GcEveryOperation";
        case GcMode::EveryFewNodes:
            return "GcEveryFewNodes";
    }
    return "Unknown";
}

inline bool evalBdd(const BDD& f, unsigned a) {
    DdNode* n = f.getNode();
    while (!Cudd_IsConstant(n)) {
        DdNode* r = Cudd_Regular(n);
        DdNode* child = (a >> r->index) & 1 ? cuddT(r) : cuddE(r);
        n = Cudd_NotCond(child, Cudd_IsComplement(n));
    }
    return !Cudd_IsComplement(n);
}

inline double evalAdd(const ADD& f, unsigned a) {
    DdNode* n = f.getNode();
    while (!cuddIsConstant(n)) n = (a >> n->index) & 1 ? cuddT(n) : cuddE(n);
    return cuddV(n);
}

inline Table tableOf(const BDD& f) {
    Table t(kSize);
    for (unsigned a = 0; a < kSize; ++a) t[a] = evalBdd(f, a);
    return t;
}

inline Values valuesOf(const ADD& f) {
    Values v(kSize);
    for (unsigned a = 0; a < kSize; ++a) v[a] = evalAdd(f, a);
    return v;
}

template <typename T, typename F>
T tabulate(F f) {
    T t(kSize);
    for (unsigned a = 0; a < kSize; ++a) t[a] = f(a);
    return t;
}

// Over the assignments b that agree with a outside mask.
inline bool anyOver(const Table& t, unsigned a, unsigned mask) {
    const unsigned base = a & ~mask;
    for (unsigned s = mask;; s = (s - 1) & mask) {
        if (t[base | s]) return true;
        if (s == 0) return false;
    }
}

inline double sumOver(const Values& v, unsigned a, unsigned mask) {
    const unsigned base = a & ~mask;
    double sum = 0;
    for (unsigned s = mask;; s = (s - 1) & mask) {
        sum += v[base | s];
        if (s == 0) return sum;
    }
}

inline double maxOver(const Values& v, unsigned a, unsigned mask) {
    const unsigned base = a & ~mask;
    double m = v[base];
    for (unsigned s = mask; s != 0; s = (s - 1) & mask) m = std::max(m, v[base | s]);
    return m;
}

// The assignment whose variable i takes the value of variable p[i] in a.
inline unsigned permuted(unsigned a, const std::vector<int>& p) {
    unsigned b = 0;
    for (int i = 0; i < kVars; ++i) b |= ((a >> p[i]) & 1u) << i;
    return b;
}

// a with the values of variables xs[i] and ys[i] exchanged.
inline unsigned swapped(unsigned a, const std::vector<int>& xs, const std::vector<int>& ys) {
    unsigned b = a;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        b &= ~(1u << xs[i]) & ~(1u << ys[i]);
        b |= (((a >> ys[i]) & 1u) << xs[i]) | (((a >> xs[i]) & 1u) << ys[i]);
    }
    return b;
}

// Nodes reachable from the roots, constants one and zero left out: what
// Cudd_ReadNodeCount counts when the roots are every referenced diagram.
// Internal nodes and constants separately.
struct Reach {
    long internal = 0;
    long constants = 0;
};

inline Reach reachable(DdManager* dd, const std::vector<DdNode*>& roots) {
    std::vector<DdNode*> stack;
    std::set<DdNode*> seen;
    for (DdNode* r : roots) stack.push_back(Cudd_Regular(r));
    Reach reach;
    while (!stack.empty()) {
        DdNode* n = stack.back();
        stack.pop_back();
        if (!seen.insert(n).second) continue;
        if (Cudd_IsConstant(n)) {
            if (n != Cudd_ReadOne(dd) && n != Cudd_ReadZero(dd)) ++reach.constants;
            continue;
        }
        ++reach.internal;
        stack.push_back(Cudd_Regular(cuddT(n)));
        stack.push_back(Cudd_Regular(cuddE(n)));
    }
    return reach;
}


class DdTest : public testing::TestWithParam<GcMode> {
protected:
    void SetUp() override {
        // Small tables, so that subtables grow and cache entries collide.
        mgr = std::make_unique<Cudd>(0, 0, 8, 1024, 0);
        if (GetParam() == GcMode::EveryOperation) mgr->SetGcStress(true, 0);
        if (GetParam() == GcMode::EveryFewNodes) mgr->SetGcStress(false, 7);
        for (int i = 0; i < kVars; ++i) {
            x.push_back(mgr->bddVar(i));
            ax.push_back(mgr->addVar(i));
        }
    }

    void TearDown() override {
        x.clear();
        ax.clear();
        // Every handle is gone: no node may keep a reference.
        EXPECT_EQ(Cudd_CheckZeroRef(mgr->getManager()), 0);
    }

    // The node count is what the given diagrams and the variables reach,
    // and a collection keeps exactly the internal nodes among them (every
    // projection function has a handle). The diagrams must be all that is
    // referenced.
    void expectNodeCountOf(const std::vector<BDD>& bdds, const std::vector<ADD>& adds) {
        std::vector<DdNode*> roots;
        for (const BDD& f : bdds) roots.push_back(f.getNode());
        for (const BDD& f : x) roots.push_back(f.getNode());
        for (const ADD& f : adds) roots.push_back(f.getNode());
        for (const ADD& f : ax) roots.push_back(f.getNode());
        const Reach reach = reachable(mgr->getManager(), roots);
        EXPECT_EQ(mgr->ReadNodeCount(), reach.internal + reach.constants);
        mgr->GarbageCollect();
        EXPECT_EQ(Cudd_ReadKeys(mgr->getManager()), reach.internal);
        EXPECT_EQ(mgr->ReadNodeCount(), reach.internal + reach.constants);
    }

    // A random function of a random subset of the variables.
    Table randomTable() {
        const unsigned support = rng() & (kSize - 1);
        Table base(kSize);
        for (unsigned a = 0; a < kSize; ++a) base[a] = rng() & 1;
        return tabulate<Table>([&](unsigned a) { return bool(base[a & support]); });
    }

    Values randomValues() {
        static const double choices[] = {0, 0, 0, 1, 2, 0.5, -1, 3};
        const unsigned support = rng() & (kSize - 1);
        Values base(kSize);
        for (unsigned a = 0; a < kSize; ++a) base[a] = choices[rng() % 8];
        return tabulate<Values>([&](unsigned a) { return base[a & support]; });
    }

    BDD bddOf(const Table& t, int var = 0, unsigned a = 0) {
        if (var == kVars) return t[a] ? mgr->bddOne() : mgr->bddZero();
        return x[var].Ite(bddOf(t, var + 1, a | (1u << var)), bddOf(t, var + 1, a));
    }

    ADD addOf(const Values& v, int var = 0, unsigned a = 0) {
        if (var == kVars) return mgr->constant(v[a]);
        return ax[var].Ite(addOf(v, var + 1, a | (1u << var)), addOf(v, var + 1, a));
    }

    // Positive cube of the variables in mask.
    BDD cubeOf(unsigned mask) { return literalCube(mask, mask); }
    ADD addCubeOf(unsigned mask) { return cubeOf(mask).Add(); }

    // Conjunction of the literals of the variables in mask, positive where
    // signs has a 1.
    BDD literalCube(unsigned mask, unsigned signs) {
        BDD c = mgr->bddOne();
        for (int i = 0; i < kVars; ++i) {
            if ((mask >> i) & 1) c &= (signs >> i) & 1 ? x[i] : !x[i];
        }
        return c;
    }

    // A random permutation of the variable indices.
    std::vector<int> randomPermutation() {
        std::vector<int> p(kVars);
        for (int i = 0; i < kVars; ++i) p[i] = i;
        std::shuffle(p.begin(), p.end(), rng);
        return p;
    }

    std::unique_ptr<Cudd> mgr;
    std::vector<BDD> x;
    std::vector<ADD> ax;
    std::mt19937 rng{12345};
};

}  // namespace ddtest

#endif
