/*
 * Turns a run-time value-type tag into text and tells whether its values are held as doubles.
 */
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <sstream>

namespace torvel {

std::ostream& operator<<(std::ostream& stream, ZarnDataTypeTag tag) {
    switch (tag) {
        case ZarnBoolTag: return stream << "ZarnBool";
        case ZarnRealTag: return stream << "ZarnReal";
        case ZarnIntTag: return stream << "ZarnInt";
        case ZarnContinuousTag: return stream << "ZarnContinuous";
        case ZarnClockTag: return stream << "ZarnClock";
        case ZarnEnumTag: return stream << "ZarnEnum";
        case ZarnIntervalTag: return stream << "ZarnInterval";
        case ZarnModeValTag: return stream << "ZarnMode";
    }
    return stream;
}

std::string toString(ZarnDataTypeTag tag) {
    std::ostringstream text;
    // Going through the stream operator keeps one table of names for both forms.
    text << tag;
    return text.str();
}

bool hasDoubleAsAssociatedDataType(ZarnDataTypeTag tag) {
    // For a tag above 7 dispatchOnTag returns a value-initialised bool without calling the lambda,
    // so the answer is false.
    return dispatchOnTag(tag, [](auto type) { return isDoubleValued<typename decltype(type)::type>; });
}

}  // namespace torvel
