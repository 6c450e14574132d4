/*
 * Creates an empty package and routes each element the reader delivers into its public or private
 * section, following a flag the reader switches.
 */
#include "torvel/datastructures/zarn/syntax/ZarnPackageConstructor.h"

#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"

namespace torvel {

ZarnPackageConstructor::ZarnPackageConstructor(const std::string& name)
    : package(new ZarnPackage(name)), privateSection(false) {}

// Finds only what has been added so far, in either section whatever the flag says, so a
// declaration must be added before it is asked for.
ZarnComponentDeclaration* ZarnPackageConstructor::getDeclarationFromCurrentPackage(
    const std::string& name) const {
    return package->findDeclaration(name);
}

void ZarnPackageConstructor::addDeclaration(ZarnComponentDeclaration* declaration) {
    if (privateSection) {
        package->addPrivateDeclaration(declaration);
    } else {
        package->addPublicDeclaration(declaration);
    }
}

void ZarnPackageConstructor::addImplementation(ZarnComponentImplementation* implementation) {
    if (privateSection) {
        package->addPrivateImplementation(implementation);
    } else {
        package->addPublicImplementation(implementation);
    }
}

}  // namespace torvel
