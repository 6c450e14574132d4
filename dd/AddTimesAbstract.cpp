// Sum and maximum over the variables of a cube of a product of two ADDs,
// in one recursion that never makes the product's own nodes. Each result
// is the same node as abstracting the product made first: the sums add the
// same partial sums in the same order (a cube variable that neither
// operand depends on doubles the rest, as the sum of a product that does
// not depend on it would), and the leaves are the same products.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <cmath>

using namespace dd_internal;

namespace {

enum class Abstraction { sum, maximum };

// The leaf of a product of two constants (as Cudd_addTimes makes it) with
// the rest of the cube abstracted.
DdNode* constantProduct(DdManager* dd, Abstraction kind, DdNode* f, DdNode* g, DdNode* cube) {
    DdNode* product = cuddAddApplyRecur(dd, Cudd_addTimes, f, g);
    if (product == nullptr || product == dd->zero || kind == Abstraction::maximum) return product;
    int vars = 0;
    for (; cube != dd->one; cube = cuddT(cube)) ++vars;
    return vars == 0 ? product : cuddUniqueConst(dd, std::ldexp(cuddV(product), vars));
}

DdNode* timesAbstractRecur(DdManager* dd, Abstraction kind, DdNode* f, DdNode* g, DdNode* cube) {
    if (f == dd->zero || g == dd->zero) return dd->zero;
    if (cube == dd->one) return cuddAddApplyRecur(dd, Cudd_addTimes, f, g);
    if (cuddIsConstant(f) && cuddIsConstant(g)) return constantProduct(dd, kind, f, g, cube);
    if (f > g) std::swap(f, g);  // the product is symmetric: one entry serves both orders

    const int top = std::min(levelOf(dd, f), levelOf(dd, g));
    if (kind == Abstraction::maximum) {
        // The largest value does not see a variable the product ignores.
        while (dd->perm[cube->index] < top) {
            cube = cuddT(cube);
            if (cube == dd->one) return cuddAddApplyRecur(dd, Cudd_addTimes, f, g);
        }
    }
    const std::uintptr_t key =
        ternaryKey(cube, kind == Abstraction::sum ? TAG3_ADD_TIMES_EXIST : TAG3_ADD_TIMES_MAX);
    DdNode* r = cacheLookup(dd, key, f, g);
    if (r != nullptr) return r;

    const int level = dd->perm[cube->index];
    if (level < top) {
        // Neither operand depends on the cube's top variable: the sum of
        // the rest, twice.
        DdNode* half = timesAbstractRecur(dd, kind, f, g, cuddT(cube));
        if (half == nullptr) return nullptr;
        cuddRef(half);
        cuddRef(half);
        r = combineRefs(dd, half, half,
                        [dd](DdNode* a, DdNode* b) { return cuddAddApplyRecur(dd, Cudd_addPlus, a, b); });
    } else {
        DdNode *ft, *fe, *gt, *ge;
        cofactorsAt(dd, f, top, &ft, &fe);
        cofactorsAt(dd, g, top, &gt, &ge);
        DdNode* rest = level == top ? cuddT(cube) : cube;
        DdNode *t, *e;
        if (!bothBranches(dd, [&] { return timesAbstractRecur(dd, kind, ft, gt, rest); },
                          [&] { return timesAbstractRecur(dd, kind, fe, ge, rest); }, &t, &e)) {
            return nullptr;
        }
        if (level == top) {
            const DD_AOP combine = kind == Abstraction::sum ? Cudd_addPlus : Cudd_addMaximum;
            r = combineRefs(dd, t, e,
                            [dd, combine](DdNode* a, DdNode* b) { return cuddAddApplyRecur(dd, combine, a, b); });
        } else {
            r = makeNodeFromRefs(dd, DdHalfWord(dd->invperm[top]), t, e);
        }
    }
    if (r == nullptr) return nullptr;
    cacheInsert(dd, key, f, g, r, true);
    return r;
}

DdNode* timesAbstract(DdManager* dd, Abstraction kind, DdNode* f, DdNode* g, DdNode* cube) {
    if (!isPositiveAddCube(dd, cube)) return refuseAddCube(dd);
    return retry(dd, [&] { return timesAbstractRecur(dd, kind, f, g, cube); });
}

}  // namespace

DdNode* Cudd_addTimesExistAbstract(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube) {
    return timesAbstract(dd, Abstraction::sum, f, g, cube);
}

DdNode* Cudd_addTimesMaxAbstract(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube) {
    return timesAbstract(dd, Abstraction::maximum, f, g, cube);
}
