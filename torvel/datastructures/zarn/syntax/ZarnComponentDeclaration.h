#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentCategory.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class ZarnPort;

// A component type: its name, category and ports (features).
class ZarnComponentDeclaration : public Zarn {
public:
    // Takes over the ports, also when it fails. Of several ports of a name
    // the first is kept; the others are named in a WARN and deleted.
    ZarnComponentDeclaration(const std::string& name, const ZarnComponentCategory& category,
                             const std::vector<ZarnPort*>& ports);
    ~ZarnComponentDeclaration() override;
    ZarnComponentDeclaration(const ZarnComponentDeclaration&) = delete;
    ZarnComponentDeclaration& operator=(const ZarnComponentDeclaration&) = delete;

    // The port of that name; a missing one throws std::invalid_argument
    // "Unknown feature name <name>".
    ZarnPort* featureByName(const std::string& name) const;

    // "device Sensor\n\tfeatures\n\t\t<port>\n...end Sensor;\n"
    std::ostream& printZarn(std::ostream& stream) const override;

    std::string name;
    ZarnComponentCategory category;
    std::map<std::string, ZarnPort*> features;  // owned
};

}  // namespace torvel
