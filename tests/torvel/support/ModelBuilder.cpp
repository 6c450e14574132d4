/*
 * Collects the parts of components through chained calls and assembles them once into a
 * ZarnSpecification. Each ComponentBuilder keeps its finished syntax elements in Parts, while ids
 * for ports, transitions and subcomponents come from counters in the shared ModelBuilder. The
 * first call of specification(), directly or through implementation() or root(), moves the parts
 * of every component into one package and stores the model. Wrong kinds of expression, such as a
 * variable given as a default, are refused when the part is added, not at assembly.
 */
#include "ModelBuilder.h"

#include "torvel/datastructures/zarn/syntax/OwnedElements.h"
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <stdexcept>
#include <utility>

namespace testmodel {

using namespace torvel;

namespace {

template <class Element>
using Owned = std::vector<std::unique_ptr<Element>>;

// The constant `expression` as a value of type T, converted as the language
// converts values (an int or real constant serves for a clock, say), owned
// by the caller; null for an empty expression.
template <class T>
TypedZarnValue<T>* valueOf(const Expr& expression) {
    if (expression.empty()) {
        return nullptr;
    }
    // Only a constant node passes. A variable such as intVar("n") has no value to convert and is
    // refused.
    const auto* constant = dynamic_cast<const ZarnValue*>(expression.get());
    if (constant == nullptr) {
        throw std::invalid_argument("Expected a constant of type " + std::string(T::op));
    }
    // The conversion makes a new object, so the caller's expression stays untouched. A default of
    // 3 for a real port arrives as an int constant and leaves as a TypedZarnValue<ZarnReal>.
    std::unique_ptr<ZarnValue> converted(constant->convertToType(T::tag));
    auto* value = dynamic_cast<TypedZarnValue<T>*>(converted.get());
    converted.release();
    return value;
}

// Returns a clone that the caller must own, so the same Expr can serve again elsewhere. An empty
// expression clones to null, fails the cast and throws like any tree that is not a variable.
ZarnVariable* variableOf(const Expr& expression) {
    std::unique_ptr<ZarnExpressionTree> copy(expression.copy());
    auto* variable = dynamic_cast<ZarnVariable*>(copy.get());
    if (variable == nullptr) {
        throw std::invalid_argument("Expected a variable");
    }
    copy.release();
    return variable;
}

// The type of the rate's own constant selects T, so the rate must not be empty. The variable is
// continuous whatever T is.
ZarnTrajectoryEquation* equationOf(const Rate& rate) {
    return dispatchOnTag(rate.rate.type(), [&](auto type) -> ZarnTrajectoryEquation* {
        using T = typename decltype(type)::type;
        std::unique_ptr<TypedZarnValue<T>> value(valueOf<T>(rate.rate));
        std::unique_ptr<TypedZarnVariable<ZarnContinuous>> variable(
            rate.variable.empty() ? nullptr : new TypedZarnVariable<ZarnContinuous>(rate.variable));
        // The constructor gets plain pointers and ownership is given up only after it returns. If
        // it throws, the unique_ptrs still free both operands.
        auto* equation = new TypedZarnTrajectoryEquation<T>(variable.get(), value.get());
        variable.release();
        value.release();
        return equation;
    });
}

}  // namespace

// A second call replaces the trigger, and when() likewise replaces the guard, whereas then() adds
// to the effects already there.
Edge& Edge::on(const std::string& port) {
    trigger = port;
    return *this;
}

Edge& Edge::when(LinearGuard condition) {
    guard = std::move(condition);
    return *this;
}

// Effects keep the order of the calls, and makeTransition creates the assignments in that order.
Edge& Edge::then(Expr target, Expr value) {
    effects.emplace_back(std::move(target), std::move(value));
    return *this;
}

// Starts a chain with a temporary Edge, whose member calls return references to it. Pass the chain
// on within the same statement or copy it: a reference kept from on("go").when(...) dangles
// afterwards.
Edge on(const std::string& trigger) {
    Edge edge;
    edge.on(trigger);
    return edge;
}

Edge when(LinearGuard guard) {
    Edge edge;
    edge.when(std::move(guard));
    return edge;
}

Edge then(Expr target, Expr value) {
    Edge edge;
    edge.then(std::move(target), std::move(value));
    return edge;
}

Rate rate(const std::string& variable, Expr value) {
    return Rate{variable, std::move(value)};
}

// Owns all elements until assemble() hands them over, so a builder whose model is never requested
// still frees them. The lists keep the order of the calls.
struct ComponentBuilder::Parts {
    Owned<ZarnPort> ports;
    Owned<ZarnSubComponent> subcomponents;
    Owned<ZarnDataSubcomponent> data;
    Owned<ZarnFlow> flows;
    Owned<ZarnConnection> connections;
    Owned<ZarnMode> modes;
    Owned<ZarnTransition> transitions;
    Owned<ZarnTransition> reactivations;
};

// Mode numbers start at 1 in every component, unlike the other ids, which run on across the whole
// model.
ComponentBuilder::ComponentBuilder(ModelBuilder& model, std::string type, ZarnComponentCategory category)
    : model(model), type(std::move(type)), category(category), parts(std::make_unique<Parts>()), nextModeId(1) {}

// Defined here because destroying the unique_ptr needs the complete type Parts, which the header
// only declares.
ComponentBuilder::~ComponentBuilder() = default;

void ComponentBuilder::addPort(ZarnPort* port) {
    parts->ports.emplace_back(port);
}

// The id is drawn when the port is added, whichever component it belongs to. The first port of a
// model gets 10 and the second 11, even if they are in different components.
ComponentBuilder& ComponentBuilder::eventPort(const std::string& name, PortDirection direction, bool nonblocking) {
    addPort(new ZarnEventPort(model.nextPortId(), name, direction, nonblocking));
    return *this;
}

ComponentBuilder& ComponentBuilder::inEventPort(const std::string& name) {
    return eventPort(name, PortIn);
}

ComponentBuilder& ComponentBuilder::outEventPort(const std::string& name, bool nonblocking) {
    return eventPort(name, PortOut, nonblocking);
}

// The presence of the second argument decides the distribution, not its value: errorPort("fail",
// 0) is still a Poisson port, with rate zero.
ComponentBuilder& ComponentBuilder::errorPort(const std::string& name, double rate) {
    addPort(new ZarnErrorPort(model.nextPortId(), name, PortOut, false, DistributionPoisson, rate));
    return *this;
}

ComponentBuilder& ComponentBuilder::errorPort(const std::string& name) {
    addPort(new ZarnErrorPort(model.nextPortId(), name, PortOut, false, DistributionNone, 0.0));
    return *this;
}

ComponentBuilder& ComponentBuilder::dataPort(PortDirection direction, ZarnDataTypeTag valueType,
                                             const std::string& name, Expr defaultValue) {
    // The tag known at run time is turned into the type T by dispatchOnTag. The lambda names
    // ZarnPort* as its result because each T creates a different port class and all branches must
    // return one type.
    addPort(dispatchOnTag(valueType, [&](auto typeOf) -> ZarnPort* {
        using T = typename decltype(typeOf)::type;
        // Converted before the port is created, so a refused default uses up no port id. Without a
        // default this is null.
        std::unique_ptr<TypedZarnValue<T>> value(valueOf<T>(defaultValue));
        auto* port = new TypedZarnDataPort<T>(model.nextPortId(), name, direction, value.get(), PortTagNone);
        value.release();
        return port;
    }));
    return *this;
}

ComponentBuilder& ComponentBuilder::inDataPort(ZarnDataTypeTag valueType, const std::string& name,
                                               Expr defaultValue) {
    return dataPort(PortIn, valueType, name, std::move(defaultValue));
}

ComponentBuilder& ComponentBuilder::outDataPort(ZarnDataTypeTag valueType, const std::string& name,
                                                Expr defaultValue) {
    return dataPort(PortOut, valueType, name, std::move(defaultValue));
}

ComponentBuilder& ComponentBuilder::data(ZarnDataTypeTag valueType, const std::string& name, Expr defaultValue,
                                         const Names& inModes) {
    // Works like dataPort, with a null value for a missing default, but a data element takes no id
    // from the model.
    parts->data.emplace_back(dispatchOnTag(valueType, [&](auto typeOf) -> ZarnDataSubcomponent* {
        using T = typename decltype(typeOf)::type;
        std::unique_ptr<TypedZarnValue<T>> value(valueOf<T>(defaultValue));
        auto* element = new TypedZarnDataSubcomponent<T>(name, value.get(), inModes, false);
        value.release();
        return element;
    }));
    return *this;
}

ComponentBuilder& ComponentBuilder::clock(const std::string& name, const Names& inModes) {
    return data(ZarnClockTag, name, Expr(), inModes);
}

ComponentBuilder& ComponentBuilder::mode(const std::string& name, ZarnModeType modeType,
                                         const LinearGuard& invariant, const std::vector<Rate>& rates) {
    // Null when the invariant has no clauses, which is the case for the default LinearGuard.
    std::unique_ptr<ZarnLinearExpression> condition(invariant.build());
    Owned<ZarnTrajectoryEquation> equations;
    for (const Rate& rate : rates) {
        equations.emplace_back(equationOf(rate));
    }
    // The number is drawn after all equations exist, so a refused rate leaves no gap. Adding "off"
    // and then "on" numbers them 1 and 2.
    parts->modes.emplace_back(new ZarnMode(nextModeId++, name, modeType, condition.release(), releaseAll(equations)));
    return *this;
}

ComponentBuilder& ComponentBuilder::mode(const std::string& name, const LinearGuard& invariant,
                                         const std::vector<Rate>& rates) {
    return mode(name, NORMAL, invariant, rates);
}

ComponentBuilder& ComponentBuilder::initialMode(const std::string& name, const LinearGuard& invariant,
                                                const std::vector<Rate>& rates) {
    return mode(name, INITIAL, invariant, rates);
}

// Builds the element for both transition() and reactivation(). The edge is only read and its
// expressions are cloned, so one Edge can be used for several transitions.
ZarnTransition* ComponentBuilder::makeTransition(const std::string& from, const std::string& to,
                                                 const Edge& edge) {
    // An empty trigger name becomes a null trigger, and a guard without clauses becomes a null
    // guard.
    std::unique_ptr<ZarnTransitionTrigger> trigger(edge.trigger.empty() ? nullptr
                                                                        : new ZarnTransitionTrigger(edge.trigger));
    std::unique_ptr<ZarnLinearExpression> guard(edge.guard.build());
    Owned<ZarnAssignment> effects;
    for (const auto& [target, value] : edge.effects) {
        // The target has to be a variable, while the assigned value may be any expression.
        std::unique_ptr<ZarnVariable> variable(variableOf(target));
        effects.emplace_back(new ZarnAssignment(variable.get(), value.copy()));
        variable.release();
    }
    // Transitions and subcomponents share one counter: a subcomponent added first gets 1 and a
    // transition added next gets 2. The id is drawn last, after the parts that can be refused.
    auto* transition =
        new ZarnTransition(model.nextId(), from, to, trigger.get(), guard.get(), releaseAll(effects));
    trigger.release();
    guard.release();
    return transition;
}

ComponentBuilder& ComponentBuilder::transition(const std::string& from, const std::string& to, const Edge& edge) {
    parts->transitions.emplace_back(makeTransition(from, to, edge));
    return *this;
}

// Only the list makes this a reactivation; the element itself is the same kind as a transition and
// is numbered from the same counter.
ComponentBuilder& ComponentBuilder::reactivation(const std::string& from, const std::string& to,
                                                 const Edge& edge) {
    parts->reactivations.emplace_back(makeTransition(from, to, edge));
    return *this;
}

ComponentBuilder& ComponentBuilder::subcomponent(const std::string& name, const std::string& subType,
                                                 const Names& inModes) {
    // The suffix has to match the name "impl" that assemble() gives each implementation: "Machine"
    // is referred to as "Machine.impl". Being a name only, it may precede the component it refers
    // to.
    parts->subcomponents.emplace_back(new ZarnSubComponent(model.nextId(), name, subType + ".impl", inModes, {}));
    return *this;
}

ComponentBuilder& ComponentBuilder::eventConnection(const std::string& from, const std::string& to,
                                                    const Names& inModes, bool passive) {
    // The argument true marks an event connection. dataConnection passes false there and is not
    // passive.
    parts->connections.emplace_back(
        new ZarnConnection(new ZarnReference(from), new ZarnReference(to), true, inModes, passive));
    return *this;
}

ComponentBuilder& ComponentBuilder::dataConnection(const std::string& from, const std::string& to,
                                                   const Names& inModes) {
    parts->connections.emplace_back(
        new ZarnConnection(new ZarnReference(from), new ZarnReference(to), false, inModes, false));
    return *this;
}

ComponentBuilder& ComponentBuilder::flow(Expr target, Expr value, const Names& inModes) {
    std::unique_ptr<ZarnVariable> variable(variableOf(target));
    // The parameter is this function's own Expr, so its tree is given away without another clone.
    parts->flows.emplace_back(new ZarnFlow(variable.get(), value.release(), inModes));
    variable.release();
    return *this;
}

// Ports go to the declaration and everything else to the implementation, which needs the
// declaration's pointer and so comes second. It may run only once per component, since the lists
// give up their elements here; specification() ensures this by storing the model.
void ComponentBuilder::assemble(ZarnPackage& package) {
    // Both take over what they are given, also when they fail.
    auto* declaration = new ZarnComponentDeclaration(type, category, releaseAll(parts->ports));
    package.addPublicDeclaration(declaration);
    package.addPublicImplementation(new ZarnComponentImplementation(
        "impl", declaration, releaseAll(parts->subcomponents), releaseAll(parts->data), releaseAll(parts->flows),
        releaseAll(parts->connections), releaseAll(parts->modes), releaseAll(parts->transitions),
        releaseAll(parts->reactivations)));
}

ModelBuilder::ModelBuilder() : portIds(10), ids(1) {}

// Defined here because ZarnSpecification is incomplete in the header.
ModelBuilder::~ModelBuilder() = default;

// Finds a component by type or adds it. The category counts only on the first call; a later call
// with another category returns the existing builder unchanged.
ComponentBuilder& ModelBuilder::component(const std::string& type, ZarnComponentCategory category) {
    for (const auto& component : components) {
        if (component->type == type) {
            return *component;
        }
    }
    // Checked after the search, so components that exist can still be looked up once the model is
    // assembled.
    if (model != nullptr) {
        throw std::logic_error("The model is assembled: no component can be added");
    }
    // Each builder has its own allocation, so references returned earlier stay valid when the
    // vector grows.
    components.push_back(std::make_unique<ComponentBuilder>(*this, type, category));
    return *components.back();
}

// Assembles on the first call and returns the same object afterwards, so pointers taken from the
// model stay usable as long as the builder lives.
const ZarnSpecification& ModelBuilder::specification() {
    if (model == nullptr) {
        auto package = std::make_unique<ZarnPackage>("model");
        for (const auto& component : components) {
            component->assemble(*package);
        }
        model = std::make_unique<ZarnSpecification>(std::vector<ZarnPackage*>{package.release()});
    }
    return *model;
}

const ZarnComponentImplementation* ModelBuilder::implementation(const std::string& type) {
    // Asking for an implementation also freezes the set of components. The package key must equal
    // the name given in specification().
    return specification().packages.at("model")->findImplementation(type + ".impl");
}

const ZarnComponentImplementation* ModelBuilder::root() {
    const auto candidates = specification().findRootCandidates();
    // Two components that do not contain each other give two candidates and the message "The model
    // has 2 roots, not one".
    if (candidates.size() != 1) {
        throw std::logic_error("The model has " + std::to_string(candidates.size()) + " roots, not one");
    }
    return *candidates.begin();
}

}  // namespace testmodel
