#pragma once

#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include <algorithm>
#include <ostream>
#include <type_traits>
#include <vector>

namespace torvel {

// The part of a printed mode after its kind: " while ", the invariant, and
// the trajectory equations joined by " and ". Writes nothing for a mode
// without either. Syntax and realised modes share it; the elements print
// through printZarn or print, whichever they have.
template <class Invariant, class Equation>
std::ostream& printModeConditions(std::ostream& stream, const Invariant* invariant,
                                  const std::vector<Equation*>& trajectories) {
    if (invariant == nullptr && trajectories.empty()) {
        return stream;
    }
    stream << " while ";
    if (invariant != nullptr) {
        invariant->printZarn(stream);
        if (!trajectories.empty()) {
            stream << " and ";
        }
    }
    std::copy(trajectories.begin(), trajectories.end(),
              infix_ostream_iterator<Equation>(stream, " and "));
    return stream;
}

// " in modes (m1, m2)" for the modes in which an element exists or is
// active, given by name or as realised modes (which print themselves);
// nothing when no mode is named.
template <class Mode>
std::ostream& printInModes(std::ostream& stream, const std::vector<Mode>& modes) {
    using Element = std::remove_const_t<std::remove_pointer_t<Mode>>;
    if (!modes.empty()) {
        stream << " in modes (";
        std::copy(modes.begin(), modes.end(), infix_ostream_iterator<Element>(stream, ", "));
        stream << ')';
    }
    return stream;
}

}  // namespace torvel
