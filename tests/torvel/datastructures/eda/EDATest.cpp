/*
 * Exercises single automata: how they are constructed, switched on and off, moved between modes,
 * advanced in time, reset, restored and printed. The tests build a model, let Network construct
 * the automata and then call the methods of an EDA found by its path, instead of stepping the
 * whole network. An automaton keeps its mode and its two flags in members, while values, rates and
 * a copy of the mode sit in a valuation that can be changed separately. Methods that change mode
 * or activity return TopologyEffect flags, which tell the caller whether activity, flows or
 * connections are affected.
 */
#include "TestNetwork.h"

#include "LogCapture.h"
#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testnetwork;
using namespace testmodel;
using testsupport::printed;
using testsupport::thrownMessage;
using ::testing::ElementsAre;

// "off" is an ordinary mode and "broken" an error mode, so Pump has nothing to start in. The
// message uses the subcomponent's name "pump", not the component type "Pump".
TEST(EDATest, AComponentWithoutInitialModeIsRefusedWithItsOwnName) {
    ModelBuilder model;
    model.component("Pump").mode("off").mode("broken", torvel::ERROR);
    model.component("System").initialMode("idle").subcomponent("pump", "Pump");
    EXPECT_EQ(thrownMessage<eda_model_exception>([&] { Network network(model); }),
              "Error during EDA construction: The model for pump does not contain an initial/activation mode");
    // The specific exception can also be caught as the more general model_exception.
    EXPECT_THROW(Network network(model), model_exception);
}

TEST(EDATest, TheFirstInitialOrActivationModeInModeOrderIsTheInitialMode) {
    ModelBuilder model;
    // Modes are held in name order: a, b, c.
    model.component("Machine").mode("c", INITIAL).mode("b", ACTIVATION).mode("a", NORMAL);
    const Network network(model);
    const EDA& machine = network.eda("main");
    EXPECT_EQ(machine.initialMode->name, "b");
    EXPECT_EQ(machine.currentMode->name, "b");
    // The mode is also stored as a value of the element "mode", and this copy must agree with
    // currentMode after construction.
    EXPECT_EQ(valueOf<ZarnModeVal>(machine, "mode"), modeOf(machine, "b"));
}

