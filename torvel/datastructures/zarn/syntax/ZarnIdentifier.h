#pragma once

#include <string>

namespace torvel {

// Name part of the elements that a component refers to by name (ports of a
// declaration, data elements of an implementation).
class ZarnIdentifier {
public:
    explicit ZarnIdentifier(const std::string& name) : name(name) {}
    virtual ~ZarnIdentifier() = default;

    ZarnIdentifier(const ZarnIdentifier&) = default;
    ZarnIdentifier& operator=(const ZarnIdentifier&) = default;

    std::string name;
};

}  // namespace torvel
