/*
 * Takes over a list of packages, keeps the first of each name and binds every subcomponent to the
 * implementation its specifier names. Binding runs in the constructor, and findRootCandidates
 * relies on it, since it compares the bound pointers.
 */
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"

#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/ElementsByName.h"
#include "torvel/datastructures/zarn/syntax/SyntaxLog.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"

#include <stdexcept>
#include <tuple>

namespace torvel {

namespace {

const std::string& packageName(const ZarnPackage* package) {
    return package->name;
}

}  // namespace

ZarnSpecification::ZarnSpecification(const std::vector<ZarnPackage*>& packages) try {
    storeFirstOfName(this->packages, packages, packageName);
    warnUnstored(this->packages, packages, packageName, [](const ZarnPackage& dropped) {
        warnSyntax(__FILE__, __LINE__, [&](std::ostream& message) {
            message << "Dropped package " << dropped.name << ": an earlier package has the same name";
        });
    });
    // Comes before the dropped packages are deleted: if binding throws, the handler deletes the
    // whole list, and packages already deleted here would be deleted twice.
    resolveSubcomponents();
    deleteUnstored(this->packages, packages, packageName);
} catch (...) {
    // `packages` is the parameter here, with the repeats still in it. The destructor does not run
    // for a failed constructor, so this is the only cleanup; the exception is rethrown when the
    // handler ends.
    deleteEach(packages);
}

ZarnSpecification::~ZarnSpecification() {
    for (const auto& package : packages) {
        delete package.second;
    }
}

void ZarnSpecification::resolveSubcomponents() {
    for (const auto& entry : packages) {
        const ZarnPackage* const own = entry.second;
        for (const ZarnComponentImplementation* implementation : own->implementations()) {
            for (const auto& named : implementation->subcomponents) {
                ZarnSubComponent* const subcomponent = named.second;
                std::string packagePart;
                std::string typePart;
                std::string implementationPart;
                // Splits the specifier into package, type and implementation; an empty package or
                // implementation part means it was left out.
                std::tie(packagePart, typePart, implementationPart) = subcomponent->compSpecifier();

                const ZarnPackage* searched = own;
                if (!packagePart.empty()) {
                    const auto found = packages.find(packagePart);
                    if (found == packages.end()) {
                        throw std::invalid_argument("No package with name " + packagePart +
                                                    " in this specification.");
                    }
                    searched = found->second;
                }
                // With type "Pump" and implementation "basic" the key is "Pump.basic". With "Pump"
                // alone, the searched package must have exactly one implementation of that type,
                // or the lookup throws.
                subcomponent->implementation =
                    implementationPart.empty()
                        ? searched->findImplementationByType(typePart)
                        : searched->findImplementation(typePart + "." + implementationPart);
            }
        }
    }
}

// Collects every implementation first and erases the instantiated ones in a second pass, because a
// subcomponent may refer to a package that comes later in name order. If Main.i contains a Pump.i,
// only Main.i remains; implementations that instantiate each other in a cycle all drop out, so the
// set can be empty.
std::set<const ZarnComponentImplementation*> ZarnSpecification::findRootCandidates() const {
    std::set<const ZarnComponentImplementation*> candidates;
    for (const auto& entry : packages) {
        for (const ZarnComponentImplementation* implementation : entry.second->implementations()) {
            candidates.insert(implementation);
        }
    }
    for (const auto& entry : packages) {
        for (const ZarnComponentImplementation* implementation : entry.second->implementations()) {
            for (const auto& named : implementation->subcomponents) {
                // Several subcomponents may share an implementation; erasing one that is already
                // gone does nothing.
                candidates.erase(named.second->implementation);
            }
        }
    }
    return candidates;
}

std::ostream& ZarnSpecification::printZarn(std::ostream& stream) const {
    for (const auto& entry : packages) {
        entry.second->printZarn(stream);
    }
    return stream;
}

}  // namespace torvel