// A subcomponent that was switched off in mode "work" with n = 9 is
// switched on again.
TEST(EDATest, ActivationTakesOneReactivationWaitsForSeveralOrResetsAnActivationMode) {
    struct Case {
        const char* name;
        std::vector<const char*> reactivationTargets;
        ZarnModeType idleType;
        const char* mode;
        bool pending;
        long n;
    };
    // The value of n shows which path was taken: 7 comes from the effect of a reactivation, 9 is
    // the value left from before, and 5 is the default written by a reset. A single reactivation
    // goes before the reset of an activation mode, so the last case ends in "done" with 7, not in
    // "idle" with 5.
    const Case cases[] = {
        {"one reactivation", {"done"}, INITIAL, "done", false, 7},
        {"two reactivations", {"done", "spare"}, INITIAL, "work", true, 9},
        {"none", {}, INITIAL, "work", false, 9},
        {"none, activation mode", {}, ACTIVATION, "idle", false, 5},
        {"one, activation mode", {"done"}, ACTIVATION, "done", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder model;
        ComponentBuilder& worker = model.component("Worker")
                                       .data(ZarnIntTag, "n", 5)
                                       .mode("idle", c.idleType)
                                       .mode("work")
                                       .mode("done")
                                       .mode("spare")
                                       .transition("idle", "work");
        for (const char* target : c.reactivationTargets) {
            worker.reactivation("work", target, then(intVar("n"), 7));
        }
        // The root starts in "off", so the worker is inactive from the beginning and can be
        // prepared before it is switched on.
        model.component("System").initialMode("off").mode("on").subcomponent("w", "Worker", {"on"});
        const Network network(model);
        EDA& w = network.eda("main.w");
        ASSERT_FALSE(w.active);
        w.setMode(modeOf(w, "work"));
        setValueOf<ZarnInt>(w, "n", 9);

        const EDA::TopologyEffect effect = w.activate();
        // Tests one bit only, since taking a reactivation may add further flags to the result.
        EXPECT_NE(effect & EDA::ActivityChanged, 0u);
        EXPECT_TRUE(w.active);
        EXPECT_EQ(w.currentMode->name, c.mode);
        EXPECT_EQ(w.reactivationPending, c.pending);
        EXPECT_EQ(valueOf<ZarnInt>(w, "n"), c.n);
    }
}

TEST(EDATest, ActivityChangesReportTheirEffectAndReachOnlyWhatChanges) {
    ModelBuilder model;
    model.component("Leaf").initialMode("idle");
    model.component("Middle").initialMode("idle").subcomponent("leaf", "Leaf");
    model.component("System").initialMode("off").mode("on").subcomponent("mid", "Middle", {"on"});
    const Network network(model);
    EDA& root = network.eda("main");
    EDA& mid = network.eda("main.mid");
    EDA& leaf = network.eda("main.mid.leaf");
    ASSERT_FALSE(mid.active);
    ASSERT_FALSE(leaf.active);

    // Nothing to switch off: the descendants are left alone.
    leaf.active = true;
    EXPECT_EQ(mid.deactivate(), EDA::NoChange);
    EXPECT_TRUE(leaf.active);
    leaf.active = false;

    // Changing the mode and adjusting the children are separate calls here. The update reaches mid
    // and, through it, the leaf, and a second call in the same mode has nothing left to do.
    root.setMode(modeOf(root, "on"));
    EXPECT_EQ(root.updateSubcomponentTopology(), EDA::ActivityChanged | EDA::ConnectionsChanged);
    EXPECT_TRUE(mid.active);
    EXPECT_TRUE(leaf.active);
    EXPECT_EQ(mid.activate(), EDA::NoChange);
    EXPECT_EQ(root.updateSubcomponentTopology(), EDA::NoChange);

    root.setMode(modeOf(root, "off"));
    EXPECT_EQ(root.updateSubcomponentTopology(), EDA::ActivityChanged | EDA::ConnectionsChanged);
    EXPECT_FALSE(mid.active);
    EXPECT_FALSE(leaf.active);
    // Lists grandchildren as well as children, parents first, and leaves out the automaton itself.
    EXPECT_THAT(identifiersOf(root.descendantEDAs), ElementsAre("main.mid", "main.mid.leaf"));
}

TEST(EDATest, SetModeReportsWhetherFlowsOrConnectionsOfTheModesDiffer) {
    ModelBuilder model;
    // The flow to "a" holds in all five modes, the one to "b" only in m2 and m4, the connection
    // only in m3 and m4. This gives modes that differ in flows, in connections, in both or in
    // neither.
    model.component("Box")
        .inEventPort("go")
        .outEventPort("out")
        .data(ZarnIntTag, "a")
        .data(ZarnIntTag, "b")
        .initialMode("m0")
        .mode("m1")
        .mode("m2")
        .mode("m3")
        .mode("m4")
        .flow(intVar("a"), 1)
        .flow(intVar("b"), 2, {"m2", "m4"})
        .eventConnection("go", "out", {"m3", "m4"});
    const Network network(model);
    EDA& box = network.eda("main");
    struct Case {
        const char* from;
        const char* to;
        EDA::TopologyEffect effect;
    };
    // What counts is the difference between the two modes, not what the target contains: m2 to m4
    // reports only connections, because both modes have the same two flows.
    const Case cases[] = {
        {"m0", "m1", EDA::NoChange},
        {"m0", "m2", EDA::FlowsChanged},
        {"m0", "m3", EDA::ConnectionsChanged},
        {"m0", "m4", EDA::FlowsChanged | EDA::ConnectionsChanged},
        {"m2", "m4", EDA::ConnectionsChanged},
        {"m3", "m4", EDA::FlowsChanged},
        {"m2", "m2", EDA::NoChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        box.setState(EDA::State(modeOf(box, c.from), true, false));
        EXPECT_EQ(box.setMode(modeOf(box, c.to)), c.effect);
        EXPECT_EQ(box.currentMode->name, c.to);
    }
    // Without a previous mode there is nothing to compare with, so both flags are reported
    // although m1 has no connection at all.
    box.setState(EDA::State(nullptr, true, false));
    EXPECT_EQ(box.setMode(modeOf(box, "m1")), EDA::FlowsChanged | EDA::ConnectionsChanged);
}

TEST(EDATest, EnteringTheCurrentModeAgainWritesNothing) {
    ModelBuilder model;
    model.component("Tank").data(ZarnContinuousTag, "x").initialMode("fill", LinearGuard(), {rate("x", 0.5)});
    const Network network(model);
    EDA& tank = network.eda("main");
    const RealisedMode* fill = modeOf(tank, "fill");
    const RealisedPart* x = partOf(tank, "x");
    // Plants a rate and a null mode that do not belong to "fill". Had setMode written anything,
    // they would have become 0.5 and the mode again.
    tank.valuation->setValue<ZarnContinuous>(tank.realisation->valueRefTrajectory(x), 7.0);
    tank.valuation->setValue<ZarnModeVal>(tank.modeValueIndex, nullptr);
    EXPECT_EQ(tank.setMode(fill), EDA::NoChange);
    EXPECT_EQ(rateOf<ZarnContinuous>(tank, "x"), 7.0);
    EXPECT_EQ(valueOf<ZarnModeVal>(tank, "mode"), nullptr);
}

TEST(EDATest, TimeAdvancesTheClocksOfTheModeAndTheContinuousVariablesByTheirRates) {
    ModelBuilder model;
    // Clock c runs only in "run", while d has no mode list and runs in both modes. "stop" gives no
    // rate for x.
    model.component("Timer")
        .clock("c", {"run"})
        .clock("d")
        .data(ZarnContinuousTag, "x")
        .initialMode("run", LinearGuard(), {rate("x", 0.5)})
        .mode("stop");
    const Network network(model);
    EDA& timer = network.eda("main");
    // The rates are in place right after construction, before any setMode by the test.
    EXPECT_EQ(rateOf<ZarnClock>(timer, "c"), 1.0);
    EXPECT_EQ(rateOf<ZarnContinuous>(timer, "x"), 0.5);

    // The clocks move by 2.5 and x by 0.5 * 2.5 = 1.25.
    timer.increaseTime(2.5);
    EXPECT_EQ(valueOf<ZarnClock>(timer, "c"), 2.5);
    EXPECT_EQ(valueOf<ZarnClock>(timer, "d"), 2.5);
    EXPECT_EQ(valueOf<ZarnContinuous>(timer, "x"), 1.25);

    // A clock that does not run in the new mode gets rate 0, as does x without a rate. Their
    // values are kept rather than reset, so c stays at 2.5 while d goes on to 5.
    timer.setMode(modeOf(timer, "stop"));
    EXPECT_EQ(rateOf<ZarnClock>(timer, "c"), 0.0);
    EXPECT_EQ(rateOf<ZarnClock>(timer, "d"), 1.0);
    EXPECT_EQ(rateOf<ZarnContinuous>(timer, "x"), 0.0);
    timer.increaseTime(2.5);
    EXPECT_EQ(valueOf<ZarnClock>(timer, "c"), 2.5);
    EXPECT_EQ(valueOf<ZarnClock>(timer, "d"), 5.0);
    EXPECT_EQ(valueOf<ZarnContinuous>(timer, "x"), 1.25);

    // A step of length zero is allowed and changes nothing.
    timer.takeTimedTransition(0.0);
    EXPECT_EQ(valueOf<ZarnClock>(timer, "d"), 5.0);
}

TEST(EDATest, ResettingWritesDefaultsOfDataAndOutPortsButKeepsInPorts) {
    ModelBuilder model;
    model.component("Box")
        .outDataPort(ZarnIntTag, "y", 4)
        .inDataPort(ZarnBoolTag, "z")
        .data(ZarnIntTag, "x", 3)
        .data(ZarnIntTag, "k")
        .initialMode("a")
        .mode("b");
    const Network network(model);
    EDA& box = network.eda("main");
    // k has no default and starts at 0. An arrow to the right marks the out port and one to the
    // left the in port, and the false z prints as 0.
    EXPECT_EQ(box.valuationStr(), "k = 0, x = 3, y -> 4, z <- 0");

    box.setMode(modeOf(box, "b"));
    setValueOf<ZarnInt>(box, "k", 9);
    setValueOf<ZarnInt>(box, "x", 8);
    setValueOf<ZarnInt>(box, "y", 7);
    setValueOf<ZarnBool>(box, "z", true);
    box.reactivationPending = true;
    // Restores the mode, the flag and the defaults of k, x and y. The in port z keeps the true
    // written above and prints as 1.
    box.setInitial();
    EXPECT_EQ(box.currentMode->name, "a");
    EXPECT_FALSE(box.reactivationPending);
    EXPECT_EQ(box.valuationStr(), "k = 0, x = 3, y -> 4, z <- 1");
}

TEST(EDATest, AComponentWithOnlyItsModeElementListsNoValues) {
    ModelBuilder model;
    model.component("Empty").initialMode("a");
    const Network network(model);
    // The element that holds the mode is left out of the list, so nothing remains.
    EXPECT_EQ(network.eda("main").valuationStr(), "");
}

TEST(EDATest, TransitionWindowsCombineGuardAndTargetInvariantWithEffectsAppliedAside) {
    ModelBuilder model;
    model.component("Tank")
        .data(ZarnContinuousTag, "x")
        .initialMode("fill", LinearGuard(), {rate("x", 1.0)})
        .mode("hold", guard(continuousVar("x"), "<=", 8))
        .mode("drain")
        .transition("fill", "drain", when(guard(continuousVar("x"), ">=", 2)))
        .transition("fill", "drain", on("never").when(guard(continuousVar("x"), "<=", -1)))
        .transition("fill", "hold", then(continuousVar("x"), 5.0))
        .transition("fill", "hold", on("plain"))
        .inEventPort("never")
        .inEventPort("plain");
    const Network network(model);
    EDA& tank = network.eda("main");
    const auto window = [&tank](const RealisedTransition* t) { return printed(tank.transitionRemainsValidFor(t)); };

    // A transition declared without an event is looked up as "tau". x starts at 0 and rises at 1,
    // so x >= 2 opens after two units, while x <= -1 can never come true.
    EXPECT_EQ(window(transitionOf(tank, "fill", "drain", "tau")), "[2.000000, INFTY]");
    EXPECT_EQ(window(transitionOf(tank, "fill", "drain", "never")), "[-]");
    // The assigned x = 5 stands still in the trial, so x <= 8 holds on.
    EXPECT_EQ(window(transitionOf(tank, "fill", "hold", "tau")), "[0.000000, INFTY]");
    // Without an effect x goes on rising from 0 at rate 1, so the target invariant x <= 8 closes
    // the window after 8 units.
    EXPECT_EQ(window(transitionOf(tank, "fill", "hold", "plain")), "[0.000000, 8.000000]");

    // The effects were tried on an extra layer of the valuation. It must be gone afterwards, with
    // the value and the rate of x as before.
    EXPECT_EQ(tank.valuation->depth(), 1u);
    EXPECT_EQ(valueOf<ZarnContinuous>(tank, "x"), 0.0);
    EXPECT_EQ(rateOf<ZarnContinuous>(tank, "x"), 1.0);
    // Asks about this moment only: x = 0 fails x >= 2, so the answer is false although the window
    // above opens later.
    EXPECT_TRUE(tank.canLocallyTakeEventTransition(transitionOf(tank, "fill", "hold", "tau")));
    EXPECT_FALSE(tank.canLocallyTakeEventTransition(transitionOf(tank, "fill", "drain", "tau")));
}

TEST(EDATest, TheTargetInvariantIsCheckedAfterTheEffects) {
    ModelBuilder model;
    model.component("Tank")
        .data(ZarnContinuousTag, "x")
        .initialMode("fill")
        .mode("hold", guard(continuousVar("x"), "<=", 8))
        .transition("fill", "hold", on("low").then(continuousVar("x"), 5.0))
        .transition("fill", "hold", on("high").then(continuousVar("x"), 9.0))
        .inEventPort("low")
        .inEventPort("high");
    const Network network(model);
    EDA& tank = network.eda("main");
    // The present x = 0 would satisfy x <= 8 for both transitions. Only with the effects applied
    // do they differ: 5 is within the bound and 9 is not.
    EXPECT_TRUE(tank.targetInvariantHolds(transitionOf(tank, "fill", "hold", "low")));
    EXPECT_FALSE(tank.targetInvariantHolds(transitionOf(tank, "fill", "hold", "high")));
    EXPECT_EQ(tank.valuation->depth(), 1u);
    EXPECT_EQ(valueOf<ZarnContinuous>(tank, "x"), 0.0);
}

TEST(EDATest, TakingATransitionAppliesItsEffectsAndEntersTheTarget) {
    ModelBuilder model;
    // The flow of n to itself exists only in "b", so that the two modes differ in their flows.
    model.component("Counter")
        .data(ZarnIntTag, "n")
        .initialMode("a")
        .mode("b")
        .flow(intVar("n"), intVar("n"), {"b"})
        .transition("a", "a", on("same"))
        .transition("a", "a", on("count").then(intVar("n"), intVar("n") + 1))
        .transition("a", "b", on("move"))
        .inEventPort("same")
        .inEventPort("count")
        .inEventPort("move");
    const Network network(model);
    EDA& counter = network.eda("main");
    // A loop without effects reports nothing. With an effect, the same loop reports FlowsChanged
    // although the mode stays the same, so a caller cannot judge by the mode alone.
    EXPECT_EQ(counter.takeEventTransition(transitionOf(counter, "a", "a", "same")), EDA::NoChange);
    EXPECT_EQ(counter.takeEventTransition(transitionOf(counter, "a", "a", "count")), EDA::FlowsChanged);
    EXPECT_EQ(valueOf<ZarnInt>(counter, "n"), 1);
    EXPECT_EQ(counter.takeEventTransition(transitionOf(counter, "a", "b", "move")), EDA::FlowsChanged);
    EXPECT_EQ(counter.currentMode->name, "b");
    EXPECT_EQ(valueOf<ZarnModeVal>(counter, "mode"), modeOf(counter, "b"));
}

TEST(EDATest, TheAutomatonPrintsPathActivityModeWindowRatesAndValues) {
    ModelBuilder model;
    model.component("Timer")
        .clock("c")
        .data(ZarnContinuousTag, "x")
        .outDataPort(ZarnIntTag, "y", 2)
        .initialMode("run", guard(clockVar("c"), "<=", 5), {rate("x", 0.5)});
    const Network network(model);
    EDA& timer = network.eda("main");
    timer.increaseTime(1.0);
    // After one unit c = 1, which leaves 5 - 1 = 4 units for the invariant, and x = 0.5. The rate
    // of the clock shows up in the trajectory data but not under the trajectories, and the comma
    // and space at the end of that line belong to the format.
    EXPECT_EQ(printed(timer),
              "main\n"
              "  active:           Yes\n"
              "  mode:             run\n"
              "  invariant:        [0.000000, 4.000000]: c{=1:clock} <= 5\n"
              "  trajectories:\n"
              "               x{=0.5:continuous}' = 0.5\n"
              "\n"
              "  trajectory data: c' = 1, x' = 0.5, \n"
              "  val:             c = 1, x = 0.5, y -> 2");
}

TEST(EDATest, TheStateTupleRestoresModeAndFlagsWithoutWritingValues) {
    ModelBuilder model;
    model.component("Box").data(ZarnIntTag, "n", 1).initialMode("a").mode("b");
    const Network network(model);
    EDA& box = network.eda("main");
    const EDA::State saved = box.getState();
    box.setMode(modeOf(box, "b"));
    box.active = false;
    box.reactivationPending = true;
    setValueOf<ZarnInt>(box, "n", 4);
    // Brings back the mode and both flags, but n stays 4 and the stored mode element still names
    // "b". Whoever restores a state has to restore the valuation separately.
    box.setState(saved);
    EXPECT_EQ(box.getState(), saved);
    EXPECT_EQ(valueOf<ZarnInt>(box, "n"), 4);
    EXPECT_EQ(valueOf<ZarnModeVal>(box, "mode"), modeOf(box, "b"));
}

TEST(EDATest, ResettingIsLoggedWithTheNewState) {
    ModelBuilder model;
    model.component("Box").initialMode("a");
    const Network network(model);
    EDA& box = network.eda("main");
    // Opened after the network was built, so the single message expected below comes from the
    // explicit reset.
    testsupport::LogCapture log("root.eda.comp", log4cplus::TRACE_LOG_LEVEL);
    box.setInitial();
    ASSERT_EQ(log.messages().size(), 1u);
    // The automaton is printed into the message after the reset, so its text equals the one
    // printed now.
    EXPECT_EQ(log.messages().front(), "EDA Reset complete. New state: " + printed(box));
}

}  // namespace
