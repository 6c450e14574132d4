/*
 * Builds the inside of a component type, owns its elements and prints it section by section. The
 * constructor works in phases: fill the maps with the last element of each name, put in the
 * implicit mode element, warn about what the maps left out, then delete it. The vectors keep what
 * they are given, in order, while the maps drop duplicates and sort by name, which also fixes the
 * order of the printed lines. The declaration is only borrowed and must outlive its use here,
 * since the qualified name and the category are read through it on each call.
 */
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"

#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/ElementsByName.h"
#include "torvel/datastructures/zarn/syntax/SyntaxLog.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"

#include <memory>
#include <utility>

namespace torvel {

namespace {

// Key of the implicit data element; it also decides which reason the warning gives for a dropped
// data element.
const char* const kModeElement = "mode";

const std::string& subcomponentName(const ZarnSubComponent* subcomponent) {
    return subcomponent->name;
}

// The qualified access is needed because ZarnDataSubcomponent declares a name of its own that
// hides the identifier's.
const std::string& dataElementName(const ZarnDataSubcomponent* element) {
    return element->ZarnIdentifier::name;
}

const std::string& modeName(const ZarnMode* mode) {
    return mode->name;
}

// Writes each element followed by `end`, every line indented twice.
template <class Element>
void printLines(std::ostream& stream, const std::vector<Element*>& elements, const char* end) {
    for (const Element* element : elements) {
        stream << "\t\t";
        element->printZarn(stream) << end;
    }
}

// Counterpart for maps from name to element, whose lines come out in key order.
template <class Map>
void printLines(std::ostream& stream, const Map& elements) {
    for (const auto& element : elements) {
        stream << "\t\t";
        element.second->printZarn(stream) << '\n';
    }
}

}  // namespace

ZarnComponentImplementation::ZarnComponentImplementation(
    std::string name, const ZarnComponentDeclaration* declaration,
    const std::vector<ZarnSubComponent*>& subcomponents,
    const std::vector<ZarnDataSubcomponent*>& dataSubcomponents, const std::vector<ZarnFlow*>& flows,
    const std::vector<ZarnConnection*>& connections, const std::vector<ZarnMode*>& modes,
    const std::vector<ZarnTransition*>& transitions,
    const std::vector<ZarnTransition*>& reactivationTransitions) try
    : name(std::move(name)),
      declaration(declaration),
      flows(flows),
      connections(connections),
      transitions(transitions),
      reactivationTransitions(reactivationTransitions) {
    storeLastOfName(this->subcomponents, subcomponents, subcomponentName);
    storeLastOfName(this->dataSubcomponents, dataSubcomponents, dataElementName);
    // The unique_ptr frees the element should a later step throw, as the map holds just a plain
    // pointer. The null default makes the element take its type's default.
    auto modeElement = std::make_unique<TypedZarnDataSubcomponent<ZarnModeVal>>(
        kModeElement, nullptr, std::vector<std::string>(), false);
    // Must follow the storing of the given data elements so that it replaces one named "mode".
    // Given x, mode, x, the map ends up with the second x and the implicit element; the first x
    // and the given mode are reported and deleted below.
    this->dataSubcomponents.insert_or_assign(kModeElement, modeElement.get());
    storeLastOfName(this->modes, modes, modeName);

    // All warnings come before the first deletion (see ElementsByName.h).
    const auto warnDropped = [this](const char* kind, const std::string& dropped, const char* reason) {
        warnSyntax(__FILE__, __LINE__, [&](std::ostream& message) {
            message << "Dropped " << kind << ' ' << dropped << " of " << qualifiedName() << ": "
                    << reason;
        });
    };
    warnUnstored(this->subcomponents, subcomponents, subcomponentName,
                 [&](const ZarnSubComponent& dropped) {
                     warnDropped("subcomponent", dropped.name, "a later subcomponent has the same name");
                 });
    warnUnstored(this->dataSubcomponents, dataSubcomponents, dataElementName,
                 [&](const ZarnDataSubcomponent& dropped) {
                     const std::string& droppedName = dataElementName(&dropped);
                     warnDropped("data element", droppedName,
                                 droppedName == kModeElement
                                     ? "the name belongs to the implicit mode element"
                                     : "a later data element has the same name");
                 });
    warnUnstored(this->modes, modes, modeName, [&](const ZarnMode& dropped) {
        warnDropped("mode", dropped.name, "a later mode has the same name");
    });
    // Up to here no given element has been freed, so the handler can delete the lists whole. Steps
    // that can throw belong above this line, or the handler would delete some elements twice.
    deleteUnstored(this->subcomponents, subcomponents, subcomponentName);
    deleteUnstored(this->dataSubcomponents, dataSubcomponents, dataElementName);
    deleteUnstored(this->modes, modes, modeName);
    // From here on the map alone holds the implicit element, and the destructor deletes it with
    // the others.
    modeElement.release();
} catch (...) {
    // These names mean the parameters; the members are already destroyed when the handler runs.
    // The implicit element is not in the lists, and its unique_ptr has freed it by now.
    deleteEach(subcomponents);
    deleteEach(dataSubcomponents);
    deleteEach(flows);
    deleteEach(connections);
    deleteEach(modes);
    deleteEach(transitions);
    deleteEach(reactivationTransitions);
}

ZarnComponentImplementation::~ZarnComponentImplementation() {
    for (const auto& subcomponent : subcomponents) {
        delete subcomponent.second;
    }
    for (const auto& element : dataSubcomponents) {
        delete element.second;
    }
    deleteEach(flows);
    deleteEach(connections);
    for (const auto& mode : modes) {
        delete mode.second;
    }
    deleteEach(transitions);
    deleteEach(reactivationTransitions);
}

std::string ZarnComponentImplementation::qualifiedName() const {
    return declaration->name + "." + name;
}

ZarnComponentCategory ZarnComponentImplementation::category() const {
    return declaration->category;
}

std::ostream& ZarnComponentImplementation::printZarn(std::ostream& stream) const {
    const std::string qualified = qualifiedName();
    stream << category() << " implementation " << qualified << std::endl;
    // Holds after construction even if no elements were given, because the implicit mode element
    // is there to print.
    if (!subcomponents.empty() || !dataSubcomponents.empty()) {
        stream << "\tsubcomponents\n";
        printLines(stream, subcomponents);
        printLines(stream, dataSubcomponents);
    }
    if (!connections.empty()) {
        stream << "\tconnections\n";
        printLines(stream, connections, "\n");
    }
    if (!flows.empty()) {
        stream << "\tflows\n";
        printLines(stream, flows, "\n");
    }
    if (!modes.empty()) {
        stream << "\tmodes\n";
        printLines(stream, modes);
    }
    if (!transitions.empty() || !reactivationTransitions.empty()) {
        stream << "\ttransitions\n";
        printLines(stream, transitions, "\n");
        // The suffix tells these from the ordinary transitions, as both share one section.
        printLines(stream, reactivationTransitions, "--@activation\n");
    }
    return stream << "end " << qualified << ";\n";
}

}  // namespace torvel
