/*
 * Enumerates the nonzero assignments of a diagram by keeping one root-to-leaf path and moving it
 * forward like a binary counter. The constructor sorts the variables and has findFirstPath lay
 * down the least path. Each increment then carries from the lowest variable up and calls
 * findFirstPath again where the path below changes. The raw pointers in pathNodes hold no
 * references of their own; the diagram member keeps their nodes alive.
 */
#include "sevrin/internal/SatisfyingAssignmentsIterator.h"

#include <algorithm>
#include <cassert>

namespace sevrin {
namespace internal {

SatisfyingAssignmentsIterator::SatisfyingAssignmentsIterator() = default;

SatisfyingAssignmentsIterator::SatisfyingAssignmentsIterator(const ABDD& diagram, const std::vector<int>& variables)
    : manager(diagram.manager()), variables(variables), isEnd(false), diagram(diagram) {
    DdNode* root = diagram.getNode();
    if (ddNodeIsZero(root)) {
        isEnd = true;
        return;
    }
    std::sort(this->variables.begin(), this->variables.end(), DdVariableComparator(manager));
    const std::size_t size = std::size_t(Cudd_ReadSize(manager));
    pathNodes.assign(size, nullptr);
    current.assignment.assign(size, 0);
    findFirstPath(root, 0);
}

bool SatisfyingAssignmentsIterator::ddNodeIsZero(DdNode* node) const {
    assert(node != nullptr);
    // An ADD has the arithmetic zero as a leaf, while a BDD reaches false as the complemented one;
    // the pointers differ, so both are tested.
    return node == DD_ZERO(manager) || node == Cudd_Not(DD_ONE(manager));
}

void SatisfyingAssignmentsIterator::findFirstPath(DdNode* start, std::size_t position) {
    assert(!ddNodeIsZero(Cudd_Regular(start)));
    for (std::size_t p = position; p < variables.size(); ++p) {
        pathNodes[std::size_t(variables[p])] = nullptr;
        current.assignment[std::size_t(variables[p])] = 0;
    }
    DdNode* currentNode = start;
    while (!Cudd_IsConstant(currentNode)) {
        DdNode* regular = Cudd_Regular(currentNode);
        const bool complemented = Cudd_IsComplement(currentNode);
        pathNodes[regular->index] = currentNode;
        DdNode* elseChild = Cudd_NotCond(cuddE(regular), complemented);
        // In a reduced diagram a nonzero node has at least one nonzero child, so if this one is
        // zero the other is not and the descent never backtracks.
        if (!ddNodeIsZero(elseChild)) {
            current.assignment[regular->index] = 0;
            currentNode = elseChild;
        } else {
            current.assignment[regular->index] = 1;
            currentNode = Cudd_NotCond(cuddT(regular), complemented);
        }
    }
    assert(!ddNodeIsZero(currentNode));
    current.functionValue = Cudd_V(currentNode);
}

void SatisfyingAssignmentsIterator::increment() {
    assert(!this->isEnd);
    // A path to resume below a variable that went back from 1 to 0; it is
    // taken once a variable higher up can be raised without leaving the
    // current path.
    DdNode* restart = nullptr;
    std::size_t restartPosition = 0;
    // For a | b with a on top this yields 01, 10, 11. From 01, b must stay 1 as its else child is
    // zero, so a is raised; from 10, the path skips b, which simply counts up.
    for (std::size_t p = variables.size(); p-- > 0;) {
        const std::size_t v = std::size_t(variables[p]);
        int& value = current.assignment[v];
        DdNode* node = pathNodes[v];
        if (node != nullptr) {
            DdNode* regular = Cudd_Regular(node);
            const bool complemented = Cudd_IsComplement(node);
            if (value == 1) {
                DdNode* elseChild = Cudd_NotCond(cuddE(regular), complemented);
                if (!ddNodeIsZero(elseChild)) {
                    value = 0;
                    restart = elseChild;
                    restartPosition = p + 1;
                }
            } else {
                DdNode* thenChild = Cudd_NotCond(cuddT(regular), complemented);
                if (!ddNodeIsZero(thenChild)) {
                    value = 1;
                    findFirstPath(thenChild, p + 1);
                    return;
                }
            }
        } else if (value == 1) {
            value = 0;
        } else {
            value = 1;
            // The path does not test this variable, so raising it changes no branch. Only a tested
            // variable lowered further down needs a new descent, and the highest such one has
            // overwritten restart.
            if (restart != nullptr) findFirstPath(restart, restartPosition);
            return;
        }
    }
    isEnd = true;
}

bool SatisfyingAssignmentsIterator::equal(const SatisfyingAssignmentsIterator& other) const {
    if (isEnd != other.isEnd) return false;
    // Finished iterators are equal whatever assignment they last held, which lets a
    // default-constructed one serve as the end.
    return isEnd || current == other.current;
}

const DdVariableAssignmentAndFunctionValue& SatisfyingAssignmentsIterator::dereference() const { return current; }

}  // namespace internal
}  // namespace sevrin
