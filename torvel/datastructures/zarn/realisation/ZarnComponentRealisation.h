#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedIdentifier.h"
#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"
#include "torvel/datastructures/zarn/syntax/Realisation.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class RealisedConnection;
class RealisedDataPort;
class RealisedDataSubcomponent;
class RealisedEventPort;
class RealisedFlow;
class RealisedMode;
class RealisedPart;
class RealisedTransition;
class ZarnComponentImplementation;
class ZarnReference;

// Orders realised modes by id; the modes of one component have distinct ids.
struct CompareRModeIds {
    bool operator()(const RealisedMode* left, const RealisedMode* right) const;
};

// One instance of a component implementation in a realisation: its ports,
// data elements, modes, connections, flows, transitions and child instances,
// and per mode what exists in that mode, so that the network learns what is
// active by one lookup. Built once by the model constructor and read-only
// afterwards; the network, the data-flow ordering and the strategies read
// the members directly.
class ZarnComponentRealisation : public RealisedIdentifier, public Realisation {
public:
    template <class Element>
    using ByMode = std::map<const RealisedMode*, std::vector<const Element*>, CompareRModeIds>;
    using TransitionsByMode = std::map<const RealisedMode*, std::vector<const RealisedTransition*>>;
    using SlotIndexes = std::map<const RealisedPart*, ValueRef>;

    // `parent` is the containing instance, null for the root "main"; all
    // lists start empty.
    ZarnComponentRealisation(unsigned int id, std::string name,
                             const ZarnComponentImplementation* implementation,
                             const std::vector<const RealisedMode*>& activeInModes,
                             const ZarnComponentRealisation* parent);
    // Deletes every element it owns, the child instances with theirs.
    ~ZarnComponentRealisation() override;
    ZarnComponentRealisation(const ZarnComponentRealisation&) = delete;
    ZarnComponentRealisation& operator=(const ZarnComponentRealisation&) = delete;

    // Building, by the model constructor only. Every attach takes over its
    // element, also when it fails. The modes come first: elements are
    // filed under them.
    void attachModes(const std::vector<RealisedMode*>& modes);
    void attachEventPort(RealisedEventPort* port);
    void attachDataPort(RealisedDataPort* port);
    void attachData(RealisedDataSubcomponent* element);
    void attachSubcomponent(ZarnComponentRealisation* subcomponent);
    void attachConnection(RealisedConnection* connection);
    void attachFlow(RealisedFlow* flow);
    void attachTransition(RealisedTransition* transition);
    void attachReactivationTransition(RealisedTransition* transition);
    void attachValueReferences(const SlotIndexes& references);
    void attachValueTrajectories(const SlotIndexes& references);

    // The value slot and the derivative slot of an own data port or data
    // element; any other part throws std::out_of_range.
    ValueRef valueRef(const RealisedPart* part) const;
    ValueRef valueRefTrajectory(const RealisedPart* part) const;

    // The part a reference names, or null. "a.b.x" walks down through the
    // subcomponents a and b; a plain name is looked for among the data
    // elements, then the data ports, then the event ports. Subcomponents
    // themselves are never found.
    const RealisedPart* findIdentifier(const ZarnReference* reference) const;
    // The first direct subcomponent of that name, or null.
    const ZarnComponentRealisation* findSubcomponent(const std::string& name) const;

    // The transitions of the list that satisfy the predicate, in list order.
    std::vector<const RealisedTransition*> filterTransitions(
        const std::vector<const RealisedTransition*>& list,
        const std::function<bool(const RealisedTransition*)>& predicate) const;
    // The transitions leaving `mode` that `port` triggers, by id. A mode of
    // another component throws std::out_of_range.
    std::vector<const RealisedTransition*> activeTransitionsOfPort(const RealisedMode* mode,
                                                                   const RealisedEventPort* port) const;

    // "Component: <id> implementing <Type.impl>", then a section per
    // non-empty list, one element a line, then the child instances.
    std::ostream& print(std::ostream& stream) const override;

    const ZarnComponentImplementation* implementation;
    std::vector<RealisedEventPort*> eventPorts;  // owned, in attach order
    std::vector<RealisedDataPort*> dataPorts;    // owned
    std::vector<RealisedDataSubcomponent*> dataSubcomponents;  // owned
    std::vector<ZarnComponentRealisation*> subcomponents;      // owned
    std::vector<RealisedConnection*> connections;              // owned
    std::vector<RealisedFlow*> flows;                          // owned
    ByMode<RealisedDataSubcomponent> dataSubcomponentsByMode;
    ByMode<ZarnComponentRealisation> subcomponentsByMode;
    ByMode<RealisedConnection> connectionsByMode;
    ByMode<RealisedFlow> flowsByMode;
    std::vector<RealisedMode*> modes;                      // owned
    std::vector<RealisedTransition*> transitions;          // owned, by id
    TransitionsByMode transitionsByMode;                   // by source mode, each by id
    std::vector<RealisedTransition*> reactivationTransitions;  // owned, by id
    TransitionsByMode reactivationTransitionsByMode;
    SlotIndexes valueReferences;       // own data ports and data elements
    SlotIndexes trajectoryReferences;  // their derivative slots
    // Modes of the containing instance in which this one is active; empty
    // for the root and for an instance active in every mode.
    std::vector<const RealisedMode*> activeInModes;
    // The order of every transition list: ascending id.
    std::function<bool(const RealisedTransition*, const RealisedTransition*)> transitionOrder;
};

}  // namespace torvel
