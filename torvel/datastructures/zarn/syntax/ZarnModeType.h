#pragma once

#include <ostream>

namespace torvel {

// Kinds of mode, shared by syntax modes and realised modes. The underlying
// type is fixed so that any number read from outside is a valid value.
enum ZarnModeType : int {
    NORMAL = 0,
    INITIAL = 1,
    ACTIVATION = 2,
    ERROR = 3,
};

// Writes the text by which a printed mode names its kind (" initial", ...);
// NORMAL and values outside the enumeration write nothing.
std::ostream& operator<<(std::ostream& stream, const ZarnModeType& type);

}  // namespace torvel
