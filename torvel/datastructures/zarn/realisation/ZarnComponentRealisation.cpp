/*
 * Holds one component instance as a node that owns its parts and answers lookups by mode, name and
 * slot. An attach call puts its element in an owning list and, where activity depends on the mode,
 * also in a per-mode index of plain pointers to the same objects. attachModes has to run before
 * elements are filed, because an element that names no mode is filed under the modes known at that
 * moment. Name lookups go down through the child instances, while slot lookups read two maps that
 * must have been attached before.
 */
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"

#include "torvel/datastructures/zarn/realisation/RealisedConnection.h"
#include "torvel/datastructures/zarn/realisation/RealisedDataSubcomponent.h"
#include "torvel/datastructures/zarn/realisation/RealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/OwnedElements.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace torvel {

namespace {

// Files an element under each of its modes, or under every mode of the
// component when it names none.
template <class Element>
void fileByMode(ZarnComponentRealisation::ByMode<Element>& byMode, const Element* element,
                const std::vector<const RealisedMode*>& elementModes,
                const std::vector<RealisedMode*>& allModes) {
    // Naming no mode means being active in all of them. With modes m1 and m2, such an element
    // lands in both lists, while one naming m2 lands in that list alone. If no modes are attached,
    // it is filed nowhere and only the owning list has it.
    if (elementModes.empty()) {
        for (const RealisedMode* mode : allModes) {
            byMode[mode].push_back(element);
        }
    } else {
        for (const RealisedMode* mode : elementModes) {
            byMode[mode].push_back(element);
        }
    }
}

// Appends a transition, files it under its source mode and keeps both
// lists in id order.
void attachSorted(std::vector<RealisedTransition*>& owner,
                  ZarnComponentRealisation::TransitionsByMode& bySource, RealisedTransition* transition,
                  const std::function<bool(const RealisedTransition*, const RealisedTransition*)>& order) {
    // Adoption comes first, so the transition has an owner before the index, which holds plain
    // pointers, is touched.
    adopt(owner, transition);
    std::vector<const RealisedTransition*>& fromSource = bySource[transition->source];
    fromSource.push_back(transition);
    // Sorting after each insertion keeps both lists in id order between attach calls: ids arriving
    // as 3, 1, 2 give 3, then 1 3, then 1 2 3. std::sort does not preserve the order of equal ids,
    // so the sequence is fixed only while ids are distinct.
    std::sort(owner.begin(), owner.end(), order);
    std::sort(fromSource.begin(), fromSource.end(), order);
}

template <class Element>
void printSection(std::ostream& stream, const char* heading, const std::vector<Element*>& elements) {
    if (elements.empty()) {
        return;
    }
    stream << heading;
    for (const Element* element : elements) {
        stream << "\t\t";
        element->print(stream) << '\n';
    }
}

ValueRef slotOf(const ZarnComponentRealisation::SlotIndexes& slots, const RealisedPart* part,
                const ZarnComponentRealisation& component, const char* kind) {
    const auto found = slots.find(part);
    // The part serves only as a key and is not dereferenced by the search, so a null part without
    // an entry ends in the exception too, shown as "(null)".
    if (found == slots.end()) {
        throw std::out_of_range(std::string("No ") + kind + " slot for " +
                                (part != nullptr ? part->fullIdentifier() : std::string("(null)")) +
                                " in " + component.fullIdentifier());
    }
    return found->second;
}

}  // namespace

// Maps built with this are walked by id and not by address, so their order does not change between
// runs. Two modes with equal ids would share one entry, and a null mode must not be used as a key,
// since both ids are read.
bool CompareRModeIds::operator()(const RealisedMode* left, const RealisedMode* right) const {
    return left->id < right->id;
}

