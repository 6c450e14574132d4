/*
 * Builds a component type from a list of ports, looks ports up by name and prints the type. The
 * constructor stores the first port of each name in a map, then warns about the rest and deletes
 * them. From then on the map holds the ports that the destructor frees.
 */
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"

#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/ElementsByName.h"
#include "torvel/datastructures/zarn/syntax/SyntaxLog.h"
#include "torvel/datastructures/zarn/syntax/ZarnPort.h"

#include <stdexcept>

namespace torvel {

namespace {

const std::string& identifierName(const ZarnPort* port) {
    return port->ZarnIdentifier::name;
}

}  // namespace

ZarnComponentDeclaration::ZarnComponentDeclaration(const std::string& name,
                                                   const ZarnComponentCategory& category,
                                                   const std::vector<ZarnPort*>& ports) try
    : name(name), category(category) {
    // With ports a, b, a the map keeps b and the first a; the second a is reported and deleted by
    // the next step.
    storeFirstOfName(features, ports, identifierName);
    dropUnstored(features, ports, identifierName, [this](const ZarnPort& port) {
        warnSyntax(__FILE__, __LINE__, [&](std::ostream& message) {
            message << "Dropped port " << identifierName(&port) << " of component type "
                    << this->name << ": an earlier port has the same name";
        });
    });
} catch (...) {
    // The destructor does not run after a failed constructor, so the ports are freed through the
    // parameter. The exception is rethrown when the handler ends.
    deleteEach(ports);
}

ZarnComponentDeclaration::~ZarnComponentDeclaration() {
    for (const auto& feature : features) {
        delete feature.second;
    }
}

ZarnPort* ZarnComponentDeclaration::featureByName(const std::string& name) const {
    const auto found = features.find(name);
    if (found == features.end()) {
        throw std::invalid_argument("Unknown feature name " + name);
    }
    return found->second;
}

std::ostream& ZarnComponentDeclaration::printZarn(std::ostream& stream) const {
    stream << category << ' ' << name << '\n';
    if (!features.empty()) {
        stream << "\tfeatures\n";
    }
    // Ports come out sorted by name, as the map holds them, not in the order given.
    for (const auto& feature : features) {
        stream << "\t\t";
        feature.second->printZarn(stream) << std::endl;
    }
    return stream << "end " << name << ";\n";
}

}  // namespace torvel
