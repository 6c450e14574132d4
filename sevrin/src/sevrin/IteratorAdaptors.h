#ifndef SEVRIN_ITERATORADAPTORS_H
#define SEVRIN_ITERATORADAPTORS_H

// Copyable forward iterators over a chain's states, actions and
// transitions. Each adaptor owns one internal iterator on the heap; copies
// and assignments copy it, so every adaptor moves on its own.
//
// Usage: loop while the adaptor differs from the matching end adaptor,
// read through * or ->, advance with ++. Advancing an end adaptor is an
// assertion failure.

#include "sevrin/ActionTransition.h"
#include "sevrin/BigInt.h"
#include "sevrin/MarkovianTransition.h"

#include <cstddef>
#include <iterator>
#include <memory>

namespace sevrin {

namespace internal {
class BigIntsIterator;
class ActionTransitionsIterator;
class MarkovianTransitionsIterator;
}  // namespace internal

template <class Iterator, class Value>
class IteratorAdaptor {
public:
    typedef std::forward_iterator_tag iterator_category;
    typedef Value value_type;
    typedef std::ptrdiff_t difference_type;
    typedef const Value* pointer;
    typedef Value reference;

    // An end iterator.
    IteratorAdaptor();
    // Takes ownership; null gives an end iterator.
    explicit IteratorAdaptor(Iterator* iterator);
    IteratorAdaptor(const IteratorAdaptor& other);
    IteratorAdaptor& operator=(const IteratorAdaptor& other);
    ~IteratorAdaptor();

    IteratorAdaptor& operator++();
    IteratorAdaptor operator++(int);
    Value operator*() const;
    // Valid until the adaptor is advanced, assigned or destroyed.
    const Value* operator->() const;
    bool operator==(const IteratorAdaptor& other) const;
    bool operator!=(const IteratorAdaptor& other) const;

private:
    std::unique_ptr<Iterator> iterator;
};

typedef IteratorAdaptor<internal::BigIntsIterator, big_int> BigIntsIteratorAdaptor;
typedef IteratorAdaptor<internal::ActionTransitionsIterator, ActionTransition> ActionTransitionsIteratorAdaptor;
typedef IteratorAdaptor<internal::MarkovianTransitionsIterator, MarkovianTransition>
    MarkovianTransitionsIteratorAdaptor;

extern template class IteratorAdaptor<internal::BigIntsIterator, big_int>;
extern template class IteratorAdaptor<internal::ActionTransitionsIterator, ActionTransition>;
extern template class IteratorAdaptor<internal::MarkovianTransitionsIterator, MarkovianTransition>;

}  // namespace sevrin

#endif
