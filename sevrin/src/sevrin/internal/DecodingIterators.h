#ifndef SEVRIN_INTERNAL_DECODINGITERATORS_H
#define SEVRIN_INTERNAL_DECODINGITERATORS_H

// Iterators that decode the satisfying assignments of a chain's diagrams
// into numbers, action transitions and Markovian transitions, in the order
// of SatisfyingAssignmentsIterator. Each keeps its own copies of the
// domains and its own reference to the diagram, so an enumeration stays
// valid when the chain is changed or destroyed.

#include "sevrin/ActionTransition.h"
#include "sevrin/MarkovianTransition.h"
#include "sevrin/internal/BddDomain.h"
#include "sevrin/internal/SatisfyingAssignmentsIterator.h"

#include <boost/iterator/iterator_facade.hpp>

#include <cassert>

namespace sevrin {
namespace internal {

// Walks the satisfying assignments and keeps the value decoded from the
// current one; Derived supplies decode().
template <class Derived, class Value>
class DecodingIterator : public boost::iterator_facade<Derived, Value, boost::forward_traversal_tag, Value> {
public:
    // The current value, held inside the iterator.
    const Value& currentValue() const { return current; }

protected:
    DecodingIterator() = default;
    DecodingIterator(const ABDD& diagram, const std::vector<int>& variables)
        : satisfyingAssignmentsIterator(diagram, variables) {}

    void decodeUnlessAtEnd() {
        if (satisfyingAssignmentsIterator != satisfyingAssignmentsEnd) static_cast<Derived*>(this)->decode();
    }
    const std::vector<int>& assignment() const { return satisfyingAssignmentsIterator->assignment; }
    double functionValue() const { return satisfyingAssignmentsIterator->functionValue; }

    // The end of every enumeration of this kind.
    static const SatisfyingAssignmentsIterator satisfyingAssignmentsEnd;

    SatisfyingAssignmentsIterator satisfyingAssignmentsIterator;
    Value current{};

private:
    friend class boost::iterator_core_access;

    void increment() {
        assert(this->satisfyingAssignmentsIterator != this->satisfyingAssignmentsEnd);
        ++satisfyingAssignmentsIterator;
        decodeUnlessAtEnd();
    }
    bool equal(const Derived& other) const { return satisfyingAssignmentsIterator == other.satisfyingAssignmentsIterator; }
    Value dereference() const { return current; }
};

template <class Derived, class Value>
const SatisfyingAssignmentsIterator DecodingIterator<Derived, Value>::satisfyingAssignmentsEnd;

// Numbers of one domain.
class BigIntsIterator : public DecodingIterator<BigIntsIterator, big_int> {
public:
    BigIntsIterator() = default;
    BigIntsIterator(const BDD& set, const BddDomain& domain);

private:
    friend class DecodingIterator<BigIntsIterator, big_int>;
    void decode();

    BddDomain domain;
};

// Triples (source, target, action) of a transition relation.
class ActionTransitionsIterator : public DecodingIterator<ActionTransitionsIterator, ActionTransition> {
public:
    ActionTransitionsIterator() = default;
    ActionTransitionsIterator(const BDD& transitions, const BddDomain& source, const BddDomain& target,
                              const BddDomain& action);

private:
    friend class DecodingIterator<ActionTransitionsIterator, ActionTransition>;
    void decode();

    BddDomain sourceDomain;
    BddDomain targetDomain;
    BddDomain actionDomain;
};

// (source, target) pairs of a rate diagram with their non-zero rates.
class MarkovianTransitionsIterator : public DecodingIterator<MarkovianTransitionsIterator, MarkovianTransition> {
public:
    MarkovianTransitionsIterator() = default;
    MarkovianTransitionsIterator(const ADD& rates, const BddDomain& source, const BddDomain& target);

private:
    friend class DecodingIterator<MarkovianTransitionsIterator, MarkovianTransition>;
    void decode();

    BddDomain sourceDomain;
    BddDomain targetDomain;
};

extern template class DecodingIterator<BigIntsIterator, big_int>;
extern template class DecodingIterator<ActionTransitionsIterator, ActionTransition>;
extern template class DecodingIterator<MarkovianTransitionsIterator, MarkovianTransition>;

}  // namespace internal
}  // namespace sevrin

#endif
