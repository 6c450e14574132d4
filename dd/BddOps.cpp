// Boolean operations on BDDs with complement edges: conjunction, exclusive
// or, if-then-else, containment, abstraction and cofactors.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <algorithm>

using namespace dd_internal;

namespace {

// Disjunction of two referenced nodes, which are released; the result is
// unreferenced.
DdNode* orOfRefs(DdManager* dd, DdNode* t, DdNode* e) {
    // Uses a or b = !(!a and !b), so disjunctions share the conjunction's table entries. A null
    // result has to stay null: complementing it would turn a failure into a non-null pointer.
    return combineRefs(dd, t, e, [dd](DdNode* a, DdNode* b) {
        return notUnlessNull(cuddBddAndRecur(dd, Cudd_Not(a), Cudd_Not(b)));
    });
}

// Disjunction of the results of the two steps of an abstracted variable;
// the else-step is skipped when the then-step gives true.
template <typename ThenStep, typename ElseStep>
DdNode* orOfBranches(DdManager* dd, ThenStep thenStep, ElseStep elseStep) {
    DdNode* t = thenStep();
    // True absorbs whatever the else-step could give. A null result takes the same exit, and in
    // both cases no reference has been taken yet.
    if (t == nullptr || t == dd->one) return t;
    // t has to stay referenced while elseStep makes further nodes, and is released again if that
    // step fails.
    cuddRef(t);
    DdNode* e = elseStep();
    if (e == nullptr) {
        Cudd_RecursiveDeref(dd, t);
        return nullptr;
    }
    cuddRef(e);
    return orOfRefs(dd, t, e);
}

// Accepts a conjunction of literals of either sign, such as x & !y. Each node on the path must
// have exactly one false child, and the walk goes on through the other one until it reaches true.
bool isCube(DdManager* dd, DdNode* g) {
    if (isZeroLeaf(dd, g)) return false;
    while (!Cudd_IsConstant(g)) {
        DdNode* G = Cudd_Regular(g);
        // A complement mark on g applies to both children, so it is moved onto them before they
        // are tested.
        DdNode* gt = Cudd_NotCond(cuddT(G), G != g);
        DdNode* ge = Cudd_NotCond(cuddE(G), G != g);
        const bool zt = isZeroLeaf(dd, gt);
        if (zt == isZeroLeaf(dd, ge)) return false;
        g = zt ? ge : gt;
    }
    return g == dd->one;
}

DdNode* refuseCube(DdManager* dd) {
    std::fprintf(dd->err, "Error: Can only abstract positive cubes");
    return invalidArgument(dd);
}

// Decides whether f implies g, without making nodes. It looks for a path on which f is true and g
// is false.
int leqRecur(DdManager* dd, DdNode* f, DdNode* g) {
    DdNode* one = dd->one;
    DdNode* zero = Cudd_Not(one);
    if (f == g || g == one || f == zero) return 1;
    // The line above has ruled out f false and g true. So a true f, a false g, or a g that is the
    // complement of f each leaves some assignment with f true and g false.
    if (f == one || g == zero || f == Cudd_Not(g)) return 0;
    DdNode* r = cacheLookup(dd, TAG_LEQ, f, g);
    // The answer is stored as the node one or its complement. Both are non-null, so a stored "no"
    // differs from a missing entry.
    if (r != nullptr) return r == one;
    const int top = std::min(levelOf(dd, Cudd_Regular(f)), levelOf(dd, Cudd_Regular(g)));
    DdNode *ft, *fe, *gt, *ge;
    cofactorsAt(dd, f, top, &ft, &fe);
    cofactorsAt(dd, g, top, &gt, &ge);
    // The else-branches are compared only if the then-branches hold, so the first counterexample
    // ends the search.
    const int res = leqRecur(dd, ft, gt) && leqRecur(dd, fe, ge);
    cacheInsert(dd, TAG_LEQ, f, g, res ? one : zero);
    return res;
}

}  // namespace

DdNode* cuddBddAndRecur(DdManager* dd, DdNode* f, DdNode* g) {
    DdNode* one = dd->one;
    if (f == g) return f;
    if (f == Cudd_Not(g)) return Cudd_Not(one);
    DdNode* F = Cudd_Regular(f);
    DdNode* G = Cudd_Regular(g);
    // A constant operand is either true, which leaves the other operand, or false, which is itself
    // the result.
    if (F == one) return f == one ? g : f;
    if (G == one) return g == one ? f : g;
    // Conjunction is symmetric, so address order gives f, g and g, f the same table entry.
    if (f > g) std::swap(f, g);
    DdNode* r = cacheLookup(dd, TAG_AND, f, g);
    if (r != nullptr) return r;

    r = twoOperandStep(dd, f, g, [dd](DdNode* a, DdNode* b) { return cuddBddAndRecur(dd, a, b); });
    if (r == nullptr) return nullptr;
    cacheInsert(dd, TAG_AND, f, g, r);
    return r;
}

