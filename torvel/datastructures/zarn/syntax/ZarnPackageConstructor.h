#pragma once

#include <string>

namespace torvel {

class ZarnComponentDeclaration;
class ZarnComponentImplementation;
class ZarnPackage;

// Fills one package while the model reader reads it. The package is handed
// on to the specification; the builder never deletes it.
class ZarnPackageConstructor {
public:
    explicit ZarnPackageConstructor(const std::string& name);

    // The package's findDeclaration, with its exception.
    ZarnComponentDeclaration* getDeclarationFromCurrentPackage(const std::string& name) const;
    // Into the private section when privateSection is set, else the public
    // one; ownership passes to the package.
    void addDeclaration(ZarnComponentDeclaration* declaration);
    void addImplementation(ZarnComponentImplementation* implementation);

    ZarnPackage* package;
    // Set by the reader before it reads a public or a private section.
    bool privateSection;
};

}  // namespace torvel
