#pragma once

#include "torvel/datastructures/zarn/syntax/Realisation.h"

#include <ostream>
#include <vector>

namespace torvel {

class RealisedEventPort;
class RealisedMode;
class ZarnConnection;

// An event connection between two realised event ports. Data connections
// become flows instead.
class RealisedConnection : public Realisation {
public:
    RealisedConnection(const RealisedEventPort* source, const RealisedEventPort* target,
                       const ZarnConnection* connection, const std::vector<const RealisedMode*>& modes);

    // Whether ports reached over this connection are passive targets.
    bool isPassive() const;
    // "[source id] -> [target id] (connection as written)"
    std::ostream& print(std::ostream& stream) const override;

    const RealisedEventPort* source;
    const RealisedEventPort* target;
    const ZarnConnection* connection;
    // Modes of the declaring component in which the connection exists;
    // empty for every mode.
    std::vector<const RealisedMode*> activeInModes;
};

}  // namespace torvel