ZarnComponentRealisation::ZarnComponentRealisation(unsigned int id, std::string name,
                                                   const ZarnComponentImplementation* implementation,
                                                   const std::vector<const RealisedMode*>& activeInModes,
                                                   const ZarnComponentRealisation* parent)
    : RealisedIdentifier(id, parent, name),
      implementation(implementation),
      activeInModes(activeInModes),
      transitionOrder([](const RealisedTransition* first, const RealisedTransition* second) {
          // Strictly less, as std::sort requires: equal ids must compare false both ways.
          return first->id < second->id;
      }) {}

// The modes go last, as the other elements and the per-mode maps refer to them. The maps own
// nothing; destroying them afterwards compares no keys and follows none of the pointers left in
// them.
ZarnComponentRealisation::~ZarnComponentRealisation() {
    deleteEach(reactivationTransitions);
    deleteEach(transitions);
    deleteEach(flows);
    deleteEach(connections);
    deleteEach(subcomponents);
    deleteEach(dataSubcomponents);
    deleteEach(dataPorts);
    deleteEach(eventPorts);
    deleteEach(modes);
}

void ZarnComponentRealisation::attachModes(const std::vector<RealisedMode*>& givenModes) {
    // Taken over one by one, so that a failure leaves none unowned.
    std::vector<std::unique_ptr<RealisedMode>> pending(givenModes.begin(), givenModes.end());
    // With the room reserved, push_back cannot throw between a release and the mode's place in the
    // list. If reserve itself throws, `pending` still owns the modes and deletes them.
    modes.reserve(modes.size() + pending.size());
    for (std::unique_ptr<RealisedMode>& mode : pending) {
        modes.push_back(mode.release());
    }
    // Indexing creates an empty list for each mode, which lets activeTransitionsOfPort use at() on
    // a mode that no transition leaves. The loop runs over givenModes because `pending` holds only
    // nulls by now.
    for (const RealisedMode* mode : givenModes) {
        transitionsByMode[mode].clear();
        reactivationTransitionsByMode[mode].clear();
        dataSubcomponentsByMode[mode].clear();
        subcomponentsByMode[mode].clear();
        connectionsByMode[mode].clear();
        flowsByMode[mode].clear();
    }
}

// Ports are not filed by mode; the owning list is their only place here.
void ZarnComponentRealisation::attachEventPort(RealisedEventPort* port) {
    adopt(eventPorts, port);
}

void ZarnComponentRealisation::attachDataPort(RealisedDataPort* port) {
    adopt(dataPorts, port);
}

void ZarnComponentRealisation::attachData(RealisedDataSubcomponent* element) {
    adopt(dataSubcomponents, element);
    fileByMode(dataSubcomponentsByMode, element, element->activeInModes, modes);
}

void ZarnComponentRealisation::attachSubcomponent(ZarnComponentRealisation* subcomponent) {
    adopt(subcomponents, subcomponent);
    // The child's activeInModes lists modes of this component, not the child's own, so they fit as
    // keys here.
    fileByMode(subcomponentsByMode, subcomponent, subcomponent->activeInModes, modes);
}

void ZarnComponentRealisation::attachConnection(RealisedConnection* connection) {
    adopt(connections, connection);
    fileByMode(connectionsByMode, connection, connection->activeInModes, modes);
}

void ZarnComponentRealisation::attachFlow(RealisedFlow* flow) {
    adopt(flows, flow);
    fileByMode(flowsByMode, flow, flow->activeIn(), modes);
}

void ZarnComponentRealisation::attachTransition(RealisedTransition* transition) {
    // Filed under its source mode alone, unlike the elements above, which may appear under several
    // modes.
    attachSorted(transitions, transitionsByMode, transition, transitionOrder);
}

void ZarnComponentRealisation::attachReactivationTransition(RealisedTransition* transition) {
    attachSorted(reactivationTransitions, reactivationTransitionsByMode, transition, transitionOrder);
}

void ZarnComponentRealisation::attachValueReferences(const SlotIndexes& references) {
    // Replaces the whole map, so one call has to bring the slots of all parts; a second call drops
    // the earlier entries.
    valueReferences = references;
}

void ZarnComponentRealisation::attachValueTrajectories(const SlotIndexes& references) {
    trajectoryReferences = references;
}

