#pragma once

// Builds Zarn models in memory for tests, with the syntax constructors, the
// way the model reader would: component types with their ports, and one
// implementation "impl" of each, in one package.
//
//   using namespace testmodel;
//   using namespace torvel;
//   ModelBuilder model;
//   model.component("Machine")
//       .inEventPort("start").errorPort("fail", 0.5).outDataPort(ZarnIntTag, "level", 3)
//       .initialMode("down").mode("up")
//       .transition("down", "up", on("start"))
//       .transition("up", "down", on("fail"));
//   model.component("Timer")
//       .clock("c").data(ZarnIntTag, "n")
//       .initialMode("wait", guard(clockVar("c"), "<=", 5)).mode("done")
//       .transition("wait", "done", when(guard(clockVar("c"), ">=", 3)).then(intVar("n"), intVar("n") + 1));
//   model.component("System")
//       .inEventPort("go").outDataPort(ZarnIntTag, "level")
//       .initialMode("off").mode("on")
//       .subcomponent("m", "Machine", {"on"}).subcomponent("t", "Timer")
//       .eventConnection("go", "m.start")
//       .flow(intVar("level"), intVar("m.level") + 1, {"on"});
//   const ZarnComponentImplementation* root = model.root();   // System.impl
//
// Types named by subcomponents need not exist yet when named; the model is
// assembled by the first call of specification(), implementation() or
// root(), after which no component can change. The builder owns the model,
// so it must outlive every realisation made of it. Ports, modes,
// subcomponents and transitions are numbered by the builder, in the order
// they are added, so printed models do not depend on other tests.

#include "TestExpressions.h"

#include "torvel/datastructures/zarn/syntax/ZarnComponentCategory.h"
#include "torvel/datastructures/zarn/syntax/ZarnModeType.h"
#include "torvel/datastructures/zarn/syntax/ZarnPort.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace torvel {
class ZarnComponentImplementation;
class ZarnConnection;
class ZarnDataSubcomponent;
class ZarnFlow;
class ZarnMode;
class ZarnPackage;
class ZarnSpecification;
class ZarnSubComponent;
class ZarnTransition;
}  // namespace torvel

namespace testmodel {

using Names = std::vector<std::string>;

// The trigger, guard and effects of a transition; each part optional.
//   on("fail")   when(guard(...))   then(intVar("n"), intVar("n") + 1)
// and chained: on("go").when(...).then(...).then(...).
class Edge {
public:
    Edge& on(const std::string& trigger);
    Edge& when(LinearGuard guard);
    Edge& then(Expr target, Expr value);

    std::string trigger;  // empty: no trigger
    LinearGuard guard;
    std::vector<std::pair<Expr, Expr>> effects;
};
Edge on(const std::string& trigger);
Edge when(LinearGuard guard);
Edge then(Expr target, Expr value);

// A trajectory equation `variable' = rate` with a constant rate of type
// real, int or continuous. An empty variable name makes the equation the
// reader makes for a variable that is not continuous: without variable.
struct Rate {
    std::string variable;
    Expr rate;
};
Rate rate(const std::string& variable, Expr value);

class ModelBuilder;

// The type and implementation of one component. Every call returns the
// builder, so that a component reads as one chain.
class ComponentBuilder {
public:
    ComponentBuilder(ModelBuilder& model, std::string type, torvel::ZarnComponentCategory category);
    ~ComponentBuilder();
    ComponentBuilder(const ComponentBuilder&) = delete;
    ComponentBuilder& operator=(const ComponentBuilder&) = delete;

