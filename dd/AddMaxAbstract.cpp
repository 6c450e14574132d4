// Maximum abstraction of ADDs: for every assignment of the variables
// outside a cube, the largest value over the assignments of the cube's
// variables.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

using namespace dd_internal;

DdNode* Cudd_addMaxAbstract(DdManager* dd, DdNode* f, DdNode* cube) {
    if (!isPositiveAddCube(dd, cube)) return refuseAddCube(dd);
    return retry(dd, [&] { return cuddAddMaxAbstractRecur(dd, f, cube); });
}

DdNode* cuddAddMaxAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube) {
    if (cuddIsConstant(f) || cube == DD_ONE(dd)) return f;
    // f does not depend on a cube variable above its own top variable.
    if (cuddI(dd, cube->index) < cuddI(dd, f->index)) return cuddAddMaxAbstractRecur(dd, f, cuddT(cube));

    DdNode* res = cuddCacheLookup2(dd, Cudd_addMaxAbstract, f, cube);
    if (res != nullptr) return res;

    // On the cube's variable both cofactors are abstracted and combined;
    // above it f's variable stays.
    const bool abstracted = f->index == cube->index;
    DdNode* rest = abstracted ? cuddT(cube) : cube;
    DdNode *r1, *r2;
    if (!bothBranches(dd, [&] { return cuddAddMaxAbstractRecur(dd, cuddT(f), rest); },
                      [&] { return cuddAddMaxAbstractRecur(dd, cuddE(f), rest); }, &r1, &r2)) {
        return nullptr;
    }
    if (abstracted) {
        res = combineRefs(dd, r1, r2,
                          [dd](DdNode* a, DdNode* b) { return cuddAddApplyRecur(dd, Cudd_addMaximum, a, b); });
    } else {
        res = makeNodeFromRefs(dd, f->index, r1, r2);
    }
    if (res == nullptr) return nullptr;
    cuddCacheInsert2(dd, Cudd_addMaxAbstract, f, cube, res);
    return res;
}
