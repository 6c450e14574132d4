/*
 * Represents relations between states as BDDs and composes them by moving both operands onto the
 * middle vector X and abstracting it. The constructor prepares the cubes and equality relations
 * that the renamings need, and the closure algorithms are built on those renamings.
 * computeTauClosure keeps its result in tauClosure, so the algorithm must be chosen before its
 * first call. The reordering hooks share the node count through a global.
 */
#include "trelkin-1.5/src/GenericBisimulation.h"

#include "trelkin-1.5/src/ComputeCube.h"
#include "trelkin-1.5/src/Options.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <unordered_map>
#include <utility>

namespace trelkin {

namespace internal {
unsigned nodes_before = 0;
}  // namespace internal

// CUDD passes the method as an integer inside the pointer, which is therefore never dereferenced.
// Returning 1 reports success; 0 would make the reordering fail.
int ReorderStart(DdManager* manager, const char*, void* method) {
    if (options::verbosity == 0) return 1;
    internal::nodes_before = unsigned(Cudd_ReadNodeCount(manager));
    std::cout << "[INFO] Reordering ";
    switch (Cudd_ReorderingType(reinterpret_cast<std::uintptr_t>(method))) {
        case CUDD_REORDER_SIFT:
            std::cout << "using sifting ... ";
            break;
        case CUDD_REORDER_GROUP_SIFT:
            std::cout << "using group sifting ... ";
            break;
        default:
            std::cout << "... ";
            break;
    }
    std::cout.flush();
    return 1;
}

int ReorderEnd(DdManager* manager, const char*, void* startTime) {
    if (options::verbosity == 0) return 1;
    // The pointer carries the start time in milliseconds: a start of 1200 and an end of 3450 print
    // as 2.25 s.
    const long start = long(reinterpret_cast<std::uintptr_t>(startTime));
    const std::ios_base::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    std::cout << "finished (" << std::fixed << std::setprecision(2) << double(util_cpu_time() - start) / 1000.0
              << " s, " << internal::nodes_before << " --> " << Cudd_ReadNodeCount(manager) << ")" << std::endl;
    std::cout.flags(flags);
    std::cout.precision(precision);
    internal::nodes_before = 0;
    return 1;
}

namespace {

// Conjunction over all positions of (a_i <-> b_i), from position 0 upward.
BDD equality(Cudd* manager, const std::vector<BDD>& a, const std::vector<BDD>& b) {
    BDD eq = manager->bddOne();
    for (std::size_t i = 0; i < a.size(); ++i) eq &= (a[i] & b[i]) | (~a[i] & ~b[i]);
    return eq;
}

}  // namespace

// Members are initialised in declaration order, so manager is set before the cubes use it. A zero
// tauClosure means not computed yet; a real closure contains the equality relation and is never
// zero.
template <typename System, typename Partition>
GenericBisimulation<System, Partition>::GenericBisimulation(const System& system)
    : system(system),
      manager(system.manager),
      tauClosure(system.manager->bddZero()),
      n(system.varS.size()),
      cubeS(internal::computeCube(manager, system.varS)),
      cubeT(internal::computeCube(manager, system.varT)),
      cubeX(internal::computeCube(manager, system.varX)),
      cubeA(internal::computeCube(manager, system.varA)) {
    manager->AddHook(ReorderStart, CUDD_PRE_REORDERING_HOOK);
    manager->AddHook(ReorderEnd, CUDD_POST_REORDERING_HOOK);
    assert(system.varS.size() == system.varT.size() && system.varS.size() == system.varX.size() &&
           system.varS.size() == system.varK.size());
    eqST = equality(manager, system.varS, system.varT);
    eqSX = equality(manager, system.varS, system.varX);
    eqTX = equality(manager, system.varT, system.varX);
    prepareGroupSifting();
}

template <typename System, typename Partition>
GenericBisimulation<System, Partition>::~GenericBisimulation() = default;

// Groups are given by level, not by variable index. The fixed root keeps the state group above the
// other variables, while triples may move as units within it. With n = 2 and 10 variables, the
// state group is levels 0 to 5, split into 0 to 2 and 3 to 5, and the rest is 6 to 9.
template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::prepareGroupSifting() const {
    const unsigned size = unsigned(manager->ReadSize());
    const unsigned stateLevels = std::min(unsigned(3 * n), size);
    MtrNode* const root = Mtr_InitGroupTree(0, int(size));
    root->flags = MTR_FIXED;
    if (stateLevels > 0) Mtr_MakeGroup(root, 0, stateLevels, MTR_DEFAULT);
    for (std::size_t i = 0; i < n; ++i) {
        const int levels[] = {manager->ReadPerm(int(system.varS[i].NodeReadIndex())),
                              manager->ReadPerm(int(system.varT[i].NodeReadIndex())),
                              manager->ReadPerm(int(system.varX[i].NodeReadIndex()))};
        const int minL = *std::min_element(levels, levels + 3);
        const int maxL = *std::max_element(levels, levels + 3);
        assert(maxL - minL == 2);
        (void)maxL;
        Mtr_MakeGroup(root, unsigned(minL), 3, MTR_DEFAULT);
    }
    if (size > stateLevels) Mtr_MakeGroup(root, stateLevels, size - stateLevels, MTR_DEFAULT);
    // The manager takes ownership of the tree, so it is not freed here.
    manager->SetTree(root);
}

template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::enableDynReorder() {
    dynReorder = true;
    manager->AutodynEnable(CUDD_REORDER_GROUP_SIFT);
}

template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::disableDynReorder() {
    dynReorder = false;
    manager->AutodynDisable();
}

// Leaves dynReorder untouched, so that resumeReordering knows whether to switch back on. Pauses
// are not counted: one resume ends them all.
template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::pauseReordering() const {
    manager->AutodynDisable();
}

template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::resumeReordering() const {
    if (dynReorder) manager->AutodynEnable(CUDD_REORDER_GROUP_SIFT);
}

template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::setVerbosity(unsigned verbosity) {
    this->verbosity = verbosity;
}

template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::setClosureAlgorithm(ClosureAlgorithm algorithm) {
    closureAlgorithm = algorithm;
}

template <typename System, typename Partition>
Partition GenericBisimulation<System, Partition>::getPartition() const {
    return partition;
}

template <typename System, typename Partition>
System GenericBisimulation<System, Partition>::getSystem() const {
    return system;
}

// Under eqST each S_i equals T_i, so abstracting S leaves f read on T: s0 & ~s1 becomes t0 & ~t1.
template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::renameST(const BDD& f) const {
    return eqST.AndAbstract(f, cubeS);
}

template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::renameTX(const BDD& f) const {
    return eqTX.AndAbstract(f, cubeT);
}

template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::renameSX(const BDD& f) const {
    return eqSX.AndAbstract(f, cubeS);
}

// The target of a and the source of b meet on X, so neither operand may depend on X beforehand.
template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::andExists(const BDD& a, const BDD& b) const {
    return renameTX(a).AndAbstract(renameSX(b), cubeX);
}

template <typename System, typename Partition>
void GenericBisimulation<System, Partition>::computeTauClosure() {
    if (!tauClosure.IsZero()) return;
    // Without an internal action there are no internal steps.
    const BDD internalSteps = system.tau.IsZero() ? manager->bddZero() : system.transitions.Cofactor(system.tau);
    tauClosure = computeClosure(internalSteps);
}

template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::computeClosure(const BDD& R) const {
    switch (closureAlgorithm) {
        case CLOSURE_QUADRATIC:
            return computeClosure_quadratic(R);
        case CLOSURE_RECURSIVE:
            return computeClosure_recursive(R);
        default:
            return computeClosure_linear(R);
    }
}

// Extends only the pairs found in the last round by one step of R. For the chain 0 to 1 to 2 to 3,
// round one adds (0,2) and (1,3), round two adds (0,3), and round three finds nothing and ends the
// loop.
template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::computeClosure_linear(const BDD& R) const {
    BDD closure = R | eqST;
    const BDD stepFromX = renameSX(R);
    BDD frontier = R;
    while (!frontier.IsZero()) {
        const BDD old = closure;
        closure |= renameTX(frontier).AndAbstract(stepFromX, cubeX);
        frontier = closure & !old;
    }
    return closure;
}

// Squares the relation, which doubles the path length covered: 1, 2, 4 and so on. Containing eqST
// keeps shorter paths in each square, so the relation only grows and the loop ends at the first
// square that changes nothing.
template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::computeClosure_quadratic(const BDD& R) const {
    BDD closure = eqST | R;
    BDD previous = manager->bddZero();
    while (closure != previous) {
        previous = closure;
        closure = renameTX(closure).AndAbstract(renameSX(closure), cubeX);
    }
    return closure;
}

namespace {

struct NodePositionHash {
    std::size_t operator()(const std::pair<DdNode*, std::size_t>& key) const {
        return std::hash<std::uintptr_t>()(reinterpret_cast<std::uintptr_t>(key.first) * 31 + key.second);
    }
};

}  // namespace

template <typename System, typename Partition>
BDD GenericBisimulation<System, Partition>::computeClosure_recursive(const BDD& R) const {
    // (node, position) -> (the relation, kept alive so that its node is not
    // reused by another relation, and its closure).
    std::unordered_map<std::pair<DdNode*, std::size_t>, std::pair<BDD, BDD>, NodePositionHash> memo;
    const BDD one = manager->bddOne();
    const BDD zero = manager->bddZero();
    // At position n no state bits are left, so both constants close to one by reflexivity. The
    // position belongs in the key because a node can skip variables: zero closes to one at n, but
    // to equality of the last bit at n - 1.
    memo.emplace(std::make_pair(zero.getNode(), n), std::make_pair(zero, one));
    memo.emplace(std::make_pair(one.getNode(), n), std::make_pair(one, one));

    // The closure of the 2x2 block matrix over the state bit i:
    // top-left (Q00 + Q01 Q11* Q10)*, top-right K Q01 Q11*,
    // bottom-left Q11* Q10 K, bottom-right Q11* + Q11* Q10 K Q01 Q11*.
    auto closure = [&](auto& self, const BDD& Q, std::size_t i) -> BDD {
        const auto hit = memo.find(std::make_pair(Q.getNode(), i));
        if (hit != memo.end()) return hit->second.second;
        const BDD& s = system.varS[i];
        const BDD& t = system.varT[i];
        const BDD Q00 = Q.Cofactor(~s & ~t);
        const BDD Q01 = Q.Cofactor(~s & t);
        const BDD Q10 = Q.Cofactor(s & ~t);
        const BDD Q11 = Q.Cofactor(s & t);
        // D covers paths that stay among states with bit 1, and M the detours through them from
        // bit 0 back to bit 0. K can only be closed once these detours are added to Q00.
        const BDD D = self(self, Q11, i + 1);
        const BDD P = andExists(D, Q10);
        const BDD M = andExists(Q01, P);
        const BDD K = self(self, Q00 | M, i + 1);
        const BDD H = andExists(Q01, D);
        const BDD E = andExists(K, H);
        const BDD V = andExists(P, K);
        const BDD O = D | andExists(P, E);
        // With one bit and the single step 0 to 1, D, K, E and O are one and V is zero, which
        // gives all pairs except (1,0).
        const BDD result = (~s & ((~t & K) | (t & E))) | (s & ((~t & V) | (t & O)));
        memo.emplace(std::make_pair(Q.getNode(), i), std::make_pair(Q, result));
        return result;
    };
    // R may depend on S and T only. Then just constants remain after n steps, and the seeded
    // entries catch them before varS[n] would be read.
    return closure(closure, R, 0);
}

template class GenericBisimulation<IMC, BDD>;

}  // namespace trelkin
