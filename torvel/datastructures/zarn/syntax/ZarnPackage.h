#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class ZarnComponentDeclaration;
class ZarnComponentImplementation;

// A package of the model: component declarations and implementations, each
// in its public or its private section. Lookups prefer the public section.
class ZarnPackage : public Zarn {
public:
    explicit ZarnPackage(const std::string& name);
    ~ZarnPackage() override;
    ZarnPackage(const ZarnPackage&) = delete;
    ZarnPackage& operator=(const ZarnPackage&) = delete;

    // Take over the element, also when they fail. When the section already
    // has the name (the qualified name, for implementations), the first
    // stays and the new element is named in a WARN and deleted.
    void addPublicDeclaration(ZarnComponentDeclaration* declaration);
    void addPrivateDeclaration(ZarnComponentDeclaration* declaration);
    void addPublicImplementation(ZarnComponentImplementation* implementation);
    void addPrivateImplementation(ZarnComponentImplementation* implementation);

    // The lookups throw std::invalid_argument with fixed texts:
    // "No declaration with name <name> in this package."
    ZarnComponentDeclaration* findDeclaration(const std::string& name) const;
    // "No implementation with name <Type.impl> in this package."
    ZarnComponentImplementation* findImplementation(const std::string& qualifiedName) const;
    // The one implementation of the type, public or private:
    // "Declaration <type> has multiple implementations." or
    // "No single implementation of type <type> in this package."
    ZarnComponentImplementation* findImplementationByType(const std::string& typeName) const;

    // Public ones in name order, then private ones in name order.
    std::vector<ZarnComponentDeclaration*> declarations() const;
    std::vector<ZarnComponentImplementation*> implementations() const;

    // The package between banner lines; the private section only when it
    // has elements.
    std::ostream& printZarn(std::ostream& stream) const override;

    std::string name;
    std::map<std::string, ZarnComponentDeclaration*> publicDeclarations;
    std::map<std::string, ZarnComponentImplementation*> publicImplementations;  // by qualified name
    std::map<std::string, ZarnComponentDeclaration*> privateDeclarations;
    std::map<std::string, ZarnComponentImplementation*> privateImplementations;  // by qualified name
};

}  // namespace torvel