    // Ports of the type.
    ComponentBuilder& eventPort(const std::string& name, torvel::PortDirection direction,
                                bool nonblocking = false);
    ComponentBuilder& inEventPort(const std::string& name);
    ComponentBuilder& outEventPort(const std::string& name, bool nonblocking = false);
    // An out error port whose events come after exponential delays of the rate.
    ComponentBuilder& errorPort(const std::string& name, double rate);
    // An out error port without distribution.
    ComponentBuilder& errorPort(const std::string& name);
    // A data port; without default it starts at its type's zero.
    ComponentBuilder& dataPort(torvel::PortDirection direction, torvel::ZarnDataTypeTag type,
                               const std::string& name, Expr defaultValue = Expr());
    ComponentBuilder& inDataPort(torvel::ZarnDataTypeTag type, const std::string& name,
                                 Expr defaultValue = Expr());
    ComponentBuilder& outDataPort(torvel::ZarnDataTypeTag type, const std::string& name,
                                  Expr defaultValue = Expr());

    // Data elements, existing in the named modes only when modes are named.
    ComponentBuilder& data(torvel::ZarnDataTypeTag type, const std::string& name, Expr defaultValue = Expr(),
                           const Names& inModes = {});
    ComponentBuilder& clock(const std::string& name, const Names& inModes = {});

    // Modes, with an invariant and trajectory equations if given.
    ComponentBuilder& mode(const std::string& name, torvel::ZarnModeType type = torvel::NORMAL,
                           const LinearGuard& invariant = LinearGuard(), const std::vector<Rate>& rates = {});
    ComponentBuilder& mode(const std::string& name, const LinearGuard& invariant,
                           const std::vector<Rate>& rates = {});
    ComponentBuilder& initialMode(const std::string& name, const LinearGuard& invariant = LinearGuard(),
                                  const std::vector<Rate>& rates = {});

    ComponentBuilder& transition(const std::string& from, const std::string& to, const Edge& edge = Edge());
    // Taken when the component is switched on again; the reader keeps a
    // trigger and guard, which realisation ignores.
    ComponentBuilder& reactivation(const std::string& from, const std::string& to, const Edge& edge = Edge());

    // An instance of the implementation of `type`, present in the named
    // modes only when modes are named.
    ComponentBuilder& subcomponent(const std::string& name, const std::string& type, const Names& inModes = {});
    // Connections between ports of the component ("p") and of its
    // subcomponents ("sub.p").
    ComponentBuilder& eventConnection(const std::string& from, const std::string& to, const Names& inModes = {},
                                      bool passive = false);
    ComponentBuilder& dataConnection(const std::string& from, const std::string& to, const Names& inModes = {});
    // `target` follows `value` while the component is in one of the modes.
    ComponentBuilder& flow(Expr target, Expr value, const Names& inModes = {});

private:
    friend class ModelBuilder;
    struct Parts;

    void addPort(torvel::ZarnPort* port);
    torvel::ZarnTransition* makeTransition(const std::string& from, const std::string& to, const Edge& edge);
    // Hands everything to a new declaration and implementation in the
    // package.
    void assemble(torvel::ZarnPackage& package);

    ModelBuilder& model;
    std::string type;
    torvel::ZarnComponentCategory category;
    std::unique_ptr<Parts> parts;
    unsigned int nextModeId;
};

class ModelBuilder {
public:
    ModelBuilder();
    ~ModelBuilder();
    ModelBuilder(const ModelBuilder&) = delete;
    ModelBuilder& operator=(const ModelBuilder&) = delete;

    // The component of that type, made on first use.
    ComponentBuilder& component(const std::string& type,
                                torvel::ZarnComponentCategory category = torvel::CategorySystem);

    // The assembled model: one package "model" with every component, and
    // every subcomponent bound to its implementation.
    const torvel::ZarnSpecification& specification();
    // The implementation "impl" of the type.
    const torvel::ZarnComponentImplementation* implementation(const std::string& type);
    // The one implementation that no other contains (std::logic_error if
    // there is not exactly one).
    const torvel::ZarnComponentImplementation* root();

    // The ids the builder hands out, as the model reader would.
    unsigned int nextPortId() { return portIds++; }
    unsigned int nextId() { return ids++; }

private:
    std::vector<std::unique_ptr<ComponentBuilder>> components;  // in the order made
    std::unique_ptr<torvel::ZarnSpecification> model;
    unsigned int portIds;
    unsigned int ids;
};

}  // namespace testmodel
