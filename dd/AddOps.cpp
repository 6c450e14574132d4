// Operations on ADDs (never complemented; leaves are the unique constants)
// and the conversions between ADDs and BDDs.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <algorithm>
#include <cmath>

using namespace dd_internal;

namespace {

bool bothConstant(DdNode* f, DdNode* g) { return cuddIsConstant(f) && cuddIsConstant(g); }

// Puts the operands in address order, so a commutative operator called with f, g and with g, f
// ends up at one computed-table entry. The order has no meaning beyond that.
void orderOperands(DdNode** f, DdNode** g) {
    if (*f > *g) std::swap(*f, *g);
}

// Recursion shared by the one-operand conversions of an ADD: leaf maps a
// constant to the result constant; the result is a BDD when the leaves are
// BDD constants (complement marks are then normalised by makeNode).
template <typename Leaf>
DdNode* mapLeaves(DdManager* dd, DdNode* f, DdNode* key, std::uintptr_t tag, Leaf leaf) {
    // Constants are mapped directly and get no table entry.
    if (cuddIsConstant(f)) return leaf(f);
    // key stays the same through the whole recursion, so an entry made for a sub-node is found
    // again only by a call with the same key. Cudd_addBddPattern and cuddAddCmplRecur pass their
    // root f as key, threshold passes the constant of its value.
    DdNode* r = cacheLookup(dd, tag, f, key);
    if (r != nullptr) return r;
    r = nodeOfBranches(dd, f->index, [&] { return mapLeaves(dd, cuddT(f), key, tag, leaf); },
                       [&] { return mapLeaves(dd, cuddE(f), key, tag, leaf); });
    if (r == nullptr) return nullptr;
    cacheInsert(dd, tag, f, key, r);
    return r;
}

DdNode* threshold(DdManager* dd, DdNode* f, CUDD_VALUE_TYPE value, bool strict) {
    // A NaN is refused before any work, since every ordered comparison with it is false.
    if (std::isnan(value)) return invalidArgument(dd);
    // The constant of the threshold keys the computed table.
    return retry(dd, [&] {
        // The key constant is obtained inside the retried step, so each run of that step gets its
        // own.
        return withReferenced(dd, cuddUniqueConst(dd, value), [&](DdNode* key) {
            DdNode* one = dd->one;
            return mapLeaves(dd, f, key, strict ? TAG_ADD_STRICT_THRESHOLD : TAG_ADD_THRESHOLD, [&](DdNode* c) {
                // With leaves 1, 2 and 3 and a value of 2, the strict test keeps only 3, the other
                // one keeps 2 and 3.
                const bool in = strict ? cuddV(c) > value : cuddV(c) >= value;
                return in ? one : Cudd_Not(one);
            });
        });
    });
}

}  // namespace

namespace dd_internal {

// Follows the then-children, requires each else-child to be the zero constant, and accepts only a
// chain that ends in the constant one. The constant one itself passes as the empty cube. A chain
// ending in 2 fails, as does one that meets a complemented pointer, because the loop stops there.
bool isPositiveAddCube(DdManager* dd, DdNode* cube) {
    for (; !Cudd_IsComplement(cube) && !cuddIsConstant(cube); cube = cuddT(cube)) {
        if (cuddE(cube) != dd->zero) return false;
    }
    return cube == dd->one;
}

DdNode* refuseAddCube(DdManager* dd) {
    std::fprintf(dd->err, "Error: Can only abstract cubes");
    return invalidArgument(dd);
}

}  // namespace dd_internal

// Like the other operators here, returns the result when it can be given at once and nullptr to
// make cuddAddApplyRecur descend. Before returning nullptr it may swap the operands through the
// pointers. Adding zero returns the other operand whole, without visiting its nodes.
DdNode* Cudd_addPlus(DdManager* dd, DdNode** f, DdNode** g) {
    DdNode* F = *f;
    DdNode* G = *g;
    if (F == dd->zero) return G;
    if (G == dd->zero) return F;
    if (bothConstant(F, G)) return cuddUniqueConst(dd, cuddV(F) + cuddV(G));
    orderOperands(f, g);
    return nullptr;
}

DdNode* Cudd_addTimes(DdManager* dd, DdNode** f, DdNode** g) {
    DdNode* F = *f;
    DdNode* G = *g;
    // Tested before the multiplication, so zero times an infinite leaf gives zero, not NaN.
    if (F == dd->zero || G == dd->zero) return dd->zero;
    if (F == dd->one) return G;
    if (G == dd->one) return F;
    if (bothConstant(F, G)) return cuddUniqueConst(dd, cuddV(F) * cuddV(G));
    orderOperands(f, g);
    return nullptr;
}

