/*
 * Runs five simulation strategies on small timed models and compares the step each one takes,
 * printed as text, with the expected text. Models and strategies are kept as functions, so that a
 * table row can create a fresh pair of them for every check. Chance is scripted: queues of
 * exponentials, reals and indices fix the draws beforehand, and some tests also read back the
 * ranges that were asked for. The table covers single steps and locks; the tests after it look at
 * ties between samples and transitions, at logging, and at the state left behind by a step that
 * fails.
 */
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/algorithms/simulators/strategies/EventsFirstStrat.h"
#include "torvel/algorithms/simulators/strategies/LocalStrat.h"
#include "torvel/algorithms/simulators/strategies/MaxTimeProgressStrat.h"
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"

#include "../SimulatorModels.h"
#include "StrategyHarness.h"

#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace strategytest;
using namespace testmodel;
using testsupport::LogCapture;
using ::testing::ElementsAre;

using Build = std::function<void(ModelBuilder&)>;
using Make = std::function<SimulationStrategy*()>;

// Delays the construction of S until the returned function is called, so each call gives a new
// strategy that carries no samples from an earlier row. The result is a bare pointer, which the
// caller hands on to the harness.
template <class S>
Make make() {
    return [] { return new S; };
}
const Make asap = make<AsapStrat>();
const Make eventsFirst = make<EventsFirstStrat>();
const Make local = make<LocalStrat>();
const Make maxTime = make<MaxTimeProgressStrat>();
const Make progressive = make<ProgressiveStrat>();

// One component "Clock" with a clock c, an initial mode "wait" with the
// invariant, and transitions to "done".
ComponentBuilder& clockIn(ModelBuilder& model, const LinearGuard& invariant) {
    // Returns the builder so that callers can add ports, modes and transitions to the same
    // component. No model built on this assigns "ok", so guards on it count on its starting value
    // being false. "done" has no invariant, so time is unlimited there.
    return model.component("Clock").clock("c").data(ZarnBoolTag, "ok").initialMode("wait", invariant).mode("done");
}
LinearGuard until(double bound) {
    // The bound is included: until(5) still holds at exactly 5, and until(0) holds now but allows
    // no delay.
    return guard(clockVar("c"), "<=", bound);
}
// Holds on [0, 2] and [5, 10].
LinearGuard twoStretchesOfTime() {
    // orElse() opens a second alternative, and both require() calls after it narrow that one.
    // Between 2 and 5 neither alternative holds, so a delay starting at 0 has to end by 2,
    // although later moments satisfy the invariant again.
    return guard(clockVar("c"), "<=", 2).orElse().require(clockVar("c"), ">=", 5).require(clockVar("c"), "<=", 10);
}

// Invariants that hold until now, until 5, not at all, and on [0, 2] and
// [5, 10].
const Build stuckNow = [](ModelBuilder& model) { clockIn(model, until(0)); };
const Build waits = [](ModelBuilder& model) { clockIn(model, until(5)); };
const Build broken = [](ModelBuilder& model) { clockIn(model, guard(boolVar("ok"))); };
const Build twoStretches = [](ModelBuilder& model) {
    // The guard opens at 7, inside the second stretch, where the invariant holds too. It still
    // cannot be reached by waiting from 0, which catches a strategy that looks at the moment of
    // firing but not at the time in between.
    clockIn(model, twoStretchesOfTime()).transition("wait", "done", when(guard(clockVar("c"), ">=", 7)));
};
// A transition enabled from 3 on under invariants until the bound.
Build lateTransition(double bound) {
    // The bound is captured by value because the model is built only after this function has
    // returned. With 2.5 the invariant ends before the guard opens at 3; with 2.9999995 it misses
    // 3 by 0.0000005, which the table expects to be tolerated.
    return [bound](ModelBuilder& model) {
        clockIn(model, until(bound)).transition("wait", "done", when(guard(clockVar("c"), ">=", 3)));
    };
}
// A transition that never becomes enabled, without invariant.
const Build never = [](ModelBuilder& model) {
    clockIn(model, LinearGuard()).transition("wait", "done", when(guard(boolVar("ok"))));
};
// A probabilistic port whose transition can never be taken.
const Build guardedFailure = [](ModelBuilder& model) {
    // The port still gets a sample, so a strategy has a moment to aim for but finds nothing to
    // take when it gets there.
    clockIn(model, LinearGuard())
        .errorPort("fail", 1.0)
        .transition("wait", "done", on("fail").when(guard(boolVar("ok"))));
};
// The same, beside a transition enabled from 3 on.
const Build guardedFailureBesideLate = [](ModelBuilder& model) {
    // The second transition changes the verdict: something other than time can still happen later,
    // so the failed sample is reported as "No enabled transitions" and not as "Only time can
    // pass".
    clockIn(model, LinearGuard())
        .errorPort("fail", 1.0)
        .transition("wait", "done", on("fail").when(guard(boolVar("ok"))))
        .transition("wait", "done", when(guard(clockVar("c"), ">=", 3)));
};
// A transition enabled from 3 on, without invariant.
const Build lateWithoutEnd = [](ModelBuilder& model) {
    clockIn(model, LinearGuard()).transition("wait", "done", when(guard(clockVar("c"), ">=", 3)));
};
// A probabilistic port under invariants until 2.
const Build failureUntil2 = [](ModelBuilder& model) {
    clockIn(model, until(2)).errorPort("fail", 1.0).transition("wait", "done", on("fail"));
};

