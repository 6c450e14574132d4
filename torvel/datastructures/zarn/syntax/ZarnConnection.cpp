#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"

#include "torvel/datastructures/zarn/syntax/ModePrinting.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

namespace torvel {

ZarnConnection::ZarnConnection(ZarnReference* source, ZarnReference* target, bool isEvent,
                               const std::vector<std::string>& inModes, bool passive) try
    : source(source), target(target), inModes(inModes), passive(passive), isEvent(isEvent) {
} catch (...) {
    delete source;
    delete target;
}

ZarnConnection::~ZarnConnection() {
    delete source;
    delete target;
}

std::ostream& ZarnConnection::printZarn(std::ostream& stream) const {
    stream << (isEvent ? "event " : "data ") << "port " << *source << " -> " << *target;
    return printInModes(stream, inModes) << ';';
}

}  // namespace torvel
