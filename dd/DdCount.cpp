// Sizes and counts of diagrams.

#include "dd/Cudd.h"
#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <cmath>

using namespace dd_internal;

namespace {

// Shares of all assignments on which f is true (non-zero) and false
// (zero). Both are kept so that a complement edge swaps them instead of
// subtracting a share from 1, which would cancel small shares to 0.
struct Shares {
    double on;
    double off;
};

Shares shares(NodeMap<Shares>& memo, DdNode* f) {
    DdNode* F = Cudd_Regular(f);
    Shares s;
    if (cuddIsConstant(F)) {
        s = cuddV(F) != 0 ? Shares{1.0, 0.0} : Shares{0.0, 1.0};
    } else if (const Shares* hit = memo.find(F)) {
        s = *hit;
    } else {
        const Shares t = shares(memo, cuddT(F));
        const Shares e = shares(memo, cuddE(F));
        s = Shares{(t.on + e.on) / 2, (t.off + e.off) / 2};
        memo.insert(F) = s;
    }
    return F != f ? Shares{s.off, s.on} : s;
}

// Satisfying assignments of the variables on the levels from `level` to
// the bottom; the memo holds the counts of regular nodes from their own
// level down.
mpz_class exactCount(const DdManager* dd, NodeMap<mpz_class>& memo, DdNode* f, int level) {
    DdNode* F = Cudd_Regular(f);
    const int bottom = dd->size;
    const int l = cuddIsConstant(F) ? bottom : dd->perm[F->index];
    mpz_class c;
    if (cuddIsConstant(F)) {
        c = cuddV(F) != 0 ? 1 : 0;
    } else if (const mpz_class* hit = memo.find(F)) {
        c = *hit;
    } else {
        c = exactCount(dd, memo, cuddT(F), l + 1) + exactCount(dd, memo, cuddE(F), l + 1);
        memo.insert(F) = c;
    }
    if (F != f) c = (mpz_class(1) << mp_bitcnt_t(bottom - l)) - c;
    return c << mp_bitcnt_t(l - level);
}

}  // namespace

int Cudd_DagSize(DdNode* node) {
    NodeMap<char> seen;
    std::vector<DdNode*> stack{Cudd_Regular(node)};
    int count = 0;
    while (!stack.empty()) {
        DdNode* n = stack.back();
        stack.pop_back();
        if (seen.find(n) != nullptr) continue;
        seen.insert(n) = 1;
        ++count;
        if (!cuddIsConstant(n)) {
            stack.push_back(Cudd_Regular(cuddT(n)));
            stack.push_back(Cudd_Regular(cuddE(n)));
        }
    }
    return count;
}

double Cudd_CountMinterm(DdManager* dd, DdNode* f, int nvars) {
    (void)dd;
    NodeMap<Shares> memo;
    return std::ldexp(shares(memo, f).on, nvars);
}

mpz_class Cudd_CountMintermExact(DdManager* dd, DdNode* f, int nvars) {
    NodeMap<mpz_class> memo;
    const mpz_class all = exactCount(dd, memo, f, 0);
    if (nvars >= dd->size) return all << mp_bitcnt_t(nvars - dd->size);
    return all >> mp_bitcnt_t(dd->size - nvars);
}