// One single-step check. The two queues are given in the order of the draws and stay empty where
// the strategy is expected to draw nothing of that kind; "expected" is the whole text of the
// outcome.
struct Row {
    const char* name;
    Make strategy;
    Build model;
    std::deque<double> exponentials;
    std::deque<double> reals;
    std::string expected;
};

// Each row has its own model, strategy and harness, so rows cannot affect one another and their
// order is free. A mismatch does not stop the loop, and the trace adds the name of the row to the
// failure message.
void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModelBuilder model;
        row.model(model);
        Harness<SimulationStrategy> harness(model, row.strategy());
        harness.script(row.exponentials, row.reals);
        EXPECT_EQ(harness.outcome(), row.expected);
    }
}

const std::string deadlock = "deadlock: No possible simulation step found: Deadlock";
// Whole texts are compared, so this "Actionlock" and the "Action lock" written out in some rows
// are two different outcomes.
const std::string actionlock = "deadlock: No possible simulation step found: Actionlock";
const std::string exceeds = "deadlock: Deadlock detected for probabilistic event: Exceeds invariants";
const std::string notEnabled = "deadlock: Deadlock detected for probabilistic event: No enabled transitions";
// Nothing but time can ever happen: the simulator takes over.
const std::string onlyTime = "deadlock: No possible simulation step found: Only time can pass";

