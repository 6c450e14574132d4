#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

namespace torvel {

// `given`, or when it is null a new value holding the type's DefaultValue.
// Data ports and data elements always carry a default value this way.
template <class T>
TypedZarnValue<T>* orTypeDefault(TypedZarnValue<T>* given) {
    if (given != nullptr) {
        return given;
    }
    return new TypedZarnValue<T>(typename T::AssociatedDataType(T::DefaultValue));
}

}  // namespace torvel