DdNode* cuddBddXorRecur(DdManager* dd, DdNode* f, DdNode* g) {
    DdNode* one = dd->one;
    DdNode* zero = Cudd_Not(one);
    if (f == g) return zero;
    if (f == Cudd_Not(g)) return one;
    if (f == one) return Cudd_Not(g);
    if (f == zero) return g;
    if (g == one) return Cudd_Not(f);
    if (g == zero) return f;
    // xor(!f, g) = !xor(f, g): compute on regular operands.
    const bool comp = Cudd_IsComplement(f) != Cudd_IsComplement(g);
    // With both marks removed, the four sign combinations of a pair share one entry. The table
    // holds the result for the regular operands, and comp is applied on the way out, after a hit
    // as well as after a computation.
    f = Cudd_Regular(f);
    g = Cudd_Regular(g);
    if (f > g) std::swap(f, g);
    DdNode* r = cacheLookup(dd, TAG_XOR, f, g);
    if (r != nullptr) return Cudd_NotCond(r, comp);

    r = twoOperandStep(dd, f, g, [dd](DdNode* a, DdNode* b) { return cuddBddXorRecur(dd, a, b); });
    if (r == nullptr) return nullptr;
    cacheInsert(dd, TAG_XOR, f, g, r);
    return Cudd_NotCond(r, comp);
}

// Computes "if f then g else h". It first simplifies operands that repeat f, then hands
// two-operand cases to the conjunction or exclusive or, and descends only for what is left, in a
// normal form that lets equivalent calls share entries.
DdNode* cuddBddIteRecur(DdManager* dd, DdNode* f, DdNode* g, DdNode* h) {
    DdNode* one = dd->one;
    DdNode* zero = Cudd_Not(one);
    if (f == one) return g;
    if (f == zero) return h;
    // Where g is chosen f is true, so a g equal to f can be replaced by true and a g equal to !f
    // by false. For h, chosen where f is false, it is the other way round.
    if (g == f) {
        g = one;
    } else if (g == Cudd_Not(f)) {
        g = zero;
    }
    if (h == f) {
        h = zero;
    } else if (h == Cudd_Not(f)) {
        h = one;
    }
    // Has to follow the replacements: ite(f, f, !f) has become ite(f, 1, 1) by now and returns one
    // here.
    if (g == h) return g;
    if (g == one && h == zero) return f;
    if (g == zero && h == one) return Cudd_Not(f);
    // Two-operand special cases share the conjunction's cache entries.
    if (g == one) return notUnlessNull(cuddBddAndRecur(dd, Cudd_Not(f), Cudd_Not(h)));
    if (h == zero) return cuddBddAndRecur(dd, f, g);
    if (g == zero) return cuddBddAndRecur(dd, Cudd_Not(f), h);
    // "f implies g" is !(f and !g).
    if (h == one) return notUnlessNull(cuddBddAndRecur(dd, f, Cudd_Not(g)));
    // When h is !g, the result is true where f and g agree, which is the complement of their
    // exclusive or.
    if (g == Cudd_Not(h)) return notUnlessNull(cuddBddXorRecur(dd, f, g));

    // Normal form: f and g regular.
    if (Cudd_IsComplement(f)) {
        // Complementing the condition exchanges the two branches: ite(!f, g, h) = ite(f, h, g).
        f = Cudd_Not(f);
        std::swap(g, h);
    }
    const bool comp = Cudd_IsComplement(g);
    // ite(f, !g, !h) = !ite(f, g, h), so the mark moves from g to the result through comp. This
    // has to come after the swap, which may have put a different operand in g. Afterwards only h
    // can carry a mark.
    if (comp) {
        g = Cudd_Not(g);
        h = Cudd_Not(h);
    }
    const std::uintptr_t key = ternaryKey(h, TAG3_ITE);
    DdNode* r = cacheLookup(dd, key, f, g);
    if (r != nullptr) return Cudd_NotCond(r, comp);

    r = iteStep(dd, key, f, g, h, [dd](DdNode* a, DdNode* b, DdNode* c) { return cuddBddIteRecur(dd, a, b, c); });
    return r == nullptr ? nullptr : Cudd_NotCond(r, comp);
}

