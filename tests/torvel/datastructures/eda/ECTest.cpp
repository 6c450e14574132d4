/*
 * Checks which automata an event reaches when it starts at a port, who starts it, and how the
 * graph of event connections is written. Each test builds a Network from a small component model
 * and asks its eventConnections for targets, triggers or source transitions, which the helpers
 * turn into short texts. Targets depend on the current modes and on which automata are active, so
 * a test that changes these directly has to call refresh before asking again. Graph tests read
 * EC_output.txt from a scratch working directory.
 */
#include "torvel/datastructures/eda/EC.h"
#include "torvel/datastructures/zarn/realisation/RealisedConnection.h"

#include "TestNetwork.h"
#include "ScratchWorkingDirectory.h"

#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testnetwork;
using namespace testmodel;
using testsupport::printed;
using testsupport::ScratchWorkingDirectory;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// "main.s2 q passive" for each entry.
std::vector<std::string> targetsOf(const Network& network, const std::string& owner, const std::string& port) {
    std::vector<std::string> entries;
    for (const auto& [eda, target, passive] :
         network.network->eventConnections->getTargets(portOf(network.eda(owner), port))) {
        entries.push_back(eda->identifier() + ' ' + target->name + (passive ? " passive" : ""));
    }
    return entries;
}

// The automaton in an entry is the one that starts the event, which need not own the port: a
// parent driving its valve's port open is listed as "main open".
std::vector<std::string> triggersOf(const Network& network) {
    std::vector<std::string> triggers;
    for (const auto& [eda, port] : network.network->eventConnections->getTriggers()) {
        triggers.push_back(eda->identifier() + ' ' + port->name);
    }
    return triggers;
}

std::vector<std::string> sourceTransitionsOf(const Network& network) {
    std::vector<std::string> sources;
    for (const auto& [eda, transition] : network.network->eventConnections->getSourceTransitions()) {
        sources.push_back(eda->identifier() + ' ' + transition->source->name + "->" + transition->target->name);
    }
    return sources;
}

// Needed after setMode or deactivate, which change the configuration directly instead of through a
// step of the network. The tests that use takeEventTransition see the new state without it.
void refresh(const Network& network) {
    network.network->computeDynamicAttributes(EDA::EverythingChanged);
}

TEST(ECTest, AnOutPortWithoutConnectionsReachesOnlyItsOwner) {
    ModelBuilder model;
    model.component("Lamp").outEventPort("blink").initialMode("a");
    const Network network(model);
    EXPECT_THAT(targetsOf(network, "main", "blink"), ElementsAre("main blink"));
}

