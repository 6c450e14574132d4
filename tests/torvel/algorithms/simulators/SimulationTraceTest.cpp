/*
 * Checks the steps a simulation records and the trace that collects them. A step is a delay, a
 * selection of transitions, or both; it can be printed, asked for its time and applied to a
 * network. The trace sums the times and prints its steps in order. The tests share a small lamp
 * model whose clock and current mode show what applying a step did.
 */
#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/algorithms/simulators/SimulationTrace.h"

#include "TestNetwork.h"

#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace testnetwork;
using namespace testmodel;
using testsupport::printed;

// A lamp with a clock, switched on by its port "blink" and off without a
// trigger; inside a system that switches it off and on again.
struct Lamp {
    Lamp() {
        model.component("Lamp")
            .clock("c")
            .outEventPort("blink", true)
            .initialMode("off")
            .mode("on")
            .mode("dim")
            .transition("off", "on", on("blink"))
            .transition("on", "off")
            .reactivation("on", "dim")
            .reactivation("on", "off");
        model.component("System").initialMode("lit").mode("dark").subcomponent("lamp", "Lamp", {"lit"});
        // The network is built from the model, so this must come after both components are
        // described. The pointers taken below refer into the network and are valid only as long as
        // it lives.
        network = std::make_unique<Network>(model);
        lamp = &network->eda("main.lamp");
        // A selection pairs a component instance with the transition it takes; here each has a
        // single pair.
        switchOn = {{lamp, transitionOf(*lamp, "off", "on")}};
        switchOff = {{lamp, transitionOf(*lamp, "on", "off")}};
    }

    // Reads the value anew at each call, so it follows the steps applied in between.
    double clock() const { return valueOf<ZarnClock>(*lamp, "c"); }

    ModelBuilder model;
    std::unique_ptr<Network> network;
    EDA* lamp;
    DiscreteSimulationStep::Selection switchOn;
    DiscreteSimulationStep::Selection switchOff;
};

TEST(SimulationTraceTest, AnEmptyTracePrintsNothingAndTakesNoTime) {
    const SimulationTrace trace;
    EXPECT_EQ(printed(trace), "");
    EXPECT_EQ(trace.totalTime, 0.0);
}

TEST(SimulationTraceTest, TheTraceAddsUpTheDelaysAndPrintsOneStepALine) {
    Lamp lamp;
    SimulationTrace trace;
    // The trace takes over the step passed as a raw pointer, so the test deletes nothing.
    trace.addStep(new TimeSimulationStep(2.5));
    trace.addStep(new DiscreteSimulationStep(lamp.switchOn));
    trace.addStep(new CombinedSimulationStep(lamp.switchOff, 1.0));
    // 2.5 + 0 + 1.0: a step of transitions alone takes no time. These values are exact in binary,
    // so plain equality works.
    EXPECT_EQ(trace.totalTime, 3.5);
    // A step with both parts prints delay and transition on one line, and no line break follows
    // the last step. Switching off has no trigger port and therefore prints as tau.
    EXPECT_EQ(printed(trace), "Delay: 2.5\nblink(" + printed(*lamp.switchOn.front().second) + ")\nDelay: 1 tau(" +
                                  printed(*lamp.switchOff.front().second) + ")");

    trace.clear();
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_EQ(trace.totalTime, 0.0);
    // Clearing a trace that is already empty must be harmless too.
    trace.clear();
    EXPECT_EQ(printed(trace), "");
}

TEST(SimulationTraceTest, ATraceSetAsideKeepsItsStepsAndTime) {
    Lamp lamp;
    SimulationTrace trace;
    trace.addStep(new CombinedSimulationStep(lamp.switchOn, 0.5));
    SimulationTrace aside = std::move(trace);
    // A moved-from trace may still hold its old total, so it gets a fresh value before it is used
    // again; otherwise the next delay could be added to 0.5.
    trace = SimulationTrace();
    trace.addStep(new TimeSimulationStep(4.0));
    EXPECT_EQ(aside.totalTime, 0.5);
    EXPECT_EQ(aside.steps.size(), 1u);
    // Moving back replaces the step of 4.0 rather than appending to it, so the total is 0.5 and
    // not 4.5.
    trace = std::move(aside);
    EXPECT_EQ(trace.totalTime, 0.5);
    EXPECT_EQ(printed(trace), "Delay: 0.5 blink(" + printed(*lamp.switchOn.front().second) + ")");
}

TEST(SimulationTraceTest, StepsReplayTimeThenTransitionsOnTheNetwork) {
    Lamp lamp;
    // All steps below act on this one network, so each starts where the previous one ended, and
    // their order matters: the lamp must be on before it can be switched off.
    EDANetwork& network = *lamp.network->network;

    TimeSimulationStep(0.0).apply(&network);
    EXPECT_EQ(lamp.clock(), 0.0);
    TimeSimulationStep(1.5).apply(&network);
    EXPECT_EQ(lamp.clock(), 1.5);

    // With a delay of zero the transition is still taken while the clock stays at 1.5, which also
    // shows that switching on does not reset it.
    const CombinedSimulationStep instant(lamp.switchOn, 0.0);
    instant.apply(&network);
    EXPECT_EQ(lamp.lamp->currentMode->name, "on");
    EXPECT_EQ(lamp.clock(), 1.5);
    EXPECT_EQ(instant.time(), 0.0);

    const CombinedSimulationStep later(lamp.switchOff, 2.0);
    later.apply(&network);
    EXPECT_EQ(lamp.lamp->currentMode->name, "off");
    // 1.5 from before plus the delay of 2.0.
    EXPECT_EQ(lamp.clock(), 3.5);
    EXPECT_EQ(later.time(), 2.0);

    const DiscreteSimulationStep again(lamp.switchOn);
    again.apply(&network);
    EXPECT_EQ(lamp.lamp->currentMode->name, "on");
    EXPECT_EQ(again.time(), 0.0);
}

TEST(SimulationTraceTest, StepsAreNamedByThePortOfTheirFirstTransition) {
    Lamp lamp;
    EXPECT_EQ(DiscreteSimulationStep(lamp.switchOn).label, "blink");
    EXPECT_EQ(DiscreteSimulationStep(lamp.switchOff).label, "tau");
    // A reactivation is no ordinary transition with a port, so it has a label of its own,
    // different from tau.
    const DiscreteSimulationStep::Selection reactivation = {{lamp.lamp, reactivationOf(*lamp.lamp, "on", "dim")}};
    EXPECT_EQ(DiscreteSimulationStep(reactivation).label, "@activation");
    // Without a first transition there is nothing to take the label from, so an empty selection is
    // refused, even when the step has a delay.
    EXPECT_THROW(DiscreteSimulationStep(DiscreteSimulationStep::Selection()), std::invalid_argument);
    EXPECT_THROW(CombinedSimulationStep(DiscreteSimulationStep::Selection(), 1.0), std::invalid_argument);
}

}  // namespace
