#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <sstream>
#include <string>

namespace testparts {

// The element's printZarn text.
inline std::string printed(const Zarn& element) {
    std::ostringstream text;
    element.printZarn(text);
    return text.str();
}

// What operator<< writes for the value.
template <class T>
std::string streamed(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The message of the Exception that `call` throws.
template <class Exception, class Call>
std::string thrownMessage(const Call& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace testparts
