/*
 * Turns a tree of component implementations into realised components whose variables refer to
 * slots of one shared GlobalValuation. realise starts at the root, and realise_recursive runs the
 * same sequence of steps for a component and, through realise_subcomponents, for the components
 * inside it. The order matters: modes, ports and data come first because later steps look them up,
 * subcomponents come before the connections that may name their ports, and flows come before the
 * transitions that compare the flows of two modes. Objects stay in unique_ptrs until a realised
 * owner takes them, and an invalid model ends in an exception.
 */
#include "torvel/algorithms/zarnconstructor/ZarnModelConstructor.h"

#include "torvel/datastructures/zarn/realisation/ModelRefusal.h"
#include "torvel/datastructures/zarn/realisation/RealisedConnection.h"
#include "torvel/datastructures/zarn/realisation/RealisedDataSubcomponent.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/VariablesToValueReferences.h"
#include "torvel/datastructures/zarn/realisation/model_exception.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/OwnedElements.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include <log4cplus/logger.h>

#include <algorithm>
#include <set>

namespace torvel {

namespace {

log4cplus::Logger& modelLogger() {
    static log4cplus::Logger logger = log4cplus::Logger::getInstance("root.constructors.model");
    return logger;
}

template <class Element>
using Owned = std::vector<std::unique_ptr<Element>>;

// The modes an element names, each of which the component must have.
std::vector<const RealisedMode*> modesNamedBy(const std::vector<std::string>& names,
                                              const ZarnModelConstructor::ModesByName& modes,
                                              const ZarnComponentRealisation& where, const char* kind,
                                              const Zarn& element) {
    // Checks the names before realisedModelist does, because that function's exception knows only
    // the mode name while this refusal also carries the component, the kind of element and the
    // element itself. An empty list of names passes and gives an empty list of modes.
    for (const std::string& name : names) {
        if (modes.count(name) == 0) {
            refuseModel(where, "Unable to find mode " + name, kind, &element);
        }
    }
    return realisedModelist(names, modes);
}

RealisedMode* modeNamed(const std::string& name, const ZarnModelConstructor::ModesByName& modes,
                        const ZarnComponentRealisation& where, const ZarnTransition& transition) {
    const auto found = modes.find(name);
    // The return below dereferences the iterator, so this code relies on refuseModel leaving by an
    // exception and not returning.
    if (found == modes.end()) {
        refuseModel(where, "Unable to find mode " + name, "transition", &transition);
    }
    return found->second;
}

// The port a connection end names.
const RealisedPart* portNamed(const ZarnReference* end, const ZarnComponentRealisation& where,
                              const ZarnConnection& connection) {
    // Only existence is settled here. Whether the part found is an event port or holds a value is
    // checked by realise_connections, which knows the kind of connection.
    const RealisedPart* port = where.findIdentifier(end);
    if (port == nullptr) {
        refuseModel(where, "Unable to find port " + writtenName(*end), "connection", &connection);
    }
    return port;
}

bool writes(const RealisedAssignment* rule, const RealisedPart* part) {
    // Parts are compared by address, not by name, so equally named ports of two components are
    // never mistaken for each other.
    return rule->target()->part == part;
}

template <class Rules>
bool anyWrites(const Rules& rules, const RealisedPart* part) {
    // Taking the address of the dereferenced element lets one template serve both the raw flow
    // pointers of a mode and the unique_ptrs of an effect list.
    return std::any_of(rules.begin(), rules.end(), [part](const auto& rule) { return writes(&*rule, part); });
}

// An effect that gives a data part its default value again.
std::unique_ptr<RealisedAssignment> resetEffect(const RealisedPart* part, const ZarnValue* defaultValue,
                                                ValueRef slot, const ValuationPtr& valuation) {
    // The default value is cloned because it belongs to the syntax tree and may be needed again by
    // the reset effects of other transitions. Without a declared default, the part's tag selects
    // the value type, and a constant is made from that type's own DefaultValue.
    std::unique_ptr<ZarnExpressionTree> value(
        defaultValue != nullptr ? defaultValue->clone()
                                : dispatchOnTag(part->type(), [](auto type) -> ZarnExpressionTree* {
                                      using T = typename decltype(type)::type;
                                      return new TypedZarnValue<T>(typename T::AssociatedDataType(T::DefaultValue));
                                  }));
    std::unique_ptr<RealisedVariable> target(makeValueReference(part->type(), valuation, slot, part));
    // The list of referenced variables is empty because the assigned value is a constant.
    std::unique_ptr<RealisedAssignment> reset(makeAssignment(target.get(), value.get(), {}, valuation));
    // A null result means that the value does not fit the part's type. Target and value are still
    // held by their unique_ptrs at this point, so the exception frees them; they are released only
    // once the assignment exists.
    if (reset == nullptr) {
        throw model_exception("The default value of " + part->fullIdentifier() + " does not have its type " +
                              typeKeyword(part->type()));
    }
    target.release();
    value.release();
    return reset;
}

// A clock or continuous variable that stands still: its rate is 0.
template <class T>
RealisedTrajectoryEquation* standingStill(const RealisedDataSubcomponent* element,
                                          const ZarnComponentRealisation& owner, const ValuationPtr& valuation) {
    auto variable = std::make_unique<TypedRealisedVariable<T>>(valuation, owner.valueRef(element), element);
    auto derivative = std::make_unique<TypedRealisedVariable<T>>(valuation, owner.valueRefTrajectory(element), element);
    auto rate = std::make_unique<TypedZarnValue<T>>(0.0);
    // The constructor gets plain pointers while the unique_ptrs keep ownership, so nothing leaks
    // if the allocation throws. The releases follow only after the equation exists. The vector of
    // referenced variables is empty because the rate is a constant.
    auto equation = std::make_unique<TypedRealisedTrajectoryEquation<T, T>>(
        variable.get(), derivative.get(), rate.get(), std::vector<RealisedVariable*>(), valuation);
    variable.release();
    derivative.release();
    rate.release();
    return equation.release();
}

// Keeps the list of implementations being realised while one is.
class Realising {
public:
    Realising(std::vector<const ZarnComponentImplementation*>& list, const ZarnComponentImplementation* implementation)
        : list(list) {
        // Pairs with the pop_back in the destructor, which removes the last entry whichever it is.
        // That is right only while guards are nested, as the recursion of realise_recursive
        // ensures, and it also holds when an exception unwinds several levels.
        list.push_back(implementation);
    }
    ~Realising() { list.pop_back(); }
    Realising(const Realising&) = delete;
    Realising& operator=(const Realising&) = delete;

private:
    std::vector<const ZarnComponentImplementation*>& list;
};

}  // namespace

// Keeps the order and the duplicates of the names: {a, b, a} gives three pointers, the first and
// third equal. The first unknown name ends the call with an exception.
std::vector<const RealisedMode*> realisedModelist(const std::vector<std::string>& names,
                                                  const std::map<const std::string, RealisedMode*>& modes) {
    std::vector<const RealisedMode*> realised;
    realised.reserve(names.size());
    for (const std::string& name : names) {
        const auto found = modes.find(name);
        if (found == modes.end()) {
            throw model_exception("Unable to find mode " + name);
        }
        realised.push_back(found->second);
    }
    return realised;
}

// The counters are set to zero only here. A second call of realise on the same constructor gets a
// new valuation but goes on numbering where the first call stopped.
ZarnModelConstructor::ZarnModelConstructor() : componentCounter(0), partCounter(0), transitionCounter(0) {}

std::pair<ZarnComponentRealisation*, ValuationPtr> ZarnModelConstructor::realise(
    const ZarnComponentImplementation* root) {
    if (root == nullptr) {
        throw model_exception("No root implementation to realise");
    }
    // Must exist before the recursion starts, since ports and data elements reserve their slots in
    // it. The pair returned shares it with the constructor and with the references made on the
    // way, while the root realisation is a plain pointer that the caller receives.
    valuation = std::make_shared<GlobalValuation>();
    return {realise_recursive(root, "main", {}, nullptr), valuation};
}

ZarnComponentRealisation* ZarnModelConstructor::realise_recursive(
    const ZarnComponentImplementation* implementation, std::string name,
    const std::vector<const RealisedMode*>& activeInModes, const ZarnComponentRealisation* parent) {
    logMessage(modelLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [&](std::ostream& message) {
        message << "Realising " << implementation->qualifiedName() << " assigning id " << componentCounter;
    });
    // The number is taken before any subcomponent is realised, so ids run from parent to child:
    // the root gets 0, its first subcomponent 1, and a component inside that one 2, before the
    // root's second subcomponent gets 3. The log message above reads the counter before this
    // increment and so shows the same id.
    const unsigned int id = componentCounter++;
    // Held by a unique_ptr until the last step has succeeded, so a refusal in any step deletes the
    // half-built component.
    auto realisation =
        std::make_unique<ZarnComponentRealisation>(id, std::move(name), implementation, activeInModes, parent);
    // Keeps this implementation on the list for as long as its subcomponents are being realised,
    // which is what lets realise_subcomponents notice a cycle.
    const Realising guard(realising, implementation);

    ModesBySyntax modesBySyntax;
    ModesByName modesByName;
    SlotIndexes values;
    SlotIndexes derivatives;
    realise_modes(implementation, realisation.get(), modesBySyntax, modesByName);
    realise_ports(implementation, realisation.get(), values, derivatives);
    realise_data(implementation, realisation.get(), values, derivatives, modesByName);
    // Both slot maps are handed over once ports and data have filled them, and before
    // realise_modes2, whose equations for standing variables ask the realisation for value and
    // derivative slots.
    realisation->attachValueReferences(values);
    realisation->attachValueTrajectories(derivatives);
    // The second half of the work on modes: invariants and trajectory equations mention ports and
    // data elements, which did not exist when realise_modes created the mode objects.
    realise_modes2(realisation.get(), modesBySyntax);
    realise_subcomponents(implementation, realisation.get(), modesByName);
    realise_connections(implementation, realisation.get(), modesByName);
    realise_flows(implementation, realisation.get(), modesByName);
    realise_transitions(implementation, realisation.get(), values, modesByName);
    realise_reactivations(implementation, realisation.get(), modesByName);
    return realisation.release();
}

void ZarnModelConstructor::realise_modes(const ZarnComponentImplementation* implementation,
                                         ZarnComponentRealisation* realisation, ModesBySyntax& modesBySyntax,
                                         ModesByName& modesByName) {
    Owned<RealisedMode> modes;
    // Only identity is set up here: id, name and type. The two maps keep plain pointers to the
    // modes, which stay valid when the vector grows and when attachModes takes the objects over,
    // because the modes themselves do not move.
    for (const auto& [modeName, mode] : implementation->modes) {
        modes.push_back(std::make_unique<RealisedMode>(mode->id, mode->name, mode->type));
        modesBySyntax[mode] = modes.back().get();
        modesByName[modeName] = modes.back().get();
    }
    if (modes.empty()) {
        logMessage(modelLogger(), log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__, [&](std::ostream& message) {
            message << "Will make dummy mode for " << implementation->qualifiedName();
        });
        // The dummy is entered in neither map. No element can therefore name it, and
        // realise_modes2, which walks the syntax map, adds no invariant or equation to it.
        modes.push_back(std::make_unique<RealisedMode>(0, "dummy", INITIAL));
    }
    realisation->attachModes(releaseAll(modes));
}

RealisedEventPort* ZarnModelConstructor::attachImplicitPort(ZarnComponentRealisation* realisation,
                                                            unsigned int syntaxId, const std::string& name,
                                                            PortDirection direction, bool nonblocking) {
    // The realised port needs a syntax port to refer to, and an implicit port has none in the
    // model, so one is made here. Its unique_ptr covers the case that creating the realised port
    // throws.
    auto syntaxPort = std::make_unique<ZarnEventPort>(syntaxId, name, direction, nonblocking);
    auto port = std::make_unique<RealisedEventPort>(partCounter++, realisation, syntaxPort.get());
    syntaxPort.release();  // the realised port deletes it
    // The address is saved before release empties the unique_ptr, since callers use the port as a
    // trigger.
    RealisedEventPort* attached = port.get();
    realisation->attachEventPort(port.release());
    return attached;
}

void ZarnModelConstructor::realise_ports(const ZarnComponentImplementation* implementation,
                                         ZarnComponentRealisation* realisation, SlotIndexes& values,
                                         SlotIndexes& derivatives) {
    for (const auto& feature : implementation->declaration->features) {
        const ZarnPort* port = feature.second;
        if (const auto* eventPort = dynamic_cast<const ZarnEventPort*>(port)) {
            realisation->attachEventPort(new RealisedEventPort(partCounter++, realisation, eventPort));
            continue;
        }
        const auto* dataPort = dynamic_cast<const ZarnDataPort*>(port);
        auto* realised = new RealisedDataPort(partCounter++, realisation, dataPort);
        realisation->attachDataPort(realised);
        // A data port takes two slots, one for its value and one for its derivative, so two data
        // ports make four addValue calls. Event ports skip this part because they hold no value.
        values[realised] = dataPort->defaultValue != nullptr ? valuation->addValue(realised, dataPort->defaultValue)
                                                             : valuation->addValue(realised);
        derivatives[realised] = valuation->addValue(realised);
    }
    // Looks for a transition triggered by the plain name reset; a dotted trigger such as sub.reset
    // does not count. Any number of such transitions share one port. It has to be attached in this
    // step because realise_transitions finds triggers by looking them up in the realisation.
    const bool resetTriggered =
        std::any_of(implementation->transitions.begin(), implementation->transitions.end(),
                    [](const ZarnTransition* transition) {
                        return transition->trigger != nullptr && !transition->trigger->dotted &&
                               transition->trigger->rest == "reset";
                    });
    if (resetTriggered) {
        attachImplicitPort(realisation, ZarnEventPort::RESETFEATURE_ID, "reset", PortIn, false);
    }
}

void ZarnModelConstructor::realise_data(const ZarnComponentImplementation* implementation,
                                        ZarnComponentRealisation* realisation, SlotIndexes& values,
                                        SlotIndexes& derivatives, const ModesByName& modesByName) {
    for (const auto& dataElement : implementation->dataSubcomponents) {
        const ZarnDataSubcomponent* element = dataElement.second;
        // Resolved before the element is created, so an unknown mode is refused before a part
        // number is used or anything is attached.
        const std::vector<const RealisedMode*> modes =
            modesNamedBy(element->inModes, modesByName, *realisation, "data element", *element);
        auto* realised = new RealisedDataSubcomponent(partCounter++, element, realisation, modes);
        realisation->attachData(realised);
        const ZarnValue* defaultValue = element->defaultValue();
        // As with ports, the value slot starts from the declared default if there is one, and the
        // derivative slot follows it.
        values[realised] = defaultValue != nullptr ? valuation->addValue(realised, defaultValue)
                                                   : valuation->addValue(realised);
        // A clock runs at rate 1 unless a mode says otherwise.
        derivatives[realised] =
            element->isClock() ? valuation->addValue<ZarnClock>(realised, 1.0) : valuation->addValue(realised);
    }
}

void ZarnModelConstructor::realise_modes2(ZarnComponentRealisation* realisation,
                                          const ModesBySyntax& modesBySyntax) {
    // Bound to this realisation, so names in invariants and equations are resolved among the parts
    // of this component.
    const VariablesToValueReferences binder(realisation, valuation);
    for (const auto& [syntaxMode, mode] : modesBySyntax) {
        if (syntaxMode->invariant != nullptr) {
            mode->invariant = binder(syntaxMode->invariant);
        }
        // Collects the parts that have an equation of their own in this mode, so that the loops
        // below do not add a second, contradicting one.
        std::set<const RealisedIdentifier*> driven;
        for (const ZarnTrajectoryEquation* equation : syntaxMode->trajectories) {
            adopt(mode->trajectories, binder(equation));
            // Reads the equation that was just adopted, relying on adopt to put it at the end of
            // the list.
            driven.insert(mode->trajectories.back()->variable()->part);
        }
        // Clocks stop in the modes in which they do not exist; continuous
        // variables without an equation stand still in every mode.
        const std::vector<const RealisedDataSubcomponent*>& existing = realisation->dataSubcomponentsByMode.at(mode);
        for (const RealisedDataSubcomponent* element : realisation->dataSubcomponents) {
            // A clock that exists in the mode and has no equation is left alone, since its
            // derivative slot already holds 1. For a clock x that exists in mode a but not in b,
            // only b receives an equation with rate 0.
            if (element->type() == ZarnClockTag && driven.count(element) == 0 &&
                std::find(existing.begin(), existing.end(), element) == existing.end()) {
                adopt(mode->trajectories, standingStill<ZarnClock>(element, *realisation, valuation));
            }
        }
        for (const RealisedDataSubcomponent* element : realisation->dataSubcomponents) {
            // Unlike for clocks, existence in the mode is not asked: a missing equation is enough
            // for rate 0.
            if (element->type() == ZarnContinuousTag && driven.count(element) == 0) {
                adopt(mode->trajectories, standingStill<ZarnContinuous>(element, *realisation, valuation));
            }
        }
    }
}

void ZarnModelConstructor::realise_subcomponents(const ZarnComponentImplementation* implementation,
                                                 ZarnComponentRealisation* realisation,
                                                 const ModesByName& modesByName) {
    for (const auto& entry : implementation->subcomponents) {
        const ZarnSubComponent* subcomponent = entry.second;
        const std::vector<const RealisedMode*> modes =
            modesNamedBy(subcomponent->inModes, modesByName, *realisation, "subcomponent", *subcomponent);
        const ZarnComponentImplementation* inner = subcomponent->implementation;
        // A null implementation is a specifier that was not resolved to any implementation, so
        // there is nothing to recurse into.
        if (inner == nullptr) {
            refuseModel(*realisation, "Unable to find the implementation " + subcomponent->specifier,
                        "subcomponent", subcomponent);
        }
        // The list holds only the implementations on the path from the root to here. With A
        // containing B and B containing A, it reads A, B when A turns up again, and the model is
        // refused instead of recursing without end. Two sibling subcomponents may still use the
        // same implementation, because the first has left the list when the second is reached.
        if (std::find(realising.begin(), realising.end(), inner) != realising.end()) {
            refuseModel(*realisation, inner->qualifiedName() + " contains itself", "subcomponent", subcomponent);
        }
        // The child is complete, with its ports and slots in place, before it is attached.
        realisation->attachSubcomponent(realise_recursive(inner, subcomponent->name, modes, realisation));
    }
}

void ZarnModelConstructor::realise_connections(const ZarnComponentImplementation* implementation,
                                               ZarnComponentRealisation* realisation,
                                               const ModesByName& modesByName) {
    for (const ZarnConnection* connection : implementation->connections) {
        const std::vector<const RealisedMode*> modes =
            modesNamedBy(connection->inModes, modesByName, *realisation, "connection", *connection);
        const RealisedPart* source = portNamed(connection->source, *realisation, *connection);
        const RealisedPart* target = portNamed(connection->target, *realisation, *connection);
        const auto* sourceEvent = dynamic_cast<const RealisedEventPort*>(source);
        const auto* targetEvent = dynamic_cast<const RealisedEventPort*>(target);
        if (connection->isEvent) {
            // Source and target are checked in this order, so when neither is an event port the
            // message names the source.
            for (const auto& [end, event] : {std::pair(connection->source, sourceEvent),
                                             std::pair(connection->target, targetEvent)}) {
                if (event == nullptr) {
                    refuseModel(*realisation, writtenName(*end) + " is not an event port", "connection", connection);
                }
            }
            realisation->attachConnection(new RealisedConnection(sourceEvent, targetEvent, connection, modes));
            continue;
        }
        // The opposite demand of the event case: one event port at either end is enough to refuse
        // a data connection.
        for (const auto& [end, event] : {std::pair(connection->source, sourceEvent),
                                         std::pair(connection->target, targetEvent)}) {
            if (event != nullptr) {
                refuseModel(*realisation, writtenName(*end) + " is an event port, which holds no value", "connection",
                            connection);
            }
        }
        // The target follows the source: the flow's expression is the
        // source's variable, its only reference.
        std::unique_ptr<RealisedVariable> targetVariable(
            makeValueReference(target->type(), valuation, target->owner->valueRef(target), target));
        // The slot is asked of the port's owner and not of this realisation, because a connection
        // end can belong to a subcomponent.
        std::unique_ptr<RealisedVariable> sourceVariable(
            makeValueReference(source->type(), valuation, source->owner->valueRef(source), source));
        // The source variable is passed twice, as the expression and as the reference in it, yet
        // it is one object and is released once below. A null flow means that the types do not
        // match; both variables are then still owned here and freed when the refusal throws.
        RealisedFlow* flow =
            makeFlow(targetVariable.get(), sourceVariable.get(), {sourceVariable.get()}, valuation, modes);
        if (flow == nullptr) {
            refuseModel(*realisation,
                        "A port of type " + typeKeyword(source->type()) + " cannot be connected to a port of type " +
                            typeKeyword(target->type()),
                        "connection", connection);
        }
        targetVariable.release();
        sourceVariable.release();
        realisation->attachFlow(flow);
    }
}

void ZarnModelConstructor::realise_flows(const ZarnComponentImplementation* implementation,
                                         ZarnComponentRealisation* realisation, const ModesByName& modesByName) {
    const VariablesToValueReferences binder(realisation, valuation);
    for (const ZarnFlow* flow : implementation->flows) {
        const std::vector<const RealisedMode*> modes =
            modesNamedBy(flow->modes, modesByName, *realisation, "flow", *flow);
        // These join the flows already made from data connections, so later comparisons of modes
        // see both kinds.
        realisation->attachFlow(binder(flow, modes));
    }
}

void ZarnModelConstructor::realise_transitions(const ZarnComponentImplementation* implementation,
                                               ZarnComponentRealisation* realisation, const SlotIndexes& values,
                                               const ModesByName& modesByName) {
    const VariablesToValueReferences binder(realisation, valuation);
    for (const ZarnTransition* transition : implementation->transitions) {
        const RealisedMode* source = modeNamed(transition->source, modesByName, *realisation, *transition);
        const RealisedMode* target = modeNamed(transition->target, modesByName, *realisation, *transition);

        const RealisedEventPort* trigger = nullptr;
        if (transition->trigger != nullptr) {
            const RealisedPart* port = realisation->findIdentifier(transition->trigger);
            if (port == nullptr) {
                refuseModel(*realisation, "Unable to find port " + writtenName(*transition->trigger), "transition",
                            transition);
            }
            // The lookup finds parts of any kind, so a data port or data element named as a
            // trigger passes the check above and is refused here.
            trigger = dynamic_cast<const RealisedEventPort*>(port);
            if (trigger == nullptr) {
                refuseModel(*realisation, writtenName(*transition->trigger) + " is not an event port", "transition",
                            transition);
            }
        } else {
            // Each transition without a trigger gets a port of its own, so two of them give the
            // component two separate ports named tau.
            trigger = attachImplicitPort(realisation, ZarnEventPort::TAUFEATURE_ID, "tau", PortOut, true);
        }

        // A transition without a guard keeps a null pointer, which is passed on as it is to the
        // realised transition.
        std::unique_ptr<ZarnLinearExpression> guard(transition->guard != nullptr ? binder(transition->guard)
                                                                                 : nullptr);
        Owned<RealisedAssignment> effects;
        for (const ZarnAssignment* effect : transition->effects) {
            // Explicit effects come first in the list, and the reset rules below consult it, so an
            // effect written in the model takes precedence over a reset to the default.
            effects.emplace_back(binder(effect));
        }

        // An out port that a flow drives in the source mode and none in the
        // target mode falls back to its default value.
        const std::vector<const RealisedFlow*>& sourceFlows = realisation->flowsByMode.at(source);
        const std::vector<const RealisedFlow*>& targetFlows = realisation->flowsByMode.at(target);
        for (const RealisedDataPort* port : realisation->dataPorts) {
            // Suppose a flow drives out port p in mode a but not in b. A transition from a to b
            // then gets a reset of p, unless one of its effects already writes p, while one from b
            // to a gets none. Without the reset, p would keep the last value the flow gave it.
            if (port->dataPort->direction == PortOut && anyWrites(sourceFlows, port) &&
                !anyWrites(targetFlows, port) && !anyWrites(effects, port)) {
                effects.push_back(resetEffect(port, port->dataPort->defaultValue, values.at(port), valuation));
            }
        }
        // So does a data element that comes into existence.
        const std::vector<const RealisedDataSubcomponent*>& sourceData =
            realisation->dataSubcomponentsByMode.at(source);
        // Only elements present in the target mode and absent from the source mode qualify, so a
        // transition from a mode to itself resets nothing.
        for (const RealisedDataSubcomponent* element : realisation->dataSubcomponentsByMode.at(target)) {
            if (std::find(sourceData.begin(), sourceData.end(), element) == sourceData.end() &&
                !anyWrites(effects, element)) {
                effects.push_back(resetEffect(element, element->dataSubcomponent->defaultValue(),
                                              values.at(element), valuation));
            }
        }

        const unsigned int id = transitionCounter++;
        // Guard and effects are given up only here, when the realised transition takes them; a
        // refusal earlier in the loop still frees them.
        realisation->attachTransition(new RealisedTransition(id, realisation, transition, source, target, trigger,
                                                             guard.release(), releaseAll(effects)));
    }
}

void ZarnModelConstructor::realise_reactivations(const ZarnComponentImplementation* implementation,
                                                 ZarnComponentRealisation* realisation,
                                                 const ModesByName& modesByName) {
    // Returning early keeps the activation port out of components that have no reactivation
    // transitions.
    if (implementation->reactivationTransitions.empty()) {
        return;
    }
    // One port serves as the trigger of every reactivation transition of the component, unlike the
    // separate tau ports made for ordinary ones.
    const RealisedEventPort* activation =
        attachImplicitPort(realisation, ZarnEventPort::ACTIVATEFEATURE_ID, "@activation", PortIn, false);
    const VariablesToValueReferences binder(realisation, valuation);
    for (const ZarnTransition* transition : implementation->reactivationTransitions) {
        const RealisedMode* source = modeNamed(transition->source, modesByName, *realisation, *transition);
        const RealisedMode* target = modeNamed(transition->target, modesByName, *realisation, *transition);
        Owned<RealisedAssignment> effects;
        for (const ZarnAssignment* effect : transition->effects) {
            effects.emplace_back(binder(effect));
        }
        // Drawn from the same counter as ordinary transitions, so the two kinds never share an id.
        const unsigned int id = transitionCounter++;
        // The guard is passed as null, and the effects are just those written in the model: the
        // resets that realise_transitions adds are not made here.
        realisation->attachReactivationTransition(new RealisedTransition(
            id, realisation, transition, source, target, activation, nullptr, releaseAll(effects)));
    }
}

}  // namespace torvel
