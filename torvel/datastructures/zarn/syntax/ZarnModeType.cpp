/*
 * Writes each mode kind with its own leading blank, so NORMAL can write nothing and a printed mode
 * still reads "idle: mode".
 */
#include "torvel/datastructures/zarn/syntax/ZarnModeType.h"

namespace torvel {

std::ostream& operator<<(std::ostream& stream, const ZarnModeType& type) {
    switch (type) {
        case INITIAL:
            return stream << " initial";
        case ACTIVATION:
            return stream << " activation";
        case ERROR:
            return stream << " error";
        case NORMAL:
            break;
    }
    return stream;
}

}  // namespace torvel
