#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesTemp.h"

namespace torvel {

template <class T>
void DynamicValuesTemp<T>::setValue(ValueRef ref, const TypedZarnValue<T>& value) {
    // The last write wins, as in the permanent layer: a tentative step must
    // see the same values as the real one, and fail where it fails.
    requireSlot(ref);
    const auto at = overrides.begin() + (lowerBound(ref) - overrides.cbegin());
    if (at != overrides.end() && at->ref == ref) {
        at->value = value;
    } else {
        overrides.insert(at, Override{ref, value});
    }
}

template <class T>
void DynamicValuesTemp<T>::setValue(ValueRef ref, const Raw& value) {
    setValue(ref, TypedZarnValue<T>(value, modeNotOwned));
}

template <class T>
void DynamicValuesTemp<T>::updateWith(const DynamicValues<T>& other) {
    for (const auto& [ref, value] : other.keyValuePairs()) {
        setValue(ref, value);
    }
}

template <class T>
std::map<ValueRef, TypedZarnValue<T>> DynamicValuesTemp<T>::keyValuePairs() const {
    std::map<ValueRef, TypedZarnValue<T>> pairs;
    for (const Override& entry : overrides) {
        pairs.emplace_hint(pairs.end(), entry.ref, entry.value);
    }
    return pairs;
}

template <class T>
std::string DynamicValuesTemp<T>::str() const {
    return "TODO: Implement string representation of DynamicValuesTemp";
}

#define TORVEL_INSTANTIATE_TEMPORARY_VALUES(T) template class DynamicValuesTemp<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_TEMPORARY_VALUES)
#undef TORVEL_INSTANTIATE_TEMPORARY_VALUES

}  // namespace torvel
