/*
 * Prints a binding as a phrase for its kind followed by the bound name.
 */
#include "torvel/datastructures/zarn/syntax/ZarnBinding.h"

namespace torvel {

ZarnBinding::ZarnBinding(Type type, const std::string& boundTo) : type(type), boundTo(boundTo) {}

std::ostream& ZarnBinding::printZarn(std::ostream& stream) const {
    switch (type) {
        case Accesses: stream << "accesses "; break;
        case StoredIn: stream << "stored in "; break;
        case RunningOn: stream << "running on "; break;
    }
    // A number outside 0 to 2 matches no case, so type 7 with "cpu" prints just "cpu".
    return stream << boundTo;
}

}  // namespace torvel