DdNode* cuddBddExistAbstractRecur(DdManager* dd, DdNode* f, DdNode* cube) {
    DdNode* one = dd->one;
    DdNode* F = Cudd_Regular(f);
    if (cube == one || cuddIsConstant(F)) return f;
    const int lf = dd->perm[F->index];
    // f does not depend on variables above its top one, and f or f is f, so they are dropped.
    // Doing this before the lookup lets cubes that differ only in such variables share an entry.
    while (dd->perm[cube->index] < lf) {
        cube = cuddT(cube);
        if (cube == one) return f;
    }
    DdNode* r = cacheLookup(dd, TAG_EXIST, f, cube);
    if (r != nullptr) return r;

    DdNode* ft = Cudd_NotCond(cuddT(F), F != f);
    DdNode* fe = Cudd_NotCond(cuddE(F), F != f);
    if (dd->perm[cube->index] == lf) {
        DdNode* rest = cuddT(cube);
        // The variable is removed by joining both cofactors: for x & y and the cube x, these are y
        // and false, giving y.
        r = orOfBranches(dd, [&] { return cuddBddExistAbstractRecur(dd, ft, rest); },
                         [&] { return cuddBddExistAbstractRecur(dd, fe, rest); });
    } else {
        r = nodeOfBranches(dd, F->index, [&] { return cuddBddExistAbstractRecur(dd, ft, cube); },
                           [&] { return cuddBddExistAbstractRecur(dd, fe, cube); });
    }
    if (r == nullptr) return nullptr;
    cacheInsert(dd, TAG_EXIST, f, cube, r);
    return r;
}

// Abstracts the cube from f and g in one descent, without first building the conjunction. It falls
// back to cuddBddAndRecur once the cube is used up and to cuddBddExistAbstractRecur when one
// operand adds nothing.
DdNode* cuddBddAndAbstractRecur(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube) {
    DdNode* one = dd->one;
    DdNode* zero = Cudd_Not(one);
    if (f == zero || g == zero || f == Cudd_Not(g)) return zero;
    if (f == one && g == one) return one;
    if (cube == one) return cuddBddAndRecur(dd, f, g);
    if (f == one || f == g) return cuddBddExistAbstractRecur(dd, g, cube);
    if (g == one) return cuddBddExistAbstractRecur(dd, f, cube);
    if (f > g) std::swap(f, g);

    const int top = std::min(dd->perm[Cudd_Regular(f)->index], dd->perm[Cudd_Regular(g)->index]);
    // Cube variables above both operands have no effect on the result. If none is left, only the
    // conjunction remains to be done.
    while (dd->perm[cube->index] < top) {
        cube = cuddT(cube);
        if (cube == one) return cuddBddAndRecur(dd, f, g);
    }
    const std::uintptr_t key = ternaryKey(cube, TAG3_AND_ABSTRACT);
    DdNode* r = cacheLookup(dd, key, f, g);
    if (r != nullptr) return r;

    DdNode *ft, *fe, *gt, *ge;
    cofactorsAt(dd, f, top, &ft, &fe);
    cofactorsAt(dd, g, top, &gt, &ge);
    if (dd->perm[cube->index] == top) {
        DdNode* rest = cuddT(cube);
        r = orOfBranches(dd, [&] { return cuddBddAndAbstractRecur(dd, ft, gt, rest); },
                         [&] { return cuddBddAndAbstractRecur(dd, fe, ge, rest); });
    } else {
        // The variable at this level is not in the cube, so it stays in the result and the whole
        // cube goes to both branches.
        r = nodeOfBranches(dd, DdHalfWord(dd->invperm[top]),
                           [&] { return cuddBddAndAbstractRecur(dd, ft, gt, cube); },
                           [&] { return cuddBddAndAbstractRecur(dd, fe, ge, cube); });
    }
    if (r == nullptr) return nullptr;
    cacheInsert(dd, key, f, g, r, true);
    return r;
}

