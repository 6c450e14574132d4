// Maximum abstraction of ADDs: for every assignment of the variables
// outside a cube, the largest value over the assignments of the cube's
// variables.

#include "dd/DdRaw.h"

#include <cstdio>

DdNode* Cudd_addMaxAbstract(DdManager* dd, DdNode* f, DdNode* cube) {
    if (!cuddCheckPositiveCube(dd, cube)) {
        std::fprintf(dd->err, "Error: Can only abstract cubes");
        dd->errorCode = CUDD_INVALID_ARG;
        return nullptr;
    }
    DdNode* res;
    do {
        dd->reordered = 0;
        res = cuddAddMaxAbstractRecur(dd, f, cube);
    } while (dd->reordered == 1);
    return res;
}

DdNode* cuddAddMaxAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube) {
    if (cuddIsConstant(f) || cube == DD_ONE(dd)) return f;
    // f does not depend on a cube variable above its own top variable.
    if (cuddI(dd, cube->index) < cuddI(dd, f->index)) return cuddAddMaxAbstractRecur(dd, f, cuddT(cube));

    DdNode* res = cuddCacheLookup2(dd, Cudd_addMaxAbstract, f, cube);
    if (res != nullptr) return res;

    DdNode* T = cuddT(f);
    DdNode* E = cuddE(f);
    if (f->index == cube->index) {
        DdNode* r1 = cuddAddMaxAbstractRecur(dd, T, cuddT(cube));
        if (r1 == nullptr) return nullptr;
        cuddRef(r1);
        DdNode* r2 = cuddAddMaxAbstractRecur(dd, E, cuddT(cube));
        if (r2 == nullptr) {
            Cudd_RecursiveDeref(dd, r1);
            return nullptr;
        }
        cuddRef(r2);
        res = cuddAddApplyRecur(dd, Cudd_addMaximum, r1, r2);
        if (res == nullptr) {
            Cudd_RecursiveDeref(dd, r1);
            Cudd_RecursiveDeref(dd, r2);
            return nullptr;
        }
        cuddRef(res);
        Cudd_RecursiveDeref(dd, r1);
        Cudd_RecursiveDeref(dd, r2);
        cuddCacheInsert2(dd, Cudd_addMaxAbstract, f, cube, res);
        cuddDeref(res);
        return res;
    }

    DdNode* r1 = cuddAddMaxAbstractRecur(dd, T, cube);
    if (r1 == nullptr) return nullptr;
    cuddRef(r1);
    DdNode* r2 = cuddAddMaxAbstractRecur(dd, E, cube);
    if (r2 == nullptr) {
        Cudd_RecursiveDeref(dd, r1);
        return nullptr;
    }
    cuddRef(r2);
    res = r1 == r2 ? r1 : cuddUniqueInter(dd, int(f->index), r1, r2);
    if (res == nullptr) {
        Cudd_RecursiveDeref(dd, r1);
        Cudd_RecursiveDeref(dd, r2);
        return nullptr;
    }
    cuddDeref(r1);
    cuddDeref(r2);
    cuddCacheInsert2(dd, Cudd_addMaxAbstract, f, cube, res);
    return res;
}
