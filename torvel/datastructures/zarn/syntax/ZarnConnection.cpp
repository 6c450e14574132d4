/*
 * Owns the two references that a port connection joins and prints the connection as one statement,
 * with its mode list if it has one. The passive flag is stored but does not show in the print.
 */
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"

#include "torvel/datastructures/zarn/syntax/ZarnReference.h"
#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include <algorithm>

namespace torvel {

ZarnConnection::ZarnConnection(ZarnReference* source, ZarnReference* target, bool isEvent,
                               const std::vector<std::string>& inModes, bool passive)
    : source(source), target(target), inModes(inModes), passive(passive), isEvent(isEvent) {}

ZarnConnection::~ZarnConnection() {
    delete source;
    delete target;
}

std::ostream& ZarnConnection::printZarn(std::ostream& stream) const {
    stream << (isEvent ? "event " : "data ") << "port " << *source << " -> " << *target;
    if (!inModes.empty()) {
        stream << " in modes (";
        // The separator goes only between names, so a single mode prints without a comma.
        std::copy(inModes.begin(), inModes.end(), infix_ostream_iterator<std::string>(stream, ", "));
        stream << ')';
    }
    return stream << ';';
}

}  // namespace torvel
