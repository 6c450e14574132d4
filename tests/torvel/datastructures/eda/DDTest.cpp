/*
 * Checks how a network orders, switches and applies its data flows, and how it writes their graph.
 * Each test describes components through a ModelBuilder and builds a Network from them;
 * construction already sorts the flows, refuses levels beyond the limit and computes the first
 * values. The tests then read edaFlows, which holds the flows in evaluation order, the active flag
 * of its entries, and the resulting data values. Graph tests write DD_output.txt into a scratch
 * working directory and compare the text exactly.
 */
#include "torvel/datastructures/eda/DD.h"
#include "torvel/datastructures/zarn/realisation/RealisedFlow.h"

#include "TestNetwork.h"
#include "ScratchWorkingDirectory.h"

#include "LogCapture.h"
#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testnetwork;
using namespace testmodel;
using testsupport::LogCapture;
using testsupport::printed;
using testsupport::ScratchWorkingDirectory;
using testsupport::thrownMessage;
using ::testing::ElementsAre;

// Binary mode keeps the line ends as stored, because the text is compared character by character.
// A file that cannot be opened yields empty text, not an error.
std::string goldenText(const std::string& file) {
    std::ifstream in(std::string(TORVEL_EDA_GOLDEN_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Position i here and in activeFlags belongs to the same flow, so both lists can be read side by
// side. Printed data show their current value, so the texts change as the network runs.
std::vector<std::string> flowOrder(const EDANetwork& network) {
    std::vector<std::string> order;
    for (const DD::EDAFlow* node : network.dataDependencies->edaFlows) {
        order.push_back(printed(*node->flow));
    }
    return order;
}

std::vector<bool> activeFlags(const EDANetwork& network) {
    std::vector<bool> flags;
    for (const DD::EDAFlow* node : network.dataDependencies->edaFlows) {
        flags.push_back(node->active);
    }
    return flags;
}

// f: x := 1, g: y := x, h: z := y + x, declared in the given order.
void threeFlows(ModelBuilder& model, const std::vector<char>& order) {
    ComponentBuilder& calc =
        model.component("Calc").data(ZarnIntTag, "x").data(ZarnIntTag, "y").data(ZarnIntTag, "z").initialMode("a");
    for (const char flow : order) {
        switch (flow) {
            case 'f': calc.flow(intVar("x"), 1); break;
            case 'g': calc.flow(intVar("y"), intVar("x")); break;
            case 'h': calc.flow(intVar("z"), intVar("y") + intVar("x")); break;
        }
    }
}

TEST(DDTest, FlowsAreLevelledByTheirLongestChainOfReadersAndAppliedWritersFirst) {
    ModelBuilder model;
    // Nobody reads z, so h gets level 0, and g, which h reads from, gets 1. x is read by both h
    // and g; the longer way over g counts, so f gets 2 and not 1. Evaluation runs from the highest
    // level down.
    threeFlows(model, {'h', 'g', 'f'});
    // The capture must exist before the network does, because the levels and the evaluation order
    // are logged during construction.
    LogCapture log("root.eda.network.dd", log4cplus::DEBUG_LOG_LEVEL);
    const Network network(model);
    // Levels are listed in the order the flows were made: h, g, f.
    EXPECT_THAT(log.messages(), ElementsAre("DD: Flow level map:", "    z{=0:int} := y{=0:int} + x{=0:int} :: 0",
                                            "    y{=0:int} := x{=0:int} :: 1", "    x{=0:int} := 1 :: 2",
                                            "DD: Flow evaluation order:", "    x{=0:int} := 1",
                                            "    y{=0:int} := x{=0:int}", "    z{=0:int} := y{=0:int} + x{=0:int}"));
    // One pass in that order brings the values through the whole chain.
    const EDA& calc = network.eda("main");
    // All three start at 0. Applied in the declared order h, g, f, a single pass would leave y and
    // z at 0 and only x at 1.
    EXPECT_EQ(valueOf<ZarnInt>(calc, "x"), 1);
    EXPECT_EQ(valueOf<ZarnInt>(calc, "y"), 1);
    EXPECT_EQ(valueOf<ZarnInt>(calc, "z"), 2);
}

TEST(DDTest, TheGraphIsWrittenForGraphvizWithEdgesFromWriterToReader) {
    ModelBuilder model;
    threeFlows(model, {'f', 'g', 'h'});
    const Network network(model);
    const ScratchWorkingDirectory directory;
    network.network->dataDependencies->saveTopology();
    EXPECT_EQ(directory.read("DD_output.txt"), goldenText("three_flows.dot"));
}

TEST(DDTest, NoFlowsWriteAnEmptyGraph) {
    ModelBuilder model;
    model.component("Empty").initialMode("a");
    const Network network(model);
    const ScratchWorkingDirectory directory;
    network.network->dataDependencies->saveTopology();
    EXPECT_EQ(directory.read("DD_output.txt"), "digraph EC {\n}\n");
    network.network->dataDependencies->propagateValuesAlongDependencies();
}

// A chain of flows v1 := v0, v2 := v1, ...
void chain(ModelBuilder& model, int flows) {
    ComponentBuilder& component = model.component("Chain").data(ZarnIntTag, "v0", 7).initialMode("a");
    for (int i = 1; i <= flows; ++i) {
        component.data(ZarnIntTag, "v" + std::to_string(i));
        component.flow(intVar("v" + std::to_string(i)), intVar("v" + std::to_string(i - 1)));
    }
}

TEST(DDTest, ChainsOfUpTo128FlowsAreOrderedLongerOnesRefused) {
    {
        ModelBuilder model;
        // The last flow is read by nobody and has level 0, so 128 flows take levels 0 to 127. One
        // more flow needs level 128, and construction throws.
        chain(model, DD::MAX_LEVELS);
        const Network network(model);
        EXPECT_EQ(valueOf<ZarnInt>(network.eda("main"), "v128"), 7);
    }
    ModelBuilder model;
    chain(model, DD::MAX_LEVELS + 1);
    EXPECT_EQ(thrownMessage<model_exception>([&] { Network network(model); }),
              "Dataflow topology level > 128, possible cycle");
}

TEST(DDTest, OnlyCyclesThatAFlowNobodyReadsReachesAreRefused) {
    struct Case {
        const char* name;
        bool refused;
        void (*build)(ComponentBuilder&);
    };
    // Levels are counted from flows that nobody reads, back towards the writers. In the first two
    // cases every flow is read within the loop, so there is no starting point and the loop is
    // accepted. In the last two, the flow to y or z is read by nobody and leads into the loop,
    // where the level grows past the limit.
    const Case cases[] = {
        {"x := x + 1 alone", false, [](ComponentBuilder& c) { c.flow(intVar("x"), intVar("x") + 1); }},
        {"x := y, y := x", false,
         [](ComponentBuilder& c) { c.flow(intVar("x"), intVar("y")).flow(intVar("y"), intVar("x")); }},
        {"x := x + 1, y := x", true,
         [](ComponentBuilder& c) { c.flow(intVar("x"), intVar("x") + 1).flow(intVar("y"), intVar("x")); }},
        {"x := y, y := x, z := x", true, [](ComponentBuilder& c) {
             c.flow(intVar("x"), intVar("y")).flow(intVar("y"), intVar("x")).flow(intVar("z"), intVar("x"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder model;
        ComponentBuilder& component =
            model.component("Loop").data(ZarnIntTag, "x").data(ZarnIntTag, "y").data(ZarnIntTag, "z").initialMode("a");
        c.build(component);
        if (c.refused) {
            EXPECT_THROW(Network network(model), model_exception);
        } else {
            EXPECT_NO_THROW(Network network(model));
        }
    }
}

TEST(DDTest, FlowsOfEqualLevelApplyInTheOrderTheyWereDeclared) {
    for (const bool oneFirst : {true, false}) {
        SCOPED_TRACE(oneFirst);
        ModelBuilder model;
        ComponentBuilder& component = model.component("Twice").data(ZarnIntTag, "x").initialMode("a");
        // Nobody reads x, so both flows have level 0 and only the declared order decides. The
        // later one overwrites the earlier: 1 then 2 leaves 2.
        component.flow(intVar("x"), oneFirst ? 1 : 2).flow(intVar("x"), oneFirst ? 2 : 1);
        const Network network(model);
        EXPECT_EQ(valueOf<ZarnInt>(network.eda("main"), "x"), oneFirst ? 2 : 1);
    }
}

TEST(DDTest, FlowsHoldInTheirModesWhileTheirAutomatonIsActive) {
    ModelBuilder model;
    model.component("Pump")
        .data(ZarnIntTag, "speed")
        .initialMode("off")
        .mode("on")
        .flow(intVar("speed"), 5, {"on"})
        .transition("off", "on", on("start"))
        .inEventPort("start");
    model.component("System")
        .data(ZarnIntTag, "seen")
        .initialMode("idle")
        .mode("run")
        .subcomponent("pump", "Pump", {"run"})
        .flow(intVar("seen"), intVar("pump.speed") + 1)
        .transition("idle", "run")
        .transition("run", "idle", on("stop"))
        .inEventPort("stop");
    const Network network(model);
    EDANetwork& net = *network.network;
    EDA& system = network.eda("main");
    EDA& pump = network.eda("main.pump");
    EXPECT_THAT(flowOrder(net), ElementsAre("speed{=0:int} := 5 in modes (on: mode)",
                                            "seen{=1:int} := speed{=0:int} + 1"));
    // The pump's flow is off for two reasons: the pump is in mode off, and its automaton is
    // inactive while the system is idle. The system's flow names no modes and holds in idle and
    // run alike.
    EXPECT_THAT(activeFlags(net), ElementsAre(false, true));

    // The first step switches the pump's automaton on, the second brings it into mode on; its flow
    // needs both. speed then becomes 5, and seen 5 + 1 = 6.
    net.takeEventTransition({{&system, transitionOf(system, "idle", "run")}});
    net.takeEventTransition({{&pump, transitionOf(pump, "off", "on")}});
    EXPECT_THAT(activeFlags(net), ElementsAre(true, true));
    EXPECT_EQ(valueOf<ZarnInt>(system, "seen"), 6);

    // Switched off with its parent, the pump's flow stops with it.
    net.takeEventTransition({{&system, transitionOf(system, "run", "idle")}});
    EXPECT_THAT(activeFlags(net), ElementsAre(false, true));
    // Clearing speed by hand makes a flow that still applied visible: the next pass would write 5
    // again.
    setValueOf<ZarnInt>(pump, "speed", 0);
    net.propagateValuesAlongDependencies();
    EXPECT_EQ(valueOf<ZarnInt>(pump, "speed"), 0);

    const ScratchWorkingDirectory directory;
    net.dataDependencies->saveTopology();
    // Nodes are numbered from 1 in evaluation order, red for an inactive flow and green for an
    // active one. seen is back at 1 because the last pass computed 0 + 1.
    EXPECT_EQ(directory.read("DD_output.txt"),
              "digraph EC {\n"
              " 1[label=\"speed{=0:int} := 5 in modes (on: mode)\" color=red];\n"
              " 2[label=\"seen{=1:int} := speed{=0:int} + 1\" color=green];\n"
              "1->2\n"
              "}\n");
}

// A flow of a switched-on subcomponent applies at once, also when the
// step that switched it on changed no flow list.
TEST(DDTest, SwitchingAnAutomatonOnOrRestoringAConfigurationRecomputesTheActiveFlows) {
    ModelBuilder model;
    model.component("Sensor").outDataPort(ZarnIntTag, "level").initialMode("on").flow(intVar("level"), 3);
    model.component("System")
        .initialMode("off")
        .mode("on")
        .subcomponent("sensor", "Sensor", {"on"})
        .transition("off", "on", on("go"))
        .transition("off", "off", on("again"))
        .inEventPort("go")
        .inEventPort("again");
    const Network network(model);
    EDANetwork& net = *network.network;
    EDA& system = network.eda("main");
    const EDA& sensor = network.eda("main.sensor");
    // The sensor starts in its own mode on, yet its flow is inactive because the system's mode off
    // does not include the sensor.
    EXPECT_THAT(activeFlags(net), ElementsAre(false));

    net.takeEventTransition({{&system, transitionOf(system, "off", "on")}});
    EXPECT_THAT(activeFlags(net), ElementsAre(true));
    EXPECT_EQ(valueOf<ZarnInt>(sensor, "level"), 3);

    net.reset();
    EXPECT_THAT(activeFlags(net), ElementsAre(false));
    EXPECT_EQ(valueOf<ZarnInt>(sensor, "level"), 0);
    // A step that changes nothing of the topology still propagates.
    net.takeEventTransition({{&system, transitionOf(system, "off", "off")}});
    // The sensor is still inactive in mode off, so this pass must not write 3.
    EXPECT_EQ(valueOf<ZarnInt>(sensor, "level"), 0);
}

}  // namespace
