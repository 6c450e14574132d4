/*
 * Prints the parts common to the port kinds: the opening with name and direction, and the closing
 * id. Both enum printers return the stream unchanged for a value they don't know.
 */
#include "torvel/datastructures/zarn/syntax/ZarnPort.h"

namespace torvel {

std::ostream& operator<<(std::ostream& stream, const PortDirection& direction) {
    switch (direction) {
        case PortIn: return stream << "in";
        case PortOut: return stream << "out";
    }
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const PortTag& tag) {
    switch (tag) {
        case PortTagAlarm: return stream << " alarm";
        case PortTagObservable: return stream << " observable";
        case PortTagNone: break;
    }
    return stream;
}

// The name is stored twice, in the ZarnIdentifier base and here; a later change to one does not
// reach the other, and printZarn reads this one.
ZarnPort::ZarnPort(unsigned int id, const std::string& name, PortDirection direction)
    : ZarnIdentifier(name), id(id), name(name), direction(direction) {}

std::ostream& ZarnPort::printZarn(std::ostream& stream) const {
    return stream << name << " : " << direction << ' ';
}

std::ostream& ZarnPort::printId(std::ostream& stream) const {
    // Decimal whatever base the stream is set to.
    return stream << "; --" << std::to_string(id);
}

}  // namespace torvel
