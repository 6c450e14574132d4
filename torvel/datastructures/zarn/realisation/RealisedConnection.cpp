/*
 * Ties two realised event ports to their syntax connection, which is consulted again for passivity
 * and printing and so must outlive this object; nothing here deletes it or the ports.
 */
#include "torvel/datastructures/zarn/realisation/RealisedConnection.h"

#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"

namespace torvel {

// The mode list is copied, so the caller's vector need not be kept.
RealisedConnection::RealisedConnection(const RealisedEventPort* source, const RealisedEventPort* target,
                                       const ZarnConnection* connection,
                                       const std::vector<const RealisedMode*>& modes)
    : source(source), target(target), connection(connection), activeInModes(modes) {}

bool RealisedConnection::isPassive() const {
    return connection->passive;
}

std::ostream& RealisedConnection::print(std::ostream& stream) const {
    stream << '[' << source->id << "] -> [" << target->id << "] (";
    connection->printZarn(stream);
    return stream << ')';
}

}  // namespace torvel
