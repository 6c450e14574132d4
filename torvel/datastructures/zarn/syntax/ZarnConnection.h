#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class ZarnReference;

// Joins two ports inside an implementation: ports of the component itself
// ("p") or of its subcomponents ("sub.p").
class ZarnConnection : public Zarn {
public:
    // Takes over both references.
    ZarnConnection(ZarnReference* source, ZarnReference* target, bool isEvent,
                   const std::vector<std::string>& inModes, bool passive);
    ~ZarnConnection() override;
    ZarnConnection(const ZarnConnection&) = delete;
    ZarnConnection& operator=(const ZarnConnection&) = delete;

    // "event port a.out1 -> b.in1 in modes (m1, m2);"
    std::ostream& printZarn(std::ostream& stream) const override;

    ZarnReference* source;
    ZarnReference* target;
    std::vector<std::string> inModes;
    // Ports reached over a passive connection are passive targets of the
    // event-connection graph.
    bool passive;
    bool isEvent;  // event ports, else data ports
};

}  // namespace torvel
