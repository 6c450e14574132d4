/*
 * Passes each public iterator operation on to an internal iterator held on the heap, whose type
 * the public header only forward-declares. Constructors and assignment leave the pointer non-null,
 * so the operators dereference it unchecked. As no move operations are declared, moving an adaptor
 * copies it and the source stays usable.
 */
#include "sevrin/IteratorAdaptors.h"

#include "sevrin/internal/DecodingIterators.h"

namespace sevrin {

template <class Iterator, class Value>
IteratorAdaptor<Iterator, Value>::IteratorAdaptor() : iterator(std::make_unique<Iterator>()) {}

template <class Iterator, class Value>
IteratorAdaptor<Iterator, Value>::IteratorAdaptor(Iterator* iterator)
    : iterator(iterator != nullptr ? std::unique_ptr<Iterator>(iterator) : std::make_unique<Iterator>()) {}

template <class Iterator, class Value>
IteratorAdaptor<Iterator, Value>::IteratorAdaptor(const IteratorAdaptor& other)
    : iterator(std::make_unique<Iterator>(*other.iterator)) {}

template <class Iterator, class Value>
IteratorAdaptor<Iterator, Value>& IteratorAdaptor<Iterator, Value>::operator=(const IteratorAdaptor& other) {
    // The copy is built before the old iterator is released, so an exception while copying leaves
    // this adaptor unchanged.
    if (this != &other) iterator = std::make_unique<Iterator>(*other.iterator);
    return *this;
}

// Defined here because destroying the unique_ptr needs the complete Iterator type.
template <class Iterator, class Value>
IteratorAdaptor<Iterator, Value>::~IteratorAdaptor() = default;

template <class Iterator, class Value>
IteratorAdaptor<Iterator, Value>& IteratorAdaptor<Iterator, Value>::operator++() {
    ++*iterator;
    return *this;
}

template <class Iterator, class Value>
IteratorAdaptor<Iterator, Value> IteratorAdaptor<Iterator, Value>::operator++(int) {
    // The copy costs a heap allocation, which the prefix form avoids.
    IteratorAdaptor old(*this);
    ++*iterator;
    return old;
}

template <class Iterator, class Value>
Value IteratorAdaptor<Iterator, Value>::operator*() const {
    return **iterator;
}

template <class Iterator, class Value>
const Value* IteratorAdaptor<Iterator, Value>::operator->() const {
    return &iterator->currentValue();
}

template <class Iterator, class Value>
bool IteratorAdaptor<Iterator, Value>::operator==(const IteratorAdaptor& other) const {
    return *iterator == *other.iterator;
}

template <class Iterator, class Value>
bool IteratorAdaptor<Iterator, Value>::operator!=(const IteratorAdaptor& other) const {
    return !(*this == other);
}

// These emit the members that the header declares as extern templates; another adaptor type needs
// its own line here to link.
template class IteratorAdaptor<internal::BigIntsIterator, big_int>;
template class IteratorAdaptor<internal::ActionTransitionsIterator, ActionTransition>;
template class IteratorAdaptor<internal::MarkovianTransitionsIterator, MarkovianTransition>;

}  // namespace sevrin
