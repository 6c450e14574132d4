#ifndef SEVRIN_INTERNAL_SATISFYINGASSIGNMENTSITERATOR_H
#define SEVRIN_INTERNAL_SATISFYINGASSIGNMENTSITERATOR_H

// Enumeration of the assignments of a list of variables on which a BDD or
// an ADD is not zero, each with the diagram's value there.
//
// Order: increasing lexicographic order of the listed variables read from
// the top of the variable order down (the highest variable is the most
// significant), 0 before 1; the order in force at construction counts, and
// the variable order must not change while the iterator is in use. A
// listed variable that a path skips is expanded (0 first); a variable that
// is not listed is never varied: the walk takes its else branch whenever
// that is not zero. ADD paths to the constant 0 are left out, every other
// leaf is produced.

#include "dd/Cudd.h"

#include <boost/iterator/iterator_facade.hpp>

#include <vector>

namespace sevrin {
namespace internal {

struct DdVariableAssignmentAndFunctionValue {
    // One entry per variable index of the manager (as many as it had when
    // the enumeration started), 0 or 1.
    std::vector<int> assignment;
    // 1 for a BDD, the leaf's value for an ADD.
    double functionValue = 0;

    bool operator==(const DdVariableAssignmentAndFunctionValue& other) const {
        return assignment == other.assignment && functionValue == other.functionValue;
    }
    bool operator!=(const DdVariableAssignmentAndFunctionValue& other) const { return !(*this == other); }
};

class SatisfyingAssignmentsIterator
    : public boost::iterator_facade<SatisfyingAssignmentsIterator, const DdVariableAssignmentAndFunctionValue,
                                    boost::forward_traversal_tag> {
public:
    // The end iterator.
    SatisfyingAssignmentsIterator();
    // Keeps its own reference to the diagram, which stays valid however the
    // caller's diagrams change meanwhile.
    SatisfyingAssignmentsIterator(const ABDD& diagram, const std::vector<int>& variables);

private:
    friend class boost::iterator_core_access;

    // Puts variable a before b when a lies higher in the order.
    class DdVariableComparator {
    public:
        explicit DdVariableComparator(DdManager* manager) : manager(manager) {}
        bool operator()(int a, int b) const { return Cudd_ReadPerm(manager, a) < Cudd_ReadPerm(manager, b); }

    private:
        DdManager* manager;
    };

    void increment();
    bool equal(const SatisfyingAssignmentsIterator& other) const;
    const DdVariableAssignmentAndFunctionValue& dereference() const;

    // The arithmetic zero or the logical zero.
    bool ddNodeIsZero(DdNode* node) const;
    // The least path from start; the listed variables from position on are
    // reset first.
    void findFirstPath(DdNode* start, std::size_t position);

    DdManager* manager = nullptr;
    // Listed variable indices, top of the order first.
    std::vector<int> variables;
    // By variable index: the node of the current path that tests the
    // variable (with its complement mark), or null when the path skips it.
    std::vector<DdNode*> pathNodes;
    bool isEnd = true;
    DdVariableAssignmentAndFunctionValue current;
    ABDD diagram;
};

}  // namespace internal
}  // namespace sevrin

#endif
