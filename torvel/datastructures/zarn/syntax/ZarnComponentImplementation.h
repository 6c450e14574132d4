#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentCategory.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class ZarnComponentDeclaration;
class ZarnConnection;
class ZarnDataSubcomponent;
class ZarnFlow;
class ZarnMode;
class ZarnSubComponent;
class ZarnTransition;

// The inside of a component type: subcomponents, data elements,
// connections, flows, modes and transitions.
class ZarnComponentImplementation : public Zarn {
public:
    // Takes over every element given (not the declaration), also when it
    // fails. Of several subcomponents, data elements or modes of a name the
    // last is kept; a data element "mode" gives way to the implicit element
    // "mode" that every implementation has. Dropped elements are named in a
    // WARN and deleted.
    ZarnComponentImplementation(std::string name, const ZarnComponentDeclaration* declaration,
                                const std::vector<ZarnSubComponent*>& subcomponents,
                                const std::vector<ZarnDataSubcomponent*>& dataSubcomponents,
                                const std::vector<ZarnFlow*>& flows,
                                const std::vector<ZarnConnection*>& connections,
                                const std::vector<ZarnMode*>& modes,
                                const std::vector<ZarnTransition*>& transitions,
                                const std::vector<ZarnTransition*>& reactivationTransitions);
    ~ZarnComponentImplementation() override;
    ZarnComponentImplementation(const ZarnComponentImplementation&) = delete;
    ZarnComponentImplementation& operator=(const ZarnComponentImplementation&) = delete;

    // "Sensor.impl": the declaration's name, ".", the own name.
    std::string qualifiedName() const;
    ZarnComponentCategory category() const;

    std::ostream& printZarn(std::ostream& stream) const override;

    std::string name;
    const ZarnComponentDeclaration* declaration;  // owned by the package
    std::map<std::string, ZarnSubComponent*> subcomponents;
    // Always holds the element "mode", whose value is the current mode of a
    // component instance.
    std::map<std::string, ZarnDataSubcomponent*> dataSubcomponents;
    std::vector<ZarnFlow*> flows;
    std::vector<ZarnConnection*> connections;
    std::map<std::string, ZarnMode*> modes;
    std::vector<ZarnTransition*> transitions;
    // Taken when the component is reactivated.
    std::vector<ZarnTransition*> reactivationTransitions;
};

}  // namespace torvel