// The same model can have a different correct answer for each strategy. Under an invariant until 5
// with no transitions, events first and max time let 5 pass, while asap, local and progressive
// report an actionlock. With no time left at all, events first makes a step of 0 where the other
// four report a deadlock.
TEST(TimeDrivenStrategiesTest, DeadlocksAndActionLocks) {
    // A sample of 3 under an invariant until 2 is an error for asap and progressive, but events
    // first just lets the 2 pass. Where a window has no end, the step is the largest double,
    // printed as 1.79769e+308.
    check({
        {"asap, stuck now", asap, stuckNow, {}, {}, deadlock},
        {"asap, time may pass", asap, waits, {}, {}, actionlock},
        {"asap, invariant broken", asap, broken, {}, {}, deadlock},
        {"asap, nothing ever enabled", asap, never, {}, {}, deadlock},
        {"asap, transition after the invariants", asap, lateTransition(2.5), {}, {},
         "deadlock: No possible simulation step found: Action lock"},
        {"asap, transition within the tolerance", asap, lateTransition(2.9999995), {}, {},
         "combined 3 tau: main (wait)->(done)"},
        {"asap, transition beyond a break of the invariant", asap, twoStretches, {}, {},
         "deadlock: No possible simulation step found: Action lock"},
        {"asap, sample beyond the invariants", asap, failureUntil2, {3.0}, {}, exceeds},
        {"asap, sample within the invariants", asap, failureUntil2, {1.5}, {},
         "combined 1.5 fail: main (wait)->(done)"},
        {"asap, sample without transition", asap, guardedFailure, {0.5}, {}, onlyTime},
        {"asap, sample without transition before another", asap, guardedFailureBesideLate, {0.5}, {}, notEnabled},

        {"events first, stuck now", eventsFirst, stuckNow, {}, {}, "time 0"},
        {"events first, time may pass", eventsFirst, waits, {}, {}, "time 5"},
        {"events first, invariant broken", eventsFirst, broken, {}, {},
         "deadlock: No possible simulation step found"},
        {"events first, no end", eventsFirst, lateWithoutEnd, {}, {}, "time 1.79769e+308"},
        {"events first, nothing but time", eventsFirst, never, {}, {}, onlyTime},
        {"events first, sample without transition", eventsFirst, guardedFailure, {0.5}, {}, onlyTime},
        {"events first, up to a break of the invariant", eventsFirst, twoStretches, {}, {}, "time 2"},
        {"events first, sample after the invariants", eventsFirst, failureUntil2, {3.0}, {}, "time 2"},
        {"events first, sample before", eventsFirst, failureUntil2, {1.5}, {},
         "combined 1.5 fail: main (wait)->(done)"},

        {"local, stuck now", local, stuckNow, {}, {}, deadlock},
        {"local, time may pass", local, waits, {}, {}, actionlock},
        {"local, nothing enabled at the draw", local, lateTransition(2.5), {}, {1.0}, "time 1"},
        {"local, draw before a break of the invariant", local, twoStretches, {}, {1.5}, "time 1.5"},
        {"local, nothing but time", local, never, {}, {1.0}, onlyTime},
        {"local, sample without transition", local, guardedFailure, {0.5}, {1.0}, onlyTime},

        {"max time, stuck now", maxTime, stuckNow, {}, {}, deadlock},
        {"max time, time may pass", maxTime, waits, {}, {}, "time 5"},
        {"max time, invariant broken", maxTime, broken, {}, {}, deadlock},
        {"max time, up to a break of the invariant", maxTime, twoStretches, {}, {}, "time 2"},
        {"max time, no end", maxTime, lateWithoutEnd, {}, {}, "combined 1.79769e+308 tau: main (wait)->(done)"},
        {"max time, nothing but time", maxTime, never, {}, {}, onlyTime},
        {"max time, sample without transition", maxTime, guardedFailure, {0.5}, {}, onlyTime},
        {"max time, sample without transition before another", maxTime, guardedFailureBesideLate, {0.5}, {},
         notEnabled},

        {"progressive, stuck now", progressive, stuckNow, {}, {}, deadlock},
        {"progressive, time may pass", progressive, waits, {}, {}, actionlock},
        {"progressive, transition after the invariants", progressive, lateTransition(2.5), {}, {},
         "deadlock: Deadlock detected for probabilistic event: Exceeds invariants"},
        {"progressive, nothing ever", progressive, never, {}, {},
         "deadlock: Deadlock detected for probabilistic event: No sample"},
        {"progressive, sample beyond the invariants", progressive, failureUntil2, {3.0}, {}, exceeds},
        {"progressive, sample without transition", progressive, guardedFailure, {0.5}, {}, onlyTime},
    });
}

TEST(TimeDrivenStrategiesTest, NoTimeIsDrawnAcrossABreakOfAnInvariant) {
    ModelBuilder model;
    twoStretches(model);
    Harness<LocalStrat> local(model);
    local.random->reals = {1.5};
    EXPECT_EQ(local.outcome(), "time 1.5");
    // There is exactly one draw, and its range stops at 2: neither the stretch from 5 to 10 nor
    // the transition at 7 widens it.
    EXPECT_THAT(local.random->realRanges, ElementsAre(std::make_pair(0.0, 2.0)));

    // The transition enabled from 1 may fire within [1, 2] only.
    ModelBuilder early;
    clockIn(early, twoStretchesOfTime()).transition("wait", "done", when(guard(clockVar("c"), ">=", 1)));
    Harness<ProgressiveStrat> progressive(early);
    progressive.random->reals = {0.25};
    EXPECT_EQ(progressive.outcome(), "combined 1.25 tau: main (wait)->(done)");
    // The draw covers the width of the window, not its position. The window [1, 2] has width 1, so
    // 0.25 is drawn from [0, 1] and added to the start, which gives the 1.25 above.
    EXPECT_THAT(progressive.random->realRanges, ElementsAre(std::make_pair(0.0, 1.0)));
}

