/*
 * Checks how a syntax model of components is turned into a tree of realised instances together
 * with the store that holds their values. Most tests build a small model with ModelBuilder,
 * realise its root through the helper struct and then inspect the instances, their numbering,
 * their lists by mode and the slots in the store. Others compare printed text, either whole models
 * with a golden file or single elements with literals. A table of faulty models checks the refusal
 * messages. The last two tests are about the realised component itself: the order of attached
 * transitions and the resolution of dotted names.
 */
#include "torvel/algorithms/zarnconstructor/ZarnModelConstructor.h"
#include "torvel/datastructures/zarn/realisation/RealisedConnection.h"
#include "torvel/datastructures/zarn/realisation/RealisedDataSubcomponent.h"
#include "torvel/datastructures/zarn/realisation/RealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/model_exception.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "LogCapture.h"
#include "ModelBuilder.h"
#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace torvel;
using namespace testmodel;
using testsupport::LogCapture;
using testsupport::printed;
using testsupport::thrownMessage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// text, so the comparison with a printed model then fails.
std::string goldenText(const std::string& file) {
    std::ifstream in(std::string(TORVEL_CONSTRUCTOR_GOLDEN_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A realisation with the store it fills, both released at the end.
struct Realised {
    explicit Realised(const ZarnComponentImplementation* root) {
        // The tree arrives as a raw pointer and is put under the unique_ptr straight away. A new
        // constructor object is used for each realisation, so none of its members carry over to
        // the next.
        auto [tree, store] = ZarnModelConstructor().realise(root);
        main.reset(tree);
        valuation = store;
    }
    std::unique_ptr<ZarnComponentRealisation> main;
    ValuationPtr valuation;
};

// Accepts dotted names such as "from.v", which lead into subcomponents, and gives null if nothing
// matches. The reference object exists only for the length of the call.
const RealisedPart* partOf(const ZarnComponentRealisation& component, const std::string& name) {
    const ZarnReference reference(name);
    return component.findIdentifier(&reference);
}

// Gives null for an unknown name. Tests use the result as a key of the maps by mode, so it has to
// be the mode object of this very instance.
const RealisedMode* modeOf(const ZarnComponentRealisation& component, const std::string& name) {
    for (const RealisedMode* mode : component.modes) {
        if (mode->name == name) {
            return mode;
        }
    }
    return nullptr;
}

// Keeps the order of the list, so comparing with ElementsAre also checks the order of the
// elements.
template <class Element>
std::vector<std::string> namesOf(const std::vector<const Element*>& elements) {
    std::vector<std::string> names;
    for (const Element* element : elements) {
        names.push_back(element->name);
    }
    return names;
}

std::vector<std::string> printedAll(const std::vector<const RealisedTransition*>& transitions) {
    std::vector<std::string> texts;
    for (const RealisedTransition* transition : transitions) {
        texts.push_back(printed(*transition));
    }
    return texts;
}

// Three levels: a system, a pump inside it while it runs, a valve without
// modes inside the pump.
void buildThreeLevels(ModelBuilder& model) {
    // Valve is left without modes on purpose: this is what causes the dummy mode and its warning
    // in the logs checked below.
    model.component("Valve").inEventPort("open").data(ZarnIntTag, "count", 1);
    // Pump brings together the features the golden text should show: a clock that exists in one
    // mode only, an invariant with a trajectory equation, a flow limited to a mode, and
    // transitions triggered by an own port, an error port, the implicit reset or a guard alone.
    model.component("Pump")
        .inEventPort("start")
        .outDataPort(ZarnIntTag, "level", 3)
        .errorPort("fail", 0.5)
        .clock("c", {"on"})
        .data(ZarnContinuousTag, "heat")
        .initialMode("off")
        .mode("on", guard(clockVar("c"), "<=", 5), {rate("heat", 2)})
        .subcomponent("valve", "Valve")
        .flow(intVar("level"), 7, {"on"})
        .transition("off", "on", on("start"))
        .transition("on", "off", on("fail").then(continuousVar("heat"), 0))
        .transition("on", "off", on("reset"))
        .transition("off", "off", when(guard(intVar("level") > 0)))
        .reactivation("on", "off", when(guard(clockVar("c"), ">=", 1)).then(continuousVar("heat"), 1.0));
    // The pump exists only in mode run, and the data connection and the flow that read pump.level
    // are limited to the same mode. Its start event is connected without such a limit.
    model.component("System")
        .inEventPort("go")
        .outDataPort(ZarnIntTag, "total")
        .data(ZarnIntTag, "n")
        .data(ZarnBoolTag, "ready", Expr(), {"run"})
        .initialMode("idle")
        .mode("run")
        .subcomponent("pump", "Pump", {"run"})
        .eventConnection("go", "pump.start")
        .dataConnection("pump.level", "total", {"run"})
        .flow(intVar("n"), intVar("pump.level") + 1, {"run"})
        .transition("idle", "run", on("go").then(intVar("n"), 0))
        .transition("run", "idle", when(guard(modeVar("pump.mode") == modeLit("pump.state:off"))))
        .transition("run", "idle", on("pump.fail"));
}

TEST(ZarnModelConstructorTest, AThreeLevelModelPrintsAsWrittenByHand) {
    ModelBuilder model;
    buildThreeLevels(model);
    // At the WARN level the DEBUG line written for each instance stays out, which leaves the dummy
    // mode warning as the only entry.
    LogCapture log("root.constructors.model", log4cplus::WARN_LOG_LEVEL);
    const Realised realised(model.root());
    EXPECT_EQ(printed(*realised.main), goldenText("three_levels.txt"));
    EXPECT_THAT(log.lines(), ElementsAre("WARN Will make dummy mode for Valve.impl"));
}

// Every worker realises the shared syntax tree for itself.
TEST(ZarnModelConstructorTest, WorkersRealiseOneModelAtTheSameTime) {
    ModelBuilder model;
    buildThreeLevels(model);
    const ZarnComponentImplementation* root = model.root();
    // Sized before the threads start: each worker keeps a reference to its own element, which a
    // growing vector would invalidate.
    std::vector<std::string> prints(4);
    std::vector<std::thread> workers;
    for (std::string& print : prints) {
        // The root pointer is copied and the string is captured by reference. As the loop variable
        // is itself a reference, the capture means the vector element and stays valid after the
        // iteration ends.
        workers.emplace_back([root, &print] {
            // Tree and store are local to the worker and are destroyed in it, so the syntax model
            // is the only model data the threads share.
            const Realised realised(root);
            print = printed(*realised.main);
        });
    }
    // The texts may be read only after all workers have finished. A thread that is still joinable
    // when its object is destroyed would also end the whole program.
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const std::string& print : prints) {
        EXPECT_EQ(print, goldenText("three_levels.txt"));
    }
}

TEST(ZarnModelConstructorTest, EachInstanceIsLoggedWithItsIdInPreOrder) {
    ModelBuilder model;
    buildThreeLevels(model);
    LogCapture log("root.constructors.model", log4cplus::DEBUG_LOG_LEVEL);
    const Realised realised(model.root());
    // An instance gets its id before its subcomponents are visited, hence 0 for the system, 1 for
    // the pump and 2 for the valve.
    EXPECT_THAT(log.lines(), ElementsAre("DEBUG Realising System.impl assigning id 0",
                                         "DEBUG Realising Pump.impl assigning id 1",
                                         "DEBUG Realising Valve.impl assigning id 2",
                                         "WARN Will make dummy mode for Valve.impl"));
}

TEST(ZarnModelConstructorTest, EveryDataPartHasAValueAndADerivativeSlotInPortThenDataOrder) {
    ModelBuilder model;
    model.component("Sensor")
        .inEventPort("ping")
        .outDataPort(ZarnClockTag, "since", 2.5)
        .outDataPort(ZarnIntTag, "count", 4)
        .clock("c")
        .data(ZarnContinuousTag, "level", 1.5)
        .data(ZarnIntTag, "n", 6);
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    const GlobalValuation& store = *realised.valuation;
    struct Case {
        const char* part;
        ZarnDataTypeTag type;
        // Slots are counted from 1 separately for each value type, so "count" and "since" can both
        // have slot 1 without sharing storage. The second int part, n, goes on with 3 and 4.
        ValueRef value;
        ValueRef derivative;
        double initial;
        // The starting content of the derivative slot. It is 1 for c, which was declared as a
        // clock, but 0 for the port "since", although that port has the clock type too.
        double rate;
    };
    // Ports in name order first (count, since), then data elements (c,
    // level, mode, n); each takes its value slot, then its derivative slot.
    const Case cases[] = {
        {"count", ZarnIntTag, 1, 2, 4, 0},          {"since", ZarnClockTag, 1, 2, 2.5, 0},
        {"c", ZarnClockTag, 3, 4, 0, 1},            {"level", ZarnContinuousTag, 1, 2, 1.5, 0},
        {"n", ZarnIntTag, 3, 4, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const RealisedPart* part = partOf(main, c.part);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->type(), c.type);
        EXPECT_EQ(main.valueRef(part), c.value);
        EXPECT_EQ(main.valueRefTrajectory(part), c.derivative);
        // Both ways of reading end in a double, so that one table can hold the expectations for
        // ints, clocks and continuous values.
        const auto read = [&](ValueRef slot) -> double {
            if (c.type == ZarnIntTag) {
                return static_cast<double>(store.getValueDirect<ZarnInt>(slot));
            }
            const ZarnValue* value = store.getValue(c.type, slot);
            return getDoubleValue(value);
        };
        EXPECT_EQ(read(c.value), c.initial);
        EXPECT_EQ(read(c.derivative), c.rate);
    }
    // Two slots per data part: count and n make four for int, since and c four for clock, level
    // two for continuous, and the built-in element "mode" two for mode values.
    EXPECT_EQ(store.numberOfValues<ZarnInt>(), 4u);
    EXPECT_EQ(store.numberOfValues<ZarnClock>(), 4u);
    EXPECT_EQ(store.numberOfValues<ZarnContinuous>(), 2u);
    EXPECT_EQ(store.numberOfValues<ZarnModeVal>(), 2u);
    // Event ports have no slots.
    EXPECT_THROW(main.valueRef(partOf(main, "ping")), std::out_of_range);
    EXPECT_THROW(main.valueRefTrajectory(partOf(main, "ping")), std::out_of_range);
}

TEST(ZarnModelConstructorTest, TwoInstancesOfOneImplementationGetIdsOfTheirOwn) {
    ModelBuilder model;
    model.component("Lamp").inEventPort("toggle").initialMode("dark").mode("lit")
        .transition("dark", "lit", on("toggle"))
        .transition("lit", "dark", on("toggle"));
    model.component("Room").subcomponent("left", "Lamp").subcomponent("right", "Lamp");
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    EXPECT_EQ(main.name, "main");
    EXPECT_EQ(main.id, 0u);
    EXPECT_EQ(main.parent, nullptr);
    ASSERT_EQ(main.subcomponents.size(), 2u);
    const ZarnComponentRealisation& left = *main.subcomponents[0];
    const ZarnComponentRealisation& right = *main.subcomponents[1];
    EXPECT_EQ(left.name, "left");
    EXPECT_EQ(left.id, 1u);
    EXPECT_EQ(right.id, 2u);
    // Both instances point to the same syntax; only the realised objects and their ids are
    // separate.
    EXPECT_EQ(left.implementation, right.implementation);
    EXPECT_EQ(left.parent, &main);
    // Part ids run through the whole model and are shared by ports and data elements: 0 is the
    // mode element of main, 1 and 2 are the port and mode element of left, so the port of right
    // gets 3.
    EXPECT_EQ(partOf(left, "toggle")->id, 1u);
    EXPECT_EQ(partOf(right, "toggle")->id, 3u);
    EXPECT_EQ(partOf(right, "toggle")->fullIdentifier(), "main.right.toggle");
    ASSERT_EQ(right.transitions.size(), 2u);
    EXPECT_EQ(left.transitions[0]->id, 0u);
    // Transition ids continue across instances as well: left has 0 and 1, right has 2 and 3.
    EXPECT_EQ(right.transitions[0]->id, 2u);
    EXPECT_EQ(right.transitions[1]->id, 3u);
    // Modes are not shared between instances, so a mode of left cannot serve as a key into the
    // maps of right.
    EXPECT_NE(left.modes[0], right.modes[0]);
}

TEST(ZarnModelConstructorTest, ImplicitPortsAreMadeAsTheTransitionsNeedThem) {
    ModelBuilder model;
    // Inner declares a port with the name of the implicit one, so the test can show that
    // "inner.reset" leads to this port and not to one made for Outer.
    model.component("Inner").inEventPort("reset").initialMode("a");
    model.component("Outer")
        .subcomponent("inner", "Inner")
        .initialMode("a").mode("b")
        .transition("a", "b", on("reset"))
        .transition("b", "a", on("reset"))
        .transition("a", "a", on("inner.reset"))
        .transition("a", "b")
        .transition("b", "a")
        .transition("b", "b")
        .reactivation("b", "a")
        .reactivation("a", "a");
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    std::vector<std::string> ports;
    for (const RealisedEventPort* port : main.eventPorts) {
        // The printed form does not show the nonblocking flag, so it is appended here. The ids in
        // brackets leave out 1 to 3, which go to the mode element of Outer and to the port and
        // mode element of Inner; tau ports are made after those.
        ports.push_back(printed(*port) + (port->nonblocking ? " nonblocking" : ""));
    }
    // The plain trigger "reset" gives one port however often it occurs; the
    // subcomponent's port is its own. Tau ports are nonblocking.
    EXPECT_THAT(ports, ElementsAre("(reset)[0]", "(tau)[4] nonblocking", "(tau)[5] nonblocking",
                                   "(tau)[6] nonblocking", "(@activation)[7]"));
    // The ids of the syntax ports tell which kind of implicit port each one is, independently of
    // the printed name.
    EXPECT_EQ(main.eventPorts[0]->eventPort->id, ZarnEventPort::RESETFEATURE_ID);
    EXPECT_EQ(main.eventPorts[1]->eventPort->id, ZarnEventPort::TAUFEATURE_ID);
    EXPECT_EQ(main.eventPorts[4]->eventPort->id, ZarnEventPort::ACTIVATEFEATURE_ID);
    // The trigger is the subcomponent's own port object, reached without a connection. That is
    // what marks a direct communication trigger, whereas a reset or tau port of the component
    // itself does not count.
    EXPECT_EQ(main.transitions[2]->trigger, partOf(*main.subcomponents[0], "reset"));
    EXPECT_TRUE(main.transitions[2]->hasDirectCommunicationTrigger());
    EXPECT_FALSE(main.transitions[0]->hasDirectCommunicationTrigger());
    EXPECT_FALSE(main.transitions[3]->hasDirectCommunicationTrigger());
    // Tau ports are made one for each transition without a trigger, but both reactivations share a
    // single activation port.
    for (const RealisedTransition* reactivation : main.reactivationTransitions) {
        EXPECT_EQ(reactivation->trigger, main.eventPorts[4]);
        EXPECT_FALSE(reactivation->hasDirectCommunicationTrigger());
    }
}

TEST(ZarnModelConstructorTest, ElementsAreListedUnderTheModesTheyExistIn) {
    ModelBuilder model;
    model.component("Part");
    model.component("Box")
        .inEventPort("p")
        .outDataPort(ZarnIntTag, "out")
        .data(ZarnIntTag, "everywhere")
        .data(ZarnIntTag, "onlyB", Expr(), {"b"})
        .subcomponent("always", "Part")
        .subcomponent("sometimes", "Part", {"a", "c"})
        .eventConnection("p", "always.q", {"c"})
        .flow(intVar("out"), intVar("everywhere"), {"b", "c"})
        .flow(intVar("everywhere"), 1)
        .initialMode("a").mode("b").mode("c");
    // Part gets its port q only now, after Box has used it in a connection. This works because
    // names are looked up when the model is realised, not when the builder is called.
    model.component("Part").inEventPort("q");
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    const RealisedMode* a = modeOf(main, "a");
    const RealisedMode* b = modeOf(main, "b");
    const RealisedMode* c = modeOf(main, "c");
    // The built-in element "mode" exists in each mode and takes its place among the declared
    // elements in name order.
    EXPECT_THAT(namesOf(main.dataSubcomponentsByMode.at(a)), ElementsAre("everywhere", "mode"));
    EXPECT_THAT(namesOf(main.dataSubcomponentsByMode.at(b)), ElementsAre("everywhere", "mode", "onlyB"));
    EXPECT_THAT(namesOf(main.subcomponentsByMode.at(a)), ElementsAre("always", "sometimes"));
    EXPECT_THAT(namesOf(main.subcomponentsByMode.at(b)), ElementsAre("always"));
    // The modes listed for the subcomponent are resolved to the mode objects of this instance, in
    // the order in which the model names them.
    EXPECT_EQ(main.subcomponents[1]->activeInModes, (std::vector<const RealisedMode*>{a, c}));
    EXPECT_THAT(main.connectionsByMode.at(a), IsEmpty());
    EXPECT_EQ(main.connectionsByMode.at(c).size(), 1u);
    // The flow without a mode list counts for each mode, so a has just that one, while b has both.
    EXPECT_EQ(main.flowsByMode.at(a).size(), 1u);
    EXPECT_EQ(main.flowsByMode.at(b).size(), 2u);
    // Within a mode the flows keep the order they have in the component: the one limited to b and
    // c was written first.
    EXPECT_EQ(main.flowsByMode.at(b)[0], main.flows[0]);
    for (const RealisedMode* mode : main.modes) {
        // Modes without transitions still have an entry with an empty list; otherwise at() would
        // throw.
        EXPECT_THAT(main.transitionsByMode.at(mode), IsEmpty());
        EXPECT_THAT(main.reactivationTransitionsByMode.at(mode), IsEmpty());
    }
}

TEST(ZarnModelConstructorTest, WithoutModesEverythingExistsInTheDummyMode) {
    ModelBuilder model;
    model.component("Part").outDataPort(ZarnIntTag, "v");
    model.component("Plain")
        .data(ZarnIntTag, "x")
        .subcomponent("part", "Part")
        .dataConnection("part.v", "x")
        .flow(intVar("x"), intVar("x") + 1);
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    ASSERT_EQ(main.modes.size(), 1u);
    const RealisedMode* dummy = main.modes[0];
    // The dummy mode takes id 0, whereas declared modes are numbered from 1, as the printed
    // transitions in other tests show.
    EXPECT_EQ(dummy->id, 0u);
    EXPECT_EQ(printed(*dummy), "dummy: initial mode");
    EXPECT_THAT(namesOf(main.dataSubcomponentsByMode.at(dummy)), ElementsAre("mode", "x"));
    EXPECT_THAT(namesOf(main.subcomponentsByMode.at(dummy)), ElementsAre("part"));
    // One is the written flow and the other comes from the data connection, which is realised as a
    // flow too.
    EXPECT_EQ(main.flowsByMode.at(dummy).size(), 2u);
}

TEST(ZarnModelConstructorTest, ClocksStopWhereTheyDoNotExistAndContinuousVariablesStandWithoutEquation) {
    ModelBuilder model;
    // Clock c exists only in filling and d in both modes. Level has an equation in filling only,
    // and temperature has none at all, so the test covers each way an equation can be missing.
    model.component("Tank")
        .clock("c", {"filling"})
        .clock("d")
        .data(ZarnContinuousTag, "level")
        .data(ZarnContinuousTag, "temperature", 20.0)
        .initialMode("empty")
        .mode("filling", LinearGuard(), {rate("level", 0.5)});
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    const auto equations = [&](const char* mode) {
        std::vector<std::string> texts;
        for (const RealisedTrajectoryEquation* equation : modeOf(main, mode)->trajectories) {
            texts.push_back(printed(*equation));
        }
        return texts;
    };
    // The clock c does not exist in this mode and is stopped by an added equation with rate 0. The
    // clock d runs on and needs none, since its derivative slot already holds 1. Both continuous
    // variables get rate 0 for lack of an equation.
    EXPECT_THAT(equations("empty"), ElementsAre("c{=0:clock}' = 0", "level{=0:continuous}' = 0",
                                                "temperature{=20:continuous}' = 0"));
    // Here c exists and gets no equation. The written rate 0.5 replaces the default for level,
    // while temperature still receives 0.
    EXPECT_THAT(equations("filling"), ElementsAre("level{=0:continuous}' = 0.5", "temperature{=20:continuous}' = 0"));
    // The equations write the derivative slots and advance the value slots.
    const RealisedTrajectoryEquation* stop = modeOf(main, "empty")->trajectories[0];
    const RealisedPart* c = partOf(main, "c");
    EXPECT_EQ(stop->variable()->index, main.valueRef(c));
    EXPECT_EQ(stop->target()->index, main.valueRefTrajectory(c));
    // Realising the model leaves the clock at rate 1. It stops only when the equation of the mode
    // is applied, which the next two lines show.
    EXPECT_EQ(realised.valuation->getValueDirect<ZarnClock>(main.valueRefTrajectory(c)), 1.0);
    stop->applyAssignment();
    EXPECT_EQ(realised.valuation->getValueDirect<ZarnClock>(main.valueRefTrajectory(c)), 0.0);
}

TEST(ZarnModelConstructorTest, DataIsResetWhereTheModelLeavesItUndefined) {
    ModelBuilder model;
    // What matters is which mode drives or contains what: speed has a flow in on, load in on and
    // idle; t exists in on, k in on and off. Going from on to idle therefore resets speed to 5 but
    // leaves load alone, as idle still drives it.
    model.component("Unit")
        .outDataPort(ZarnIntTag, "speed", 5)
        .outDataPort(ZarnIntTag, "load", 8)
        .inDataPort(ZarnIntTag, "in", 9)
        .data(ZarnRealTag, "t", 1.5, {"on"})
        .data(ZarnIntTag, "k", 2, {"on", "off"})
        .initialMode("off").mode("on").mode("idle")
        .flow(intVar("speed"), 10, {"on"})
        .flow(intVar("load"), 20, {"on", "idle"})
        .flow(intVar("in"), 30, {"on"})
        .transition("on", "off")
        .transition("on", "off", then(intVar("speed"), 1))
        .transition("on", "idle")
        .transition("off", "on", then(intVar("k"), 3))
        .transition("idle", "on");
    const Realised realised(model.root());
    // The transitions are copied into a vector because the helper takes one. In the expected texts
    // written effects come before added resets, and resets use the declared defaults. The tau ids
    // start at 6 because three ports and three data elements, mode included, take 0 to 5.
    EXPECT_THAT(printedAll({realised.main->transitions.begin(), realised.main->transitions.end()}),
                ElementsAre(
                    // Out ports that stop being driven; an in port is never reset.
                    "(on)-[(tau)[6] then load{=8:int} := 8; speed{=5:int} := 5]->1 (off)",
                    // An effect on the port replaces its reset.
                    "(on)-[(tau)[7] then speed{=5:int} := 1; load{=8:int} := 8]->1 (off)",
                    "(on)-[(tau)[8] then speed{=5:int} := 5]->3 (idle)",
                    // Data coming into existence, unless an effect sets it.
                    "(off)-[(tau)[9] then k{=2:int} := 3; t{=1.5:real} := 1.5]->2 (on)",
                    "(idle)-[(tau)[10] then k{=2:int} := 2; t{=1.5:real} := 1.5]->2 (on)"));
}

TEST(ZarnModelConstructorTest, ADataConnectionBecomesAFlowAheadOfTheModelsFlows) {
    ModelBuilder model;
    model.component("Source").outDataPort(ZarnIntTag, "v", 4);
    model.component("Sink").inDataPort(ZarnRealTag, "w");
    model.component("Line")
        .data(ZarnIntTag, "x")
        .subcomponent("from", "Source")
        .subcomponent("to", "Sink")
        .flow(intVar("x"), intVar("from.v"))
        .dataConnection("from.v", "to.w");
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    // Only event connections are kept as connections; a data connection is found among the flows
    // alone.
    EXPECT_THAT(main.connections, IsEmpty());
    // The connection was written after the flow but comes first in the list.
    ASSERT_EQ(main.flows.size(), 2u);
    const RealisedFlow& connection = *main.flows[0];
    EXPECT_EQ(printed(connection), "w{=0:real} := v{=4:int}");
    const RealisedPart* v = partOf(main, "from.v");
    const RealisedPart* w = partOf(main, "to.w");
    // Slots are asked for at the owner of the part, since v and w belong to subcomponents and not
    // to main. The source is the only slot the assignment reads.
    EXPECT_EQ(connection.refsInAssignment(), (ValueReferenceSet{{ZarnIntTag, v->owner->valueRef(v)}}));
    EXPECT_EQ(connection.target()->part, w);
    // Applying the assignment copies the int 4 into a real slot, so the value is converted on the
    // way to 4.0.
    connection.applyAssignment();
    EXPECT_EQ(realised.valuation->getValueDirect<ZarnReal>(w->owner->valueRef(w)), 4.0);
    EXPECT_EQ(printed(*main.flows[1]), "x{=0:int} := v{=4:int}");
}

TEST(ZarnModelConstructorTest, AReactivationTransitionKeepsOnlyItsEffects) {
    ModelBuilder model;
    // The reactivation names a port "p" that the component does not have. The model is still
    // accepted, because the written trigger is replaced by the activation port.
    model.component("Machine")
        .data(ZarnIntTag, "n")
        .initialMode("a").mode("b")
        .transition("a", "b")
        .reactivation("b", "a", on("p").when(guard(intVar("n") > 2)).then(intVar("n"), 0));
    const Realised realised(model.root());
    ASSERT_EQ(realised.main->reactivationTransitions.size(), 1u);
    const RealisedTransition& back = *realised.main->reactivationTransitions[0];
    EXPECT_EQ(back.guard, nullptr);
    // With n at 0 the written condition n > 2 would be false. That the guard holds, and over the
    // whole time range, shows it was dropped and not merely evaluated.
    EXPECT_TRUE(back.guardHolds());
    EXPECT_EQ(printed(back.guardHoldsWhile()), "[0.000000, INFTY]");
    EXPECT_EQ(printed(back), "(b)-[(@activation)[3] then n{=0:int} := 0]->1 (a)");
    // Ordinary transitions and reactivations share one numbering: the transition from a to b has
    // 0.
    EXPECT_EQ(back.id, 1u);
    EXPECT_EQ(realised.main->reactivationTransitionsByMode.at(modeOf(*realised.main, "b")).size(), 1u);
}

TEST(ZarnModelConstructorTest, EffectsOnClocksAndContinuousVariablesAreMarked) {
    ModelBuilder model;
    model.component("M")
        .clock("c")
        .data(ZarnContinuousTag, "x")
        .data(ZarnIntTag, "n")
        .initialMode("a")
        .transition("a", "a", then(intVar("n"), 1))
        .transition("a", "a", then(clockVar("c"), 0))
        .transition("a", "a", then(intVar("n"), 1).then(continuousVar("x"), 2.0));
    const Realised realised(model.root());
    const auto& transitions = realised.main->transitions;
    // An effect on an int alone does not set the mark, an effect on a clock does, and in a mixed
    // list a single continuous target is enough.
    EXPECT_FALSE(transitions[0]->assignsContinuous);
    EXPECT_TRUE(transitions[1]->assignsContinuous);
    EXPECT_TRUE(transitions[2]->assignsContinuous);
}

TEST(ZarnModelConstructorTest, ModelsThatCannotBeRealisedAreRefusedWithTheNameThatFails) {
    struct Case {
        const char* what;
        std::function<void(ModelBuilder&)> build;
        // Only a part of the full message, matched as a substring. Some rows spell it out with the
        // element's text and the component; the others stop at the kind of element.
        std::string message;
    };
    // Gives a model that can be realised as it stands, so each case adds exactly one fault. The
    // explicit return type keeps the reference; otherwise the builder would be returned by value
    // and the chained calls would go to a copy.
    const auto machine = [](ModelBuilder& model) -> ComponentBuilder& {
        model.component("Part").inEventPort("q").outDataPort(ZarnBoolTag, "flag").initialMode("s");
        return model.component("Machine")
            .inEventPort("p")
            .outDataPort(ZarnIntTag, "v")
            .data(ZarnIntTag, "n")
            .subcomponent("part", "Part")
            .initialMode("a")
            .mode("b");
    };
    const Case cases[] = {
        {"trigger", [&](ModelBuilder& m) { machine(m).transition("a", "b", on("ghost")); },
         "Unable to find port ghost in transition \"a-[ ghost ]->b; -- 2\" of main (Machine.impl)"},
        {"trigger of a subcomponent", [&](ModelBuilder& m) { machine(m).transition("a", "b", on("part.ghost")); },
         "Unable to find port part.ghost in transition"},
        {"trigger naming data", [&](ModelBuilder& m) { machine(m).transition("a", "b", on("n")); },
         "n is not an event port in transition"},
        {"source mode", [&](ModelBuilder& m) { machine(m).transition("z", "b", on("p")); },
         "Unable to find mode z in transition"},
        {"target mode", [&](ModelBuilder& m) { machine(m).transition("a", "z", on("p")); },
         "Unable to find mode z in transition"},
        {"reactivation mode", [&](ModelBuilder& m) { machine(m).reactivation("a", "z"); },
         "Unable to find mode z in transition"},
        {"in-modes of data", [&](ModelBuilder& m) { machine(m).data(ZarnIntTag, "x", Expr(), {"z"}); },
         "Unable to find mode z in data element \"x: data int default 0;\" of main (Machine.impl)"},
        {"in-modes of a subcomponent", [&](ModelBuilder& m) { machine(m).subcomponent("other", "Part", {"z"}); },
         "Unable to find mode z in subcomponent"},
        {"in-modes of a flow", [&](ModelBuilder& m) { machine(m).flow(intVar("v"), 1, {"z"}); },
         "Unable to find mode z in flow"},
        {"in-modes of a connection", [&](ModelBuilder& m) { machine(m).eventConnection("p", "part.q", {"z"}); },
         "Unable to find mode z in connection"},
        {"connection end", [&](ModelBuilder& m) { machine(m).eventConnection("p", "part.ghost"); },
         "Unable to find port part.ghost in connection \"event port p -> part.ghost;\" of main (Machine.impl)"},
        {"event connection to data", [&](ModelBuilder& m) { machine(m).eventConnection("p", "v"); },
         "v is not an event port in connection"},
        {"data connection to an event port", [&](ModelBuilder& m) { machine(m).dataConnection("v", "part.q"); },
         "part.q is an event port, which holds no value in connection"},
        {"data connection of unfit types", [&](ModelBuilder& m) { machine(m).dataConnection("v", "part.flag"); },
         "A port of type int cannot be connected to a port of type bool in connection"},
        {"flow target", [&](ModelBuilder& m) { machine(m).flow(intVar("ghost"), 1); },
         "Unable to find id linked to variable ghost in flow"},
        {"effect", [&](ModelBuilder& m) { machine(m).transition("a", "b", then(intVar("n"), intVar("ghost"))); },
         "Unable to find id linked to variable ghost in assignment"},
        {"guard", [&](ModelBuilder& m) { machine(m).transition("a", "b", when(guard(clockVar("ghost"), ">", 1))); },
         "Unable to find id linked to variable ghost in condition"},
        {"mode literal", [&](ModelBuilder& m) {
             // The name of the mode data is correct here and only the mode in the literal is
             // unknown: Part has the single mode s.
             machine(m).transition("a", "b", when(guard(modeVar("part.mode") == modeLit("part.state:z"))));
         },
         "Unable to find mode z of the mode literal part.state:z in condition"},
        {"invariant", [&](ModelBuilder& m) { machine(m).mode("c", guard(clockVar("ghost"), "<", 1)); },
         "Unable to find id linked to variable ghost in condition"},
        {"trajectory equation", [&](ModelBuilder& m) { machine(m).mode("c", LinearGuard(), {rate("ghost", 1.0)}); },
         "Unable to find id linked to variable ghost in trajectory equation"},
        {"data in an implementation without modes", [&](ModelBuilder& m) {
             // An implementation without modes has just its dummy mode, so any mode named in a
             // mode list is unknown.
             m.component("Flat").data(ZarnIntTag, "x", Expr(), {"a"});
         },
         "Unable to find mode a in data element"},
        {"implementation that contains itself", [&](ModelBuilder& m) {
             // The cycle is reported at the second Loop, inside main.loop, instead of being
             // followed without end. The outer component may contain Loop; the fault lies in Loop
             // containing itself.
             m.component("Top").subcomponent("loop", "Loop");
             m.component("Loop").subcomponent("again", "Loop");
         },
         "Loop.impl contains itself in subcomponent \"again : system Loop.impl; --2\" of main.loop (Loop.impl)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelBuilder model;
        // Building happens outside the checked call, so the exception has to come from realising
        // the model and not from the builder.
        c.build(model);
        const ZarnComponentImplementation* root = model.root();
        EXPECT_THAT(thrownMessage<model_exception>([&] { ZarnModelConstructor().realise(root); }),
                    HasSubstr(c.message));
    }
}

TEST(ComponentRealisationTest, TransitionsAreKeptInIdOrderWhateverTheOrderOfAttaching) {
    // Declared before the component, so it is destroyed after it; both realised ports point to
    // this one syntax port.
    const ZarnEventPort syntax(20, "p", PortIn, false);
    ZarnComponentRealisation component(0, "main", nullptr, {}, nullptr);
    auto* a = new RealisedMode(1, "a", INITIAL);
    auto* b = new RealisedMode(2, "b", NORMAL);
    // The modes are attached first, before any transition that starts in one of them, so that each
    // transition can be filed under its source mode.
    component.attachModes({a, b});
    auto* p = new RealisedEventPort(0, &component, &syntax);
    auto* q = new RealisedEventPort(1, &component, &syntax);
    component.attachEventPort(p);
    component.attachEventPort(q);
    // The ids arrive unsorted. Odd ones start in a and even ones in b, and only 3 is triggered by
    // q, so each of the lists checked below has different content.
    for (unsigned int id : {5u, 1u, 4u, 2u, 3u}) {
        const RealisedMode* source = id % 2 == 1 ? a : b;
        const RealisedEventPort* trigger = id == 3 ? q : p;
        component.attachTransition(new RealisedTransition(id, &component, nullptr, source, a, trigger, nullptr, {}));
    }
    std::vector<unsigned int> ids;
    for (const RealisedTransition* transition : component.transitions) {
        ids.push_back(transition->id);
    }
    // The overall list is sorted by id, and the lists by mode and by port must show the same
    // order: for a and p it is 1, 5 although 5 was attached first.
    EXPECT_THAT(ids, ElementsAre(1, 2, 3, 4, 5));
    const auto idsOf = [](const std::vector<const RealisedTransition*>& list) {
        std::vector<unsigned int> found;
        for (const RealisedTransition* transition : list) {
            found.push_back(transition->id);
        }
        return found;
    };
    EXPECT_THAT(idsOf(component.transitionsByMode.at(a)), ElementsAre(1, 3, 5));
    EXPECT_THAT(idsOf(component.transitionsByMode.at(b)), ElementsAre(2, 4));
    EXPECT_THAT(idsOf(component.activeTransitionsOfPort(a, p)), ElementsAre(1, 5));
    EXPECT_THAT(idsOf(component.activeTransitionsOfPort(a, q)), ElementsAre(3));
    // Has the same id, name and kind as a but is another object. The lookup goes by identity, so
    // an equal-looking mode of another instance is refused.
    const RealisedMode foreign(1, "a", INITIAL);
    EXPECT_THROW(component.activeTransitionsOfPort(&foreign, p), std::out_of_range);
}

TEST(ComponentRealisationTest, ReferencesResolveThroughSubcomponentsAndDataHidesPorts) {
    ModelBuilder model;
    // The name x occurs in Leaf as a port and in Middle as data, so a lookup that stops at the
    // wrong level would return a different part.
    model.component("Leaf").outDataPort(ZarnIntTag, "x").outEventPort("x2");
    model.component("Middle").data(ZarnIntTag, "x").subcomponent("b", "Leaf");
    model.component("Top")
        .outDataPort(ZarnIntTag, "same")
        .data(ZarnRealTag, "same")
        .subcomponent("a", "Middle");
    const Realised realised(model.root());
    const ZarnComponentRealisation& main = *realised.main;
    const ZarnComponentRealisation& a = *main.findSubcomponent("a");
    const ZarnComponentRealisation& b = *a.findSubcomponent("b");
    EXPECT_EQ(partOf(main, "a.b.x"), partOf(b, "x"));
    EXPECT_EQ(partOf(main, "a.x"), partOf(a, "x"));
    EXPECT_EQ(partOf(main, "a.b.x2"), b.eventPorts[0]);
    // A name is not searched for in deeper levels: b lies inside a, so from main it can be reached
    // only as "a.b".
    EXPECT_EQ(partOf(main, "b.x"), nullptr);
    // The name of a subcomponent alone is not a part, and the lookup gives null instead of
    // throwing.
    EXPECT_EQ(partOf(main, "a"), nullptr);
    EXPECT_EQ(main.findSubcomponent("b"), nullptr);
    // The port is an int and the data element a real, so the type shows which of the two was
    // found.
    EXPECT_EQ(partOf(main, "same")->type(), ZarnRealTag);
}

}  // namespace
