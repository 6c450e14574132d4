// Renaming of variables: permutation and exchange of variable vectors.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace dd_internal;

namespace {

// Every entry names an existing variable (a renaming need not be a
// bijection).
bool validIndices(DdManager* dd, const int* permut) {
    for (int i = 0; i < dd->size; ++i) {
        if (permut[i] < 0 || permut[i] >= dd->size) return false;
    }
    return true;
}

// The memo maps regular nodes to referenced results; the references are
// dropped when the operation ends. Rename gives the new index of an index.
template <typename Rename>
struct PermuteStep {
    DdManager* dd;
    Rename rename;
    bool add;
    NodeMap<DdNode*> memo;

    DdNode* run(DdNode* f) {
        DdNode* r = recur(f);
        if (r != nullptr) cuddRef(r);
        memo.forEach([this](const DdNode*, DdNode* v) { Cudd_RecursiveDeref(dd, v); });
        memo = NodeMap<DdNode*>();
        if (r != nullptr) cuddDeref(r);
        return r;
    }

    DdNode* recur(DdNode* f) {
        DdNode* F = Cudd_Regular(f);
        if (cuddIsConstant(F)) return f;
        if (DdNode** hit = memo.find(F)) return Cudd_NotCond(*hit, F != f);
        DdNode *t, *e;
        if (!bothBranches(dd, [&] { return recur(cuddT(F)); }, [&] { return recur(cuddE(F)); }, &t, &e)) {
            return nullptr;
        }
        const int index = rename(F->index);
        DdNode* r = combineRefs(dd, t, e, [&](DdNode* a, DdNode* b) {
            if (!add) return cuddBddIteRecur(dd, dd->vars[index], a, b);
            return withReferenced(dd, cuddUniqueInter(dd, index, dd->one, dd->zero),
                                  [&](DdNode* v) { return cuddAddIteRecur(dd, v, a, b); });
        });
        if (r == nullptr) return nullptr;
        cuddRef(r);
        memo.insert(F) = r;
        return Cudd_NotCond(r, F != f);
    }
};

template <typename Rename>
DdNode* renameValid(DdManager* dd, DdNode* f, Rename rename, bool add) {
    return retry(dd, [&] {
        PermuteStep<Rename> step{dd, rename, add, {}};
        return step.run(f);
    });
}

DdNode* permute(DdManager* dd, DdNode* f, const int* permut, bool add) {
    if (!validIndices(dd, permut)) return invalidArgument(dd);
    return renameValid(dd, f, [permut](DdHalfWord index) { return permut[index]; }, add);
}

// Pairs of variables exchanged: only the indices that move are kept, so
// that the renaming costs nothing for the other variables of the manager,
// of which there can be thousands. A later pair overrides an earlier one.
DdNode* swapVariables(DdManager* dd, DdNode* f, DdNode** x, DdNode** y, int n, bool add) {
    std::vector<std::pair<DdHalfWord, int>> moves;
    moves.reserve(2 * std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        if (Cudd_IsConstant(x[i]) || Cudd_IsConstant(y[i])) return invalidArgument(dd);
        const DdHalfWord xi = Cudd_NodeReadIndex(x[i]);
        const DdHalfWord yi = Cudd_NodeReadIndex(y[i]);
        moves.emplace_back(xi, int(yi));
        moves.emplace_back(yi, int(xi));
    }
    // Of the moves of one index, the last one set counts.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i + 1 < moves.size() && moves[i + 1].first == moves[i].first) continue;
        moves[kept++] = moves[i];
    }
    moves.resize(kept);
    const auto rename = [&moves](DdHalfWord index) {
        const auto it = std::lower_bound(moves.begin(), moves.end(), std::make_pair(index, -1));
        return it != moves.end() && it->first == index ? it->second : int(index);
    };
    return renameValid(dd, f, rename, add);
}

}  // namespace

DdNode* Cudd_bddPermute(DdManager* dd, DdNode* f, int* permut) { return permute(dd, f, permut, false); }

DdNode* Cudd_addPermute(DdManager* dd, DdNode* f, int* permut) { return permute(dd, f, permut, true); }

DdNode* Cudd_bddSwapVariables(DdManager* dd, DdNode* f, DdNode** x, DdNode** y, int n) {
    return swapVariables(dd, f, x, y, n, false);
}

DdNode* Cudd_addSwapVariables(DdManager* dd, DdNode* f, DdNode** x, DdNode** y, int n) {
    return swapVariables(dd, f, x, y, n, true);
}
