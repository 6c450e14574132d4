#pragma once

#include <string>

namespace torvel {

// Id, name and containing element of a named element of a realisation: a
// component instance, a port or a data element. Ids count separately per
// kind of element, so they are unique only within their kind.
class RealisedIdentifier {
public:
    RealisedIdentifier(unsigned int id, const RealisedIdentifier* parent, const std::string& name);
    virtual ~RealisedIdentifier() = default;

    // The element's own name, not its path.
    const std::string& identifier() const { return name; }
    // The dotted path from the root instance, e.g. "main.sensor.fail".
    std::string fullIdentifier() const;

    unsigned int id;
    const RealisedIdentifier* parent;  // null only for the root instance
    std::string name;

protected:
    RealisedIdentifier(const RealisedIdentifier&) = default;
    RealisedIdentifier& operator=(const RealisedIdentifier&) = default;
};

}  // namespace torvel
