#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace torvel {

// Conversion of a raw value of type From to the raw value of type To. The
// primary template covers the refused pairs: it always throws
// std::invalid_argument naming both keywords and the value.
template <class From, class To, class Enable = void>
struct Converter {
    [[noreturn]] static typename To::AssociatedDataType convert(
        const typename From::AssociatedDataType& v) {
        std::ostringstream message;
        message << "Requested invalid conversion from " << From::op << " to " << To::op
                << " (value=";
        if constexpr (std::is_pointer_v<typename From::AssociatedDataType>) {
            message << static_cast<const void*>(v);
        } else {
            message << v;
        }
        message << ')';
        throw std::invalid_argument(message.str());
    }
};

// Allowed pairs: same kind of raw value, or a whole number to a real.
template <class From, class To>
struct Converter<From, To, std::enable_if_t<isZarnConvertible<From, To>>> {
    static typename To::AssociatedDataType convert(const typename From::AssociatedDataType& v) {
        return static_cast<typename To::AssociatedDataType>(v);
    }
};

}  // namespace torvel
