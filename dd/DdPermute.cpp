// Renaming of variables: permutation and exchange of variable vectors.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <numeric>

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
// dropped when the operation ends.
struct PermuteStep {
    DdManager* dd;
    const int* permut;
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
        const int index = permut[F->index];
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

// For a renaming whose entries are known to name existing variables.
DdNode* permuteValid(DdManager* dd, DdNode* f, const int* permut, bool add) {
    return retry(dd, [&] {
        PermuteStep step{dd, permut, add, {}};
        return step.run(f);
    });
}

DdNode* permute(DdManager* dd, DdNode* f, const int* permut, bool add) {
    if (!validIndices(dd, permut)) return invalidArgument(dd);
    return permuteValid(dd, f, permut, add);
}

DdNode* swapVariables(DdManager* dd, DdNode* f, DdNode** x, DdNode** y, int n, bool add) {
    std::vector<int> permut(std::size_t(dd->size));
    std::iota(permut.begin(), permut.end(), 0);
    for (int i = 0; i < n; ++i) {
        if (Cudd_IsConstant(x[i]) || Cudd_IsConstant(y[i])) return invalidArgument(dd);
        const DdHalfWord xi = Cudd_NodeReadIndex(x[i]);
        const DdHalfWord yi = Cudd_NodeReadIndex(y[i]);
        permut[xi] = int(yi);
        permut[yi] = int(xi);
    }
    // The identity with pairs of existing variables exchanged: a check of
    // every entry would cost as much as the whole renaming of a small
    // diagram in a manager of thousands of variables.
    return permuteValid(dd, f, permut.data(), add);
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
