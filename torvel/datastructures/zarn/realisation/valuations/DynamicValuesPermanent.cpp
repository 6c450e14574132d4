/*
 * Holds the bottom store of each value type, a vector to which slots are appended, and the error
 * that permanent and temporary stores share for a missing slot. The three ways to add a slot all
 * end in the one that takes a typed value, and only copy() can lower the number of slots.
 */
#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesPermanent.h"

#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace torvel {

// For slot 4 of a store with three slots the message ends in "(slots 1 to 3)"; for an empty store
// it ends in "(slots 1 to 0)".
void throwMissingSlot(ZarnDataTypeTag type, ValueRef ref, std::size_t count) {
    std::ostringstream message;
    message << "No value slot " << ref << " of type " << type << " (slots 1 to " << count << ")";
    throw std::out_of_range(message.str());
}

// Every write is logged alike, typed or raw.
template <class T>
void DynamicValuesPermanent<T>::traceUpdate(ValueRef ref) {
    logMessage(dynamicValuesLogger().logger(), log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__,
               [ref](std::ostream& message) {
                   message << "Permanent container of type " << T::op << ": Updating reference " << ref;
               });
}

template <class T>
void DynamicValuesPermanent<T>::updateWith(const DynamicValues<T>& other) {
    // The pairs come as a separate map in ascending slot order. A slot missing here throws midway,
    // and the smaller slots stay overwritten.
    for (const auto& [ref, value] : other.keyValuePairs()) {
        values[position(ref)] = value;
    }
}

template <class T>
std::map<ValueRef, TypedZarnValue<T>> DynamicValuesPermanent<T>::keyValuePairs() const {
    std::map<ValueRef, TypedZarnValue<T>> pairs;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Keys arrive in ascending order, so the end is the right hint and each insertion avoids a
        // search.
        pairs.emplace_hint(pairs.end(), i + 1, values[i]);
    }
    return pairs;
}

template <class T>
std::string DynamicValuesPermanent<T>::str() const {
    if (values.empty()) {
        return "  empty";
    }
    std::ostringstream text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            text << '\n';
        }
        // The width holds for the next output only, so it must be set last, after the index and
        // the dot.
        text << "  " << i + 1 << ". " << std::setw(10);
        values[i].printZarn(text);
    }
    return text.str();
}

template <class T>
ValueRef DynamicValuesPermanent<T>::addValue(const RealisedPart*, const TypedZarnValue<T>& value) {
    values.push_back(value);
    // The size after the append is the new index: the first slot gets 1, and 0 is never handed
    // out.
    return values.size();
}

template <class T>
ValueRef DynamicValuesPermanent<T>::addValue(const RealisedPart* part, const Raw& value) {
    // Copied from a non-owning value, so a placeholder mode is duplicated
    // rather than taken from the caller.
    return addValue(part, TypedZarnValue<T>(value, modeNotOwned));
}

template <class T>
ValueRef DynamicValuesPermanent<T>::addValue(const RealisedPart* part) {
    // The explicit Raw selects the raw overload.
    return addValue(part, Raw(T::DefaultValue));
}

template <class T>
void DynamicValuesPermanent<T>::copy(const DynamicValuesPermanent& other) {
    // Most models use a few of the types: the other stores stay empty, and
    // every restore copies all of them.
    if (this != &other && !(values.empty() && other.values.empty())) {
        // Takes over the number of slots too: with five slots here and three in `other`, slots 4
        // and 5 throw afterwards.
        values = other.values;
    }
}

// The header declares these instantiations extern, so the members defined here must be
// instantiated for each type, or linking fails.
#define TORVEL_INSTANTIATE_PERMANENT_VALUES(T) template class DynamicValuesPermanent<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_PERMANENT_VALUES)
#undef TORVEL_INSTANTIATE_PERMANENT_VALUES

}  // namespace torvel