// The operands are not reordered, because f - g and g - f differ. Zero as the first operand gets
// no shortcut either: 0 - g has to reach g's leaves to negate them.
DdNode* Cudd_addMinus(DdManager* dd, DdNode** f, DdNode** g) {
    DdNode* F = *f;
    DdNode* G = *g;
    // Equal nodes give zero without arithmetic, so an infinite leaf minus itself is zero, not NaN.
    if (F == G) return dd->zero;
    if (G == dd->zero) return F;
    if (bothConstant(F, G)) return cuddUniqueConst(dd, cuddV(F) - cuddV(G));
    return nullptr;
}

DdNode* Cudd_addMaximum(DdManager* dd, DdNode** f, DdNode** g) {
    DdNode* F = *f;
    DdNode* G = *g;
    if (F == G) return F;
    // One of the two existing leaves is the result, so no constant has to be made.
    if (bothConstant(F, G)) return cuddV(F) >= cuddV(G) ? F : G;
    orderOperands(f, g);
    (void)dd;
    return nullptr;
}

DdNode* Cudd_addMinimum(DdManager* dd, DdNode** f, DdNode** g) {
    DdNode* F = *f;
    DdNode* G = *g;
    if (F == G) return F;
    if (bothConstant(F, G)) return cuddV(F) <= cuddV(G) ? F : G;
    orderOperands(f, g);
    (void)dd;
    return nullptr;
}

DdNode* cuddAddApplyRecur(DdManager* dd, DD_AOP op, DdNode* f, DdNode* g) {
    // op gets the addresses of the local f and g, so a swap it makes also holds for the lookup,
    // the descent and the insertion below.
    DdNode* r = op(dd, &f, &g);
    if (r != nullptr) return r;
    // With two constants there is nothing left to descend into, so nullptr from the operator means
    // failure here.
    if (bothConstant(f, g)) {
        // The operator could not make the constant (a NaN result), unless
        // it gave up because a reordering interrupted the operation.
        if (dd->reordered != 1 && dd->errorCode == CUDD_NO_ERROR) dd->errorCode = CUDD_INVALID_ARG;
        return nullptr;
    }
    // The operator's address is the tag, which keeps the entries of different operators apart.
    const std::uintptr_t tag = reinterpret_cast<std::uintptr_t>(op);
    r = cacheLookup(dd, tag, f, g);
    if (r != nullptr) return r;

    r = twoOperandStep(dd, f, g, [dd, op](DdNode* a, DdNode* b) { return cuddAddApplyRecur(dd, op, a, b); });
    if (r == nullptr) return nullptr;
    cacheInsert(dd, tag, f, g, r);
    return r;
}

DdNode* cuddAddIteRecur(DdManager* dd, DdNode* f, DdNode* g, DdNode* h) {
    // f is a 0/1 ADD; any non-zero constant counts as true.
    if (cuddIsConstant(f)) return f == dd->zero ? h : g;
    if (g == h) return g;
    // Right only because f has no leaves but 0 and 1. With a leaf of 5, f itself would give 5
    // where the descent gives 1.
    if (g == dd->one && h == dd->zero) return f;
    const std::uintptr_t key = ternaryKey(h, TAG3_ADD_ITE);
    DdNode* r = cacheLookup(dd, key, f, g);
    if (r != nullptr) return r;

    return iteStep(dd, key, f, g, h, [dd](DdNode* a, DdNode* b, DdNode* c) { return cuddAddIteRecur(dd, a, b, c); });
}

// Maps the zero leaf to one and every other leaf to zero: leaves 0 and 3 become 1 and 0.
DdNode* cuddAddCmplRecur(DdManager* dd, DdNode* f) {
    DdNode* one = dd->one;
    DdNode* zero = dd->zero;
    return mapLeaves(dd, f, f, TAG_ADD_CMPL, [&](DdNode* c) { return c == zero ? one : zero; });
}

DdNode* cuddBddToAddRecur(DdManager* dd, DdNode* f) {
    DdNode* one = dd->one;
    if (f == one) return one;
    if (f == Cudd_Not(one)) return dd->zero;
    DdNode* r = cacheLookup(dd, TAG_BDD_TO_ADD, f, f);
    if (r != nullptr) return r;
    DdNode* F = Cudd_Regular(f);
    // An ADD carries no complement marks, so a mark on f is pushed down to both children until it
    // reaches the constants. For !x the then-child one arrives as !one and becomes zero, and the
    // else-child becomes one.
    r = nodeOfBranches(dd, F->index, [&] { return cuddBddToAddRecur(dd, Cudd_NotCond(cuddT(F), F != f)); },
                       [&] { return cuddBddToAddRecur(dd, Cudd_NotCond(cuddE(F), F != f)); });
    if (r == nullptr) return nullptr;
    cacheInsert(dd, TAG_BDD_TO_ADD, f, f, r);
    return r;
}