// Fixes the variables of the cube g in f: a positive literal selects f's then-child, a negative
// one its else-child. Cudd_Cofactor checks beforehand that g is a cube.
DdNode* cuddCofactorRecur(DdManager* dd, DdNode* f, DdNode* g) {
    DdNode* one = dd->one;
    DdNode* F = Cudd_Regular(f);
    if (cuddIsConstant(F) || g == one) return f;
    // Complementing f complements its cofactor, so the recursion continues on the regular node.
    // From here on f carries no mark and its fields can be read directly.
    if (F != f) return notUnlessNull(cuddCofactorRecur(dd, F, g));

    const int lf = dd->perm[f->index];
    int lg;
    for (;;) {
        DdNode* G = Cudd_Regular(g);
        lg = dd->perm[G->index];
        if (lg >= lf) break;
        // Literals above f's top variable do not affect f. The walk goes on through the child of g
        // that is not false.
        DdNode* gt = Cudd_NotCond(cuddT(G), G != g);
        g = isZeroLeaf(dd, gt) ? Cudd_NotCond(cuddE(G), G != g) : gt;
        if (g == one) return f;
    }
    DdNode* r = cacheLookup(dd, TAG_COFACTOR, f, g);
    if (r != nullptr) return r;

    if (lg == lf) {
        DdNode* G = Cudd_Regular(g);
        DdNode* gt = Cudd_NotCond(cuddT(G), G != g);
        // A false then-child means a negative literal. For f = x & y and g = !x, the else-child of
        // f is taken and the result is false.
        if (isZeroLeaf(dd, gt)) {
            r = cuddCofactorRecur(dd, cuddE(f), Cudd_NotCond(cuddE(G), G != g));
        } else {
            r = cuddCofactorRecur(dd, cuddT(f), gt);
        }
    } else {
        r = nodeOfBranches(dd, f->index, [&] { return cuddCofactorRecur(dd, cuddT(f), g); },
                           [&] { return cuddCofactorRecur(dd, cuddE(f), g); });
    }
    if (r == nullptr) return nullptr;
    cacheInsert(dd, TAG_COFACTOR, f, g, r);
    return r;
}

DdNode* Cudd_bddAnd(DdManager* dd, DdNode* f, DdNode* g) {
    return retry(dd, [&] { return cuddBddAndRecur(dd, f, g); });
}

DdNode* Cudd_bddOr(DdManager* dd, DdNode* f, DdNode* g) {
    return retry(dd, [&] { return notUnlessNull(cuddBddAndRecur(dd, Cudd_Not(f), Cudd_Not(g))); });
}

DdNode* Cudd_bddXor(DdManager* dd, DdNode* f, DdNode* g) {
    return retry(dd, [&] { return cuddBddXorRecur(dd, f, g); });
}

DdNode* Cudd_bddXnor(DdManager* dd, DdNode* f, DdNode* g) {
    return retry(dd, [&] { return notUnlessNull(cuddBddXorRecur(dd, f, g)); });
}

DdNode* Cudd_bddIte(DdManager* dd, DdNode* f, DdNode* g, DdNode* h) {
    return retry(dd, [&] { return cuddBddIteRecur(dd, f, g, h); });
}

// Needs no retry, as leqRecur makes no nodes.
int Cudd_bddLeq(DdManager* dd, DdNode* f, DdNode* g) { return leqRecur(dd, f, g); }

DdNode* Cudd_bddExistAbstract(DdManager* dd, DdNode* f, DdNode* cube) {
    if (!cuddCheckPositiveCube(dd, cube)) return refuseCube(dd);
    return retry(dd, [&] { return cuddBddExistAbstractRecur(dd, f, cube); });
}

DdNode* Cudd_bddUnivAbstract(DdManager* dd, DdNode* f, DdNode* cube) {
    if (!cuddCheckPositiveCube(dd, cube)) return refuseCube(dd);
    // f holds for all values of the cube's variables exactly when !f holds for none of them, so
    // this is !exists(!f).
    return retry(dd, [&] { return notUnlessNull(cuddBddExistAbstractRecur(dd, Cudd_Not(f), cube)); });
}

DdNode* Cudd_bddAndAbstract(DdManager* dd, DdNode* f, DdNode* g, DdNode* cube) {
    if (!cuddCheckPositiveCube(dd, cube)) return refuseCube(dd);
    return retry(dd, [&] { return cuddBddAndAbstractRecur(dd, f, g, cube); });
}

DdNode* Cudd_Cofactor(DdManager* dd, DdNode* f, DdNode* g) {
    // Literals of either sign are allowed here, unlike in the abstractions, which ask for a
    // positive cube.
    if (!isCube(dd, g)) {
        std::fprintf(dd->err, "Error: Can only cofactor by a cube of literals");
        return invalidArgument(dd);
    }
    return retry(dd, [&] { return cuddCofactorRecur(dd, f, g); });
}