ValueRef ZarnComponentRealisation::valueRef(const RealisedPart* part) const {
    return slotOf(valueReferences, part, *this, "value");
}

ValueRef ZarnComponentRealisation::valueRefTrajectory(const RealisedPart* part) const {
    return slotOf(trajectoryReferences, part, *this, "derivative");
}

const RealisedPart* ZarnComponentRealisation::findIdentifier(const ZarnReference* reference) const {
    // Each step takes one name off the front: "a.b.x" looks for a here, then "b.x" in a, then x in
    // b. A missing step gives null, with no second try under a plain name.
    if (reference->dotted) {
        const ZarnComponentRealisation* subcomponent = findSubcomponent(reference->head);
        if (subcomponent == nullptr) {
            return nullptr;
        }
        // The shortened reference is a local, which is enough because the recursive call returns a
        // part and keeps nothing of the reference.
        const ZarnReference rest = reference->getSubReference();
        return subcomponent->findIdentifier(&rest);
    }
    // One test serves all three lists through the common base RealisedIdentifier. The first match
    // wins, so a data element hides a port of the same name.
    const auto named = [&](const RealisedIdentifier* element) { return element->name == reference->rest; };
    const auto element = std::find_if(dataSubcomponents.begin(), dataSubcomponents.end(), named);
    if (element != dataSubcomponents.end()) {
        return *element;
    }
    const auto dataPort = std::find_if(dataPorts.begin(), dataPorts.end(), named);
    if (dataPort != dataPorts.end()) {
        return *dataPort;
    }
    const auto eventPort = std::find_if(eventPorts.begin(), eventPorts.end(), named);
    return eventPort != eventPorts.end() ? *eventPort : nullptr;
}

const ZarnComponentRealisation* ZarnComponentRealisation::findSubcomponent(const std::string& subName) const {
    // Looks at direct children only; callers that follow a path take it one step at a time.
    const auto found = std::find_if(subcomponents.begin(), subcomponents.end(),
                                    [&](const ZarnComponentRealisation* sub) { return sub->name == subName; });
    return found != subcomponents.end() ? *found : nullptr;
}

std::vector<const RealisedTransition*> ZarnComponentRealisation::filterTransitions(
    const std::vector<const RealisedTransition*>& list,
    const std::function<bool(const RealisedTransition*)>& predicate) const {
    std::vector<const RealisedTransition*> kept;
    // copy_if keeps the order, so a list sorted by id stays sorted after filtering.
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept), predicate);
    return kept;
}

std::vector<const RealisedTransition*> ZarnComponentRealisation::activeTransitionsOfPort(
    const RealisedMode* mode, const RealisedEventPort* port) const {
    // at() inserts nothing, so a mode that was never attached throws instead of passing for one
    // without transitions.
    return filterTransitions(transitionsByMode.at(mode), [port](const RealisedTransition* transition) {
        return transition->isTriggeredBy(port);
    });
}

std::ostream& ZarnComponentRealisation::print(std::ostream& stream) const {
    stream << "Component: " << id << " implementing " << implementation->qualifiedName() << std::endl;
    printSection(stream, "\tData ports:\n", dataPorts);
    printSection(stream, "\tEvent ports:\n", eventPorts);
    printSection(stream, "\tData:\n", dataSubcomponents);
    printSection(stream, "\tEvent connections:\n", connections);
    printSection(stream, "\tFlows:\n", flows);
    printSection(stream, "\tModes:\n", modes);
    printSection(stream, "\tTransitions:\n", transitions);
    printSection(stream, "\tReactivation Transitions:\n", reactivationTransitions);
    if (!subcomponents.empty()) {
        stream << '\n';
        // Children print with the same indentation as this instance, so a nested model comes out
        // as a flat sequence with each parent before its children.
        for (const ZarnComponentRealisation* subcomponent : subcomponents) {
            subcomponent->print(stream);
        }
    }
    return stream;
}

}  // namespace torvel
