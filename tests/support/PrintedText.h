#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace testsupport {

namespace printed_detail {

template <class T, class = void>
struct HasPrintZarn : std::false_type {};
template <class T>
struct HasPrintZarn<T, std::void_t<decltype(std::declval<const T&>().printZarn(std::declval<std::ostream&>()))>>
    : std::true_type {};

template <class T, class = void>
struct HasPrint : std::false_type {};
template <class T>
struct HasPrint<T, std::void_t<decltype(std::declval<const T&>().print(std::declval<std::ostream&>()))>>
    : std::true_type {};

}  // namespace printed_detail

// The text an element writes of itself: through printZarn for syntax
// elements and expression trees, through print for realised elements and the
// parts of linear constraints, through operator<< for everything else
// (intervals, lists of modes, enumerations).
template <class T>
std::string printed(const T& element) {
    std::ostringstream text;
    if constexpr (printed_detail::HasPrintZarn<T>::value) {
        element.printZarn(text);
    } else if constexpr (printed_detail::HasPrint<T>::value) {
        element.print(text);
    } else {
        text << element;
    }
    return text.str();
}

// The message of the Exception that `call` throws, or "(nothing thrown)".
template <class Exception, class Call>
std::string thrownMessage(const Call& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace testsupport