TEST(ECTest, AConnectionReachesItsTargetWhileBothEndsAndTheDeclaringModeAreActive) {
    struct Case {
        const char* name;
        bool passive;
        const char* parentMode;
        const char* switchedOff;  // automaton switched off, if any
        std::vector<std::string> targets;
    };
    // The first entry is the port the event starts from. It stays listed in every case, even when
    // its own automaton is switched off; only the connection to s2 drops out when the mode, the
    // sender or the receiver does not allow it.
    const std::vector<Case> cases = {
        {"active", false, "on", "", {"main.s1 p", "main.s2 q"}},
        {"passive connection", true, "on", "", {"main.s1 p", "main.s2 q passive"}},
        {"parent in a mode without it", false, "quiet", "", {"main.s1 p"}},
        {"sender switched off", false, "on", "main.s1", {"main.s1 p"}},
        {"receiver switched off", false, "on", "main.s2", {"main.s1 p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder model;
        model.component("Src").outEventPort("p").initialMode("a");
        model.component("Dst").inEventPort("q").initialMode("a");
        model.component("System")
            .initialMode("on")
            .mode("quiet")
            .subcomponent("s1", "Src")
            .subcomponent("s2", "Dst")
            .eventConnection("s1.p", "s2.q", {"on"}, c.passive);
        const Network network(model);
        EDA& root = network.eda("main");
        root.setMode(modeOf(root, c.parentMode));
        if (std::string(c.switchedOff) != "") {
            network.eda(c.switchedOff).deactivate();
        }
        refresh(network);
        EXPECT_THAT(targetsOf(network, "main.s1", "p"), ElementsAreArray(c.targets));
    }
}

TEST(ECTest, EverythingBehindAPassiveConnectionIsPassive) {
    ModelBuilder model;
    model.component("Src").outEventPort("p").initialMode("a");
    model.component("Inner").inEventPort("r").initialMode("a");
    model.component("Dst").inEventPort("q").initialMode("a").subcomponent("inner", "Inner").eventConnection(
        "q", "inner.r");
    model.component("System")
        .initialMode("on")
        .subcomponent("s1", "Src")
        .subcomponent("s2", "Dst")
        .eventConnection("s1.p", "s2.q", {}, true);
    const Network network(model);
    // The connection from q to inner.r is not passive itself. r is marked because the event could
    // only get there over the passive connection before it.
    EXPECT_THAT(targetsOf(network, "main.s1", "p"),
                ElementsAre("main.s1 p", "main.s2 q passive", "main.s2.inner r passive"));
}

TEST(ECTest, AComponentDrivingAnInPortOfItsSubcomponentStartsTheEvent) {
    ModelBuilder model;
    model.component("Valve").inEventPort("open").initialMode("closed").mode("opened").transition(
        "closed", "opened", on("open"));
    model.component("System").initialMode("a").mode("b").subcomponent("valve", "Valve").transition(
        "a", "b", on("valve.open"));
    const Network network(model);
    // The port belongs to the valve, but the system's transition a->b drives it, so the event
    // starts at main and the valve comes second. For the same reason main is the trigger and a->b
    // the source transition, while the valve's closed->opened only reacts.
    EXPECT_THAT(targetsOf(network, "main.valve", "open"), ElementsAre("main open", "main.valve open"));
    EXPECT_THAT(triggersOf(network), ElementsAre("main open"));
    EXPECT_THAT(sourceTransitionsOf(network), ElementsAre("main a->b"));
    EXPECT_THAT(network.eda("main").activeSubcomponentTriggers(),
                ElementsAre(portOf(network.eda("main.valve"), "open")));

    network.eda("main.valve").deactivate();
    refresh(network);
    // With the valve inactive just the starting parent is left, although the question was asked
    // for the valve's own port.
    EXPECT_THAT(targetsOf(network, "main.valve", "open"), ElementsAre("main open"));
}

TEST(ECTest, AComponentListeningToAnOutPortOfItsSubcomponentIsReachedOverOneDirectEdge) {
    ModelBuilder model;
    model.component("Sensor").outEventPort("alarm").initialMode("ok").mode("bad").transition(
        "ok", "bad", on("alarm"));
    model.component("System")
        .initialMode("a")
        .mode("b")
        .mode("c")
        .subcomponent("sensor", "Sensor")
        .transition("a", "b", on("sensor.alarm"))
        .transition("b", "c", on("sensor.alarm"));
    const Network network(model);
    EXPECT_THAT(targetsOf(network, "main.sensor", "alarm"), ElementsAre("main.sensor alarm", "main alarm"));
    EXPECT_THAT(triggersOf(network), ElementsAre("main.sensor alarm"));
    // Both system transitions only listen to the alarm, so neither of them counts as a source.
    EXPECT_THAT(sourceTransitionsOf(network), ElementsAre("main.sensor ok->bad"));
    const EC& connections = *network.network->eventConnections;
    const EC::ConnPath& sensorNode = connections.paths.at(connections.portPaths.at(portOf(network.eda("main.sensor"), "alarm")));
    // Two transitions of the system listen to the same port, yet they share one edge. The
    // assertion stops the test on a wrong size, because front on an empty container is undefined.
    // The edge stands for no declared connection, hence the null pointer.
    ASSERT_EQ(sensorNode.edges.size(), 1u);
    EXPECT_EQ(sensorNode.edges.front().connection, nullptr);
}

TEST(ECTest, InPortsThatNoParentDrivesStartNoEvents) {
    ModelBuilder model;
    model.component("Valve").inEventPort("open").initialMode("closed").mode("opened").transition(
        "closed", "opened", on("open"));
    model.component("System").initialMode("a").subcomponent("valve", "Valve");
    const Network network(model);
    EXPECT_THAT(triggersOf(network), IsEmpty());
    EXPECT_THAT(sourceTransitionsOf(network), IsEmpty());
    // Unlike an unconnected out port, which reaches its own owner, an in port that nobody drives
    // has no targets at all.
    EXPECT_THAT(targetsOf(network, "main.valve", "open"), IsEmpty());
}

// a.o reaches b.i directly (passive) and through c.i (not passive).
TEST(ECTest, ANodeReachedOnSeveralWaysIsListedOnceAndPassiveOnlyIfEveryWayIs) {
    for (const bool directPassive : {true, false}) {
        SCOPED_TRACE(directPassive);
        ModelBuilder model;
        model.component("Src").outEventPort("o").initialMode("a");
        model.component("Dst").inEventPort("i").initialMode("a");
        model.component("System")
            .initialMode("on")
            .subcomponent("a", "Src")
            .subcomponent("b", "Dst")
            .subcomponent("c", "Dst")
            .eventConnection("a.o", "b.i", {}, directPassive)
            .eventConnection("a.o", "c.i")
            .eventConnection("c.i", "b.i");
        const Network network(model);
        // When the direct connection is passive, b is still reached actively over c, so it carries
        // no mark. It is listed ahead of c and only once, although two ways lead to it.
        EXPECT_THAT(targetsOf(network, "main.a", "o"), ElementsAre("main.a o", "main.b i", "main.c i"));
    }
}

TEST(ECTest, AWalkEndsOnACycleOfConnections) {
    ModelBuilder model;
    model.component("Src").outEventPort("o").initialMode("a");
    model.component("Dst").inEventPort("i").initialMode("a");
    model.component("System")
        .initialMode("on")
        .subcomponent("a", "Src")
        .subcomponent("b", "Dst")
        .eventConnection("a.o", "b.i")
        .eventConnection("b.i", "a.o");
    const Network network(model);
    EXPECT_THAT(targetsOf(network, "main.a", "o"), ElementsAre("main.a o", "main.b i"));
    // Asking again must give the same answer: nothing the first walk noted about visited nodes may
    // hide them from the second.
    EXPECT_THAT(targetsOf(network, "main.a", "o"), ElementsAre("main.a o", "main.b i"));
}

TEST(ECTest, TheGraphIsWrittenForGraphvizWithDirectAndConnectionEdges) {
    ModelBuilder model;
    model.component("Sensor").outEventPort("alarm").initialMode("ok");
    model.component("Valve").inEventPort("open").initialMode("closed");
    model.component("System")
        .initialMode("a")
        .mode("b")
        .subcomponent("sensor", "Sensor")
        .subcomponent("valve", "Valve", {"a"})
        .eventConnection("sensor.alarm", "valve.open", {}, true)
        .transition("a", "b", on("sensor.alarm"));
    const Network network(model);
    const RealisedConnection& connection = *network.eda("main").realisation->connections.front();
    const ScratchWorkingDirectory directory;
    // Node 1 is the sensor's alarm, 2 the valve's open and 3 the alarm as the system listens to
    // it. The plain edge 1->3 is the direct one, the dotted edge 1->2 the passive connection. Only
    // the valve's node and the edge to it depend on the mode, so their colour is the parameter.
    const auto expected = [&connection](const char* valveColour) {
        return std::string("digraph EC {\n") +
               " 1[label=\"alarm\" color=\"green\"]\n"
               " 2[label=\"open\" color=\"" + valveColour + "\"]\n"
               " 3[label=\"alarm\" color=\"green\"]\n"
               "1->3[ color=green]\n"
               "1->2[ style=dotted label=\"" + printed(connection) + "\" color=" + valveColour + "]\n"
               "}\n";
    };
    network.network->eventConnections->saveTopology();
    EXPECT_EQ(directory.read("EC_output.txt"), expected("green"));

    EDA& root = network.eda("main");
    // The valve belongs to mode a only, so the step to b switches it off. Its connection names no
    // modes but turns red with it, because one of its ends is inactive.
    network.network->takeEventTransition({{&root, transitionOf(root, "a", "b")}});
    network.network->dumpTopologies();
    // The exact match also shows that the second dump replaces the earlier text and does not
    // append to it.
    EXPECT_EQ(directory.read("EC_output.txt"), expected("red"));
    EXPECT_TRUE(directory.exists("DD_output.txt"));
}

}  // namespace