// Sums f over all assignments of the cube's variables. The cube must have passed
// isPositiveAddCube, since only its then-children are followed.
DdNode* cuddAddExistAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube) {
    if (cube == dd->one) return f;
    if (cuddIsConstant(f)) {
        // Every cube variable doubles a constant.
        int vars = 0;
        for (; cube != dd->one; cube = cuddT(cube)) ++vars;
        if (f == dd->zero) return f;
        // The constant 3 under a cube of two variables gives 3 * 4 = 12.
        return cuddUniqueConst(dd, std::ldexp(cuddV(f), vars));
    }
    DdNode* r = cacheLookup(dd, TAG_ADD_EXIST, f, cube);
    if (r != nullptr) return r;
    const int lf = dd->perm[f->index];
    const int lc = dd->perm[cube->index];
    auto plus = [dd](DdNode* a, DdNode* b) { return cuddAddApplyRecur(dd, Cudd_addPlus, a, b); };
    if (lc < lf) {
        // f does not depend on the cube's top variable: f + f.
        DdNode* half = cuddAddExistAbstractRecur(dd, f, cuddT(cube));
        if (half == nullptr) return nullptr;
        // combineRefs releases a reference for each operand, and half is passed as both, so it
        // needs two.
        cuddRef(half);
        cuddRef(half);
        r = combineRefs(dd, half, half, plus);
    } else {
        // At equal levels the cube's variable is used up. Otherwise f's variable lies above it and
        // the whole cube goes down.
        DdNode* rest = lc == lf ? cuddT(cube) : cube;
        DdNode *t, *e;
        if (!bothBranches(dd, [&] { return cuddAddExistAbstractRecur(dd, cuddT(f), rest); },
                          [&] { return cuddAddExistAbstractRecur(dd, cuddE(f), rest); }, &t, &e)) {
            return nullptr;
        }
        // For f = x ? 2 : 3 and the cube x, the branches 2 and 3 are added to 5, and x is gone
        // from the result.
        r = lc == lf ? combineRefs(dd, t, e, plus) : makeNodeFromRefs(dd, f->index, t, e);
    }
    if (r == nullptr) return nullptr;
    cacheInsert(dd, TAG_ADD_EXIST, f, cube, r);
    return r;
}

DdNode* Cudd_addApply(DdManager* dd, DD_AOP op, DdNode* f, DdNode* g) {
    return retry(dd, [&] { return cuddAddApplyRecur(dd, op, f, g); });
}

DdNode* Cudd_addCmpl(DdManager* dd, DdNode* f) {
    return retry(dd, [&] { return cuddAddCmplRecur(dd, f); });
}

DdNode* Cudd_addIte(DdManager* dd, DdNode* f, DdNode* g, DdNode* h) {
    return retry(dd, [&] { return cuddAddIteRecur(dd, f, g, h); });
}

DdNode* Cudd_addBddPattern(DdManager* dd, DdNode* f) {
    return retry(dd, [&] {
        DdNode* one = dd->one;
        DdNode* zero = dd->zero;
        // Any leaf other than zero counts as true, negative ones included.
        return mapLeaves(dd, f, f, TAG_ADD_PATTERN, [&](DdNode* c) { return c == zero ? Cudd_Not(one) : one; });
    });
}

DdNode* Cudd_addBddThreshold(DdManager* dd, DdNode* f, CUDD_VALUE_TYPE value) {
    return threshold(dd, f, value, false);
}

DdNode* Cudd_addBddStrictThreshold(DdManager* dd, DdNode* f, CUDD_VALUE_TYPE value) {
    return threshold(dd, f, value, true);
}

DdNode* Cudd_BddToAdd(DdManager* dd, DdNode* f) {
    return retry(dd, [&] { return cuddBddToAddRecur(dd, f); });
}

DdNode* Cudd_addExistAbstract(DdManager* dd, DdNode* f, DdNode* cube) {
    // Checked once before the recursion, which then does not look at the cube's else-children.
    if (!isPositiveAddCube(dd, cube)) return refuseAddCube(dd);
    return retry(dd, [&] { return cuddAddExistAbstractRecur(dd, f, cube); });
}