// Two transitions enabled from 1 on, and a failure.
void fork(ModelBuilder& model) {
    // Without an invariant no sample can come too late, so only its order relative to 1 matters.
    // "left" is declared before "right", and the scripted indices 0 and 1 pick them in that order.
    clockIn(model, LinearGuard())
        .mode("left")
        .mode("right")
        .errorPort("fail", 1.0)
        .transition("wait", "left", when(guard(clockVar("c"), ">=", 1)))
        .transition("wait", "right", when(guard(clockVar("c"), ">=", 1)))
        .transition("wait", "done", on("fail"));
}

TEST(TimeDrivenStrategiesTest, AsapTakesTheEarliestTransitionUnlessASampleComesStrictlyBefore) {
    struct Case {
        double sample;
        // The index that settles the choice between "left" and "right". It is empty where the
        // sample wins, since then there is nothing to choose.
        std::deque<unsigned long> choice;
        std::string expected;
    };
    // Both transitions open at 1. A sample of 5 is later and one of 1 only ties, so a transition
    // is taken at 1 in both cases; a sample of 0.5 is strictly earlier and fires itself.
    const std::vector<Case> cases = {
        {5.0, {0}, "combined 1 tau: main (wait)->(left)"},
        {5.0, {1}, "combined 1 tau: main (wait)->(right)"},
        {1.0, {1}, "combined 1 tau: main (wait)->(right)"},
        {0.5, {}, "combined 0.5 fail: main (wait)->(done)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ModelBuilder model;
        fork(model);
        Harness<AsapStrat> harness(model);
        harness.script({c.sample}, {}, c.choice);
        EXPECT_EQ(harness.outcome(), c.expected);
        // A scripted index that is left over would mean that the choice was made without a draw.
        EXPECT_TRUE(harness.random->indices.empty());
    }

    ModelBuilder now;
    // With no guard the transition is enabled at once, and the step is then printed as "discrete",
    // without a time, rather than as "combined 0".
    clockIn(now, LinearGuard()).transition("wait", "done");
    Harness<AsapStrat> harness(now);
    EXPECT_EQ(harness.outcome(), "discrete tau: main (wait)->(done)");
}

TEST(TimeDrivenStrategiesTest, EventsFirstTakesEnabledTransitionsAtOnceAndLogsItsSearch) {
    ModelBuilder model;
    clockIn(model, until(4)).mode("failed").errorPort("fail", 1.0).transition("wait", "done").transition(
        "wait", "failed", on("fail"));
    Harness<EventsFirstStrat> harness(model);
    // Even a sample as early as 0.1 must lose against a transition that is enabled now.
    harness.random->exponentials = {0.1};
    LogCapture log("root.sim.strat", log4cplus::DEBUG_LOG_LEVEL);
    EXPECT_EQ(harness.outcome(), "discrete tau: main (wait)->(done)");
    // Nothing leaves "done": the simulator, not the strategy, lets time pass.
    EXPECT_EQ(harness.outcome(), onlyTime);
    // The capture spans both steps and the match is exact in content and order. The first two
    // lines belong to the step into "done", the other four to the search from "done", where the
    // missing invariant leaves the interval open to INFTY.
    EXPECT_THAT(log.lines(), ElementsAre("DEBUG Trying to find active communication transitions (closed world)",
                                         "DEBUG Found 1 enabled transitions",
                                         "DEBUG Trying to find active communication transitions (closed world)",
                                         "DEBUG No active event transition found",
                                         "DEBUG Trying to find timed transition",
                                         "DEBUG Found time interval: [0.000000, INFTY]"));

    ModelBuilder stuck;
    broken(stuck);
    Harness<EventsFirstStrat> deadlocked(stuck);
    // Leaves only the messages of the second harness for the check below.
    log.clear();
    EXPECT_EQ(deadlocked.outcome(), "deadlock: No possible simulation step found");
    EXPECT_THAT(log.messages(), ::testing::Contains("Empty time interval and no active events -> Deadlock"));
}

// A clock that may run until 5 and then stops, and a part that fails.
void clockAndPart(ModelBuilder& model) {
    // Invariant and guard meet in the single moment 5, so the clock can move neither earlier nor
    // later. That gives the tests below an exact time for a sample to beat or to tie with.
    clockIn(model, until(5)).transition("wait", "done", when(guard(clockVar("c"), ">=", 5)));
    model.component("Part").errorPort("fail", 1.0).initialMode("ok").mode("broken").transition("ok", "broken",
                                                                                                on("fail"));
    model.component("System").initialMode("run").subcomponent("clock", "Clock").subcomponent("part", "Part");
}

TEST(TimeDrivenStrategiesTest, MaxTimeLetsTheWholeWindowPassUnlessASampleComesStrictlyBefore) {
    ModelBuilder model;
    clockAndPart(model);
    Harness<MaxTimeProgressStrat> early(model);
    // The sample at 4 comes before the end of the window at 5, so the part fails and the clock
    // stays in "wait".
    early.random->exponentials = {4.0};
    EXPECT_EQ(early.outcome(), "combined 4 fail: main.part (ok)->(broken)");

    // At equal times the window goes first; the sample, aged to 0, fires
    // at the next step.
    Harness<MaxTimeProgressStrat> tie(model);
    tie.random->exponentials = {5.0};
    tie.random->indices = {0};
    EXPECT_EQ(tie.outcome(), "combined 5 tau: main.clock (wait)->(done)");
    // The step took 5 from a sample of 5. These values are exact in a double, so a plain
    // comparison with 0 is enough.
    EXPECT_EQ(tie.strategy.samples.at(0).first, 0.0);
    EXPECT_EQ(tie.outcome(), "combined 0 fail: main.part (ok)->(broken)");

    // Nothing enabled at the end of the window: only time passes.
    ModelBuilder idle;
    // The guard opens at 6, after the invariant has ended at 5. Asap reports an action lock for a
    // model of this shape; max time still uses up its window.
    clockIn(idle, until(5)).transition("wait", "done", when(guard(clockVar("c"), ">=", 6)));
    Harness<MaxTimeProgressStrat> harness(idle);
    EXPECT_EQ(harness.outcome(), "time 5");
}

// Two workers, each enabled now, under invariants until 3.
void twoWorkers(ModelBuilder& model) {
    // The transition has no guard, so each worker can act at any moment from 0 to 3 and the draws
    // alone decide who goes first.
    model.component("Worker").clock("c").initialMode("wait", until(3)).mode("done").transition("wait", "done");
    model.component("System").initialMode("run").subcomponent("a", "Worker").subcomponent("b", "Worker");
}

TEST(TimeDrivenStrategiesTest, LocalLetsTheAutomatonWithTheEarliestDrawAct) {
    struct Case {
        std::deque<double> draws;  // main, a, b
        std::string expected;
    };
    // The lowest draw wins: 0.7 for b beats 1.5 for a. Equal draws go to a, which draws before b.
    // When main has the lowest draw, its 0.2 passes as plain time even though both workers could
    // act.
    const std::vector<Case> cases = {
        {{100.0, 1.5, 0.7}, "combined 0.7 tau: main.b (wait)->(done)"},
        {{100.0, 0.7, 0.7}, "combined 0.7 tau: main.a (wait)->(done)"},
        {{100.0, 0.0, 2.0}, "combined 0 tau: main.a (wait)->(done)"},
        // The system itself has nothing to take.
        {{0.2, 1.5, 0.7}, "time 0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ModelBuilder model;
        twoWorkers(model);
        Harness<LocalStrat> harness(model);
        harness.random->reals = c.draws;
        EXPECT_EQ(harness.outcome(), c.expected);
        // All three automata draw in every case, also when the first draw is already the lowest.
        // The workers are limited by their invariant at 3; the system has none, so its range goes
        // up to INF_TIME.
        EXPECT_THAT(harness.random->realRanges,
                    ElementsAre(std::make_pair(0.0, TimeInterval::INF_TIME), std::make_pair(0.0, 3.0),
                                std::make_pair(0.0, 3.0)));
    }
}


// The failure can come only while c <= 1; x grows at rate 2 meanwhile. With
// `late`, a transition is enabled from 3 on besides.
Build failureUntil1(bool late) {
    return [late](ModelBuilder& model) {
        // Has to be a reference: the late transition is added through it below, and must reach the
        // component inside the model.
        ComponentBuilder& clock = model.component("Clock")
                                      .clock("c")
                                      .data(ZarnContinuousTag, "x")
                                      .errorPort("fail", 1.0)
                                      .initialMode("wait", LinearGuard(), {rate("x", 2.0)})
                                      .mode("done")
                                      .transition("wait", "done", on("fail").when(until(1)));
        if (late) {
            clock.transition("wait", "done", when(guard(clockVar("c"), ">=", 3)));
        }
    };
}
// A step that let time pass and then finds nothing to take gives the time
// back, so that the clocks keep agreeing with the trace. When only time
// could pass after it, it says so, for the simulator to let time pass.
TEST(TimeDrivenStrategiesTest, AStepThatFindsNothingAfterTimeGivesTheTimeBack) {
    struct Case {
        Row row;
        bool onlyTimeLeft;
    };
    const Build assignmentBreaksTheTarget = simulatormodels::assignmentBreaksTheTarget;
    // In the rows with failureUntil1 the sample comes at 1.5, when the guard c <= 1 has already
    // closed. The local row also draws 5, which is later than the sample, so the sample still
    // decides the step.
    const Case cases[] = {
        {{"asap, sample after the guard", asap, failureUntil1(false), {1.5}, {}, notEnabled}, true},
        {{"events first, sample after the guard", eventsFirst, failureUntil1(false), {1.5}, {}, notEnabled}, true},
        {{"local, sample after the guard", local, failureUntil1(false), {1.5}, {5.0}, notEnabled}, true},
        {{"max time, sample after the guard", maxTime, failureUntil1(false), {1.5}, {}, notEnabled}, true},
        {{"progressive, sample after the guard", progressive, failureUntil1(false), {1.5}, {}, notEnabled}, true},
        {{"asap, sample after the guard, before another", asap, failureUntil1(true), {1.5}, {}, notEnabled}, false},
        {{"max time, sample after the guard, before another", maxTime, failureUntil1(true), {1.5}, {}, notEnabled},
         false},
        {{"asap, transition refused at its moment", asap, assignmentBreaksTheTarget, {}, {},
          "deadlock: No possible simulation step found: ASAP fail"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.name);
        ModelBuilder model;
        c.row.model(model);
        Harness<SimulationStrategy> harness(model, c.row.strategy());
        harness.script(c.row.exponentials, c.row.reals);
        const EDA& clock = harness.eda("main");
        // Taken before the step, to check afterwards that the automaton is still in the very same
        // mode object.
        const RealisedMode* mode = clock.currentMode;
        std::string end = "a step";
        // The text of the outcome cannot tell the two cases apart: the same "No enabled
        // transitions" is expected in rows with onlyTimeLeft true and false. So the step is called
        // directly here and the type of the exception is looked at.
        try {
            harness.step();
        } catch (const time_only_exception&) {
            end = "only time left";
        } catch (const deadlock_exception&) {
            end = "deadlock";
        }
        EXPECT_EQ(end, c.onlyTimeLeft ? "only time left" : "deadlock");
        // If the time were kept, c would read 1.5 after the rows with failureUntil1, and x would
        // read 3, having grown at rate 2.
        EXPECT_EQ(testnetwork::valueOf<ZarnClock>(clock, "c"), 0.0);
        EXPECT_EQ(testnetwork::valueOf<ZarnContinuous>(clock, "x"), 0.0);
        EXPECT_EQ(clock.currentMode, mode);
        // The windows are those of the state before the step.
        EXPECT_FALSE(harness.network.network->onlyTimeCanPass());
        // The first step has used up its draws, so the same script is loaded again before the text
        // of the outcome is checked from a fresh start.
        harness.restart();
        harness.script(c.row.exponentials, c.row.reals);
        EXPECT_EQ(harness.outcome(), c.row.expected);
    }
}

}  // namespace
