/*
 * Translates between numbers and diagrams over variable vectors, swaps or rotates such vectors,
 * picks single minterms and checks variable roles. Position 0 of a vector is the least significant
 * bit, whatever the variable order of the manager. Both renaming families build a full index
 * permutation and apply it in one pass, so no intermediate result can mix the vectors. Nearly all
 * preconditions are asserts and vanish in builds with NDEBUG.
 */
#include "trelkin-1.5/src/NumberDiagrams.h"

#include <cassert>
#include <iostream>
#include <unordered_set>

namespace trelkin {
namespace internal {

namespace {

// Walks one path to the constant one, taking the 1-branch wherever it is
// not zero; complement edges are followed for BDDs (ADDs have none).
std::uint64_t numberOnPath(Cudd* manager, DdNode* node, DdNode* zero, const std::vector<BDD>& vars) {
    // Indexed by variable index over the whole manager, since the path may test variables outside
    // vars. Those that the path skips stay false.
    std::vector<bool> assignment(std::size_t(manager->ReadSize()), false);
    // CUDD shares the constant one between BDDs and ADDs, so one loop serves both. Zero differs
    // (the complement of one for BDDs, a separate leaf for ADDs), hence the zero parameter.
    DdNode* const one = manager->bddOne().getNode();
    while (node != one) {
        DdNode* const regular = Cudd_Regular(node);
        assert(!cuddIsConstant(regular) && "a 0/1 diagram other than zero");
        const unsigned index = regular->index;
        assert(index < assignment.size());
        // A complement mark on the edge into a node negates the whole function below it, so it is
        // passed on to both children before they are compared with zero.
        const bool complemented = Cudd_IsComplement(node);
        DdNode* const thenChild = Cudd_NotCond(cuddT(regular), complemented);
        DdNode* const elseChild = Cudd_NotCond(cuddE(regular), complemented);
        if (thenChild != zero) {
            assignment[index] = true;
            node = thenChild;
        } else {
            assert(elseChild != zero);
            node = elseChild;
        }
    }
    std::uint64_t number = 0;
    // Goes from the highest position down, so that position 0 ends as the lowest bit: with
    // positions 0 and 2 set out of three, number runs 1, 2, 5.
    for (std::size_t i = vars.size(); i-- > 0;) {
        number = (number << 1) | (assignment[vars[i].NodeReadIndex()] ? 1u : 0u);
    }
    return number;
}

// Permutation that swaps the two vectors and fixes every other variable. The vectors must not
// share variables, or a later position overwrites an entry set by an earlier one.
std::vector<int> exchange(Cudd* manager, const std::vector<BDD>& from, const std::vector<BDD>& to) {
    assert(from.size() == to.size());
    std::vector<int> permutation(std::size_t(manager->ReadSize()));
    for (std::size_t i = 0; i < permutation.size(); ++i) permutation[i] = int(i);
    for (std::size_t i = 0; i < from.size(); ++i) {
        permutation[from[i].NodeReadIndex()] = int(to[i].NodeReadIndex());
        permutation[to[i].NodeReadIndex()] = int(from[i].NodeReadIndex());
    }
    return permutation;
}

// Cyclic counterpart of exchange, again for vectors without common variables. For single variables
// with indices 0, 1 and 2 the result is {1, 2, 0}, which turns x0 & !x2 into x1 & !x0.
std::vector<int> rotation(Cudd* manager, const std::vector<BDD>& first, const std::vector<BDD>& second,
                          const std::vector<BDD>& third) {
    assert(first.size() == second.size() && first.size() == third.size());
    std::vector<int> permutation(std::size_t(manager->ReadSize()));
    for (std::size_t i = 0; i < permutation.size(); ++i) permutation[i] = int(i);
    for (std::size_t i = 0; i < first.size(); ++i) {
        permutation[first[i].NodeReadIndex()] = int(second[i].NodeReadIndex());
        permutation[second[i].NodeReadIndex()] = int(third[i].NodeReadIndex());
        permutation[third[i].NodeReadIndex()] = int(first[i].NodeReadIndex());
    }
    return permutation;
}

}  // namespace

BDD makeNumberBDD(Cudd* manager, unsigned nr, const std::vector<BDD>& vars) {
    assert(manager != nullptr);
    BDD cube = manager->bddOne();
    for (const BDD& v : vars) {
        // The lowest remaining bit picks the literal: 5 over three variables gives v0 & !v1 & v2.
        // Unused high positions become negative literals, so the cube fixes every variable of
        // vars.
        cube &= (nr & 1u) ? v : !v;
        nr >>= 1;
    }
    assert(nr == 0 && "the number fits its variables");
    return cube;
}

std::uint64_t makeNumberFromADD(Cudd* manager, const ADD& dd, const std::vector<BDD>& vars) {
    assert(manager != nullptr);
    assert(dd != manager->addZero());
    return numberOnPath(manager, dd.getNode(), manager->addZero().getNode(), vars);
}

std::uint64_t makeNumberFromBDD(Cudd* manager, const BDD& dd, const std::vector<BDD>& vars) {
    assert(manager != nullptr);
    assert(dd != manager->bddZero());
    return numberOnPath(manager, dd.getNode(), manager->bddZero().getNode(), vars);
}

// Being an exchange, it also moves variables of to back onto from, and applying it twice gives f
// again.
BDD renameVariables(Cudd* manager, const std::vector<BDD>& from, const std::vector<BDD>& to, const BDD& f) {
    assert(manager != nullptr);
    std::vector<int> permutation = exchange(manager, from, to);
    return f.Permute(permutation.data());
}

ADD renameVariables(Cudd* manager, const std::vector<BDD>& from, const std::vector<BDD>& to, const ADD& f) {
    assert(manager != nullptr);
    std::vector<int> permutation = exchange(manager, from, to);
    return f.Permute(permutation.data());
}

BDD rotateVariables(Cudd* manager, const std::vector<BDD>& first, const std::vector<BDD>& second,
                    const std::vector<BDD>& third, const BDD& f) {
    assert(manager != nullptr);
    std::vector<int> permutation = rotation(manager, first, second, third);
    return f.Permute(permutation.data());
}

ADD rotateVariables(Cudd* manager, const std::vector<BDD>& first, const std::vector<BDD>& second,
                    const std::vector<BDD>& third, const ADD& f) {
    assert(manager != nullptr);
    std::vector<int> permutation = rotation(manager, first, second, third);
    return f.Permute(permutation.data());
}

// Decides one cube variable per call, starting at the top of the cube, and recurses on the
// cofactors. from stays non-zero on the way down: if its 1-cofactor is zero, the other cannot be.
// For from = !a & b and cube = a & b, the first call yields ~a and the second b.
BDD selectMinterm(Cudd* manager, const BDD& from, const BDD& cube) {
    assert(manager != nullptr);
    assert(cube != manager->bddZero() && from != manager->bddZero());
    // With no variable left to decide, the constant one ends the product. Variables of from
    // outside the cube never enter the result.
    if (cube.IsOne()) return cube;
    const BDD v = manager->bddVar(int(cube.NodeReadIndex()));
    const BDD rest = cube.Cofactor(v);
    const BDD high = from.Cofactor(v);
    if (!high.IsZero()) return v & selectMinterm(manager, high, rest);
    return ~v & selectMinterm(manager, from.Cofactor(!v), rest);
}

bool checkBDDVariables(const BDD& f, const VarInfoTable& table) {
    std::unordered_set<const DdNode*> visited;
    // Depth first, then-child before else-child; the first offending node
    // ends the check.
    std::vector<DdNode*> stack{f.getRegularNode()};
    while (!stack.empty()) {
        DdNode* const node = stack.back();
        stack.pop_back();
        if (cuddIsConstant(node) || !visited.insert(node).second) continue;
        const unsigned index = node->index;
        // An index beyond the table counts as a label and is therefore rejected.
        const std::int32_t type = index < table.size() ? table[index].type : VAR_LABEL;
        if (type != VAR_PRESENT && type != VAR_NEXT && type != VAR_ACTION) {
            std::cerr << "[ERROR] Variable of invalid type found (index = " << index << ")" << std::endl;
            return false;
        }
        // Else edges may carry a complement mark. Dropping it gives a pointer whose fields can be
        // read and lets both polarities share one visited entry.
        stack.push_back(Cudd_Regular(cuddE(node)));
        stack.push_back(Cudd_Regular(cuddT(node)));
    }
    return true;
}

}  // namespace internal
}  // namespace trelkin
