/*
 * Checks how the progressive strategy draws a firing time for each candidate transition and lets
 * the earliest one act. The harness supplies scripted draws and records the ranges they were asked
 * for, so a test sees both the interval and the step made from it. A step reads "discrete" when it
 * fires without delay, "combined" when time passes first and "time" when nothing fires. One test
 * uses unscripted draws instead and checks their distribution over many steps.
 */
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"

#include "StrategyHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace strategytest;
using namespace testmodel;
using ::testing::ElementsAre;

// A transition whose guard holds on [2, 3], under an invariant until 6.
void window2To3(ModelBuilder& model) {
    // The clock starts at 0, so these bounds on the clock are also the bounds on the delay of the
    // first step.
    model.component("Clock")
        .clock("c")
        .initialMode("wait", guard(clockVar("c"), "<=", 6))
        .mode("done")
        .transition("wait", "done", when(guard(clockVar("c"), ">=", 2).require(clockVar("c"), "<=", 3)));
}

TEST(ProgressiveStratTest, TheFiringTimeIsDrawnOverTheEnablingWindowStretchedToTheInvariant) {
    struct Case {
        double draw;
        std::string expected;
    };
    // The delay is 2, the start of the window, plus the draw: 0.5 gives 2.5. A draw of 1.0 gives
    // 3, where the guard still holds, so the transition fires; 1.5 gives 3.5, which is past the
    // guard but within the invariant.
    const std::vector<Case> cases = {
        {0.0, "combined 2 tau: main (wait)->(done)"},
        {0.5, "combined 2.5 tau: main (wait)->(done)"},
        {1.0, "combined 3 tau: main (wait)->(done)"},
        // In the stretched part only time passes.
        {1.5, "time 3.5"},
        {4.0, "time 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        ModelBuilder model;
        window2To3(model);
        Harness<ProgressiveStrat> harness(model);
        harness.random->reals = {c.draw};
        EXPECT_EQ(harness.outcome(), c.expected);
        // The range is 6 - 2 = 4 wide, from the start of the window to the end of the invariant.
        EXPECT_THAT(harness.random->realRanges, ElementsAre(std::make_pair(0.0, 4.0)));
    }

    ModelBuilder model;
    window2To3(model);
    Harness<ProgressiveStrat> plain(model);
    // Without the stretching the range is just the window, 3 - 2 = 1 wide, so each draw in it
    // leads to a firing.
    plain.strategy.extendToOwnInvariant = 0;
    plain.random->reals = {0.5};
    EXPECT_EQ(plain.outcome(), "combined 2.5 tau: main (wait)->(done)");
    EXPECT_THAT(plain.random->realRanges, ElementsAre(std::make_pair(0.0, 1.0)));
}

// Over many fresh steps a quarter of the drawn times fall on [2, 3].
TEST(ProgressiveStratTest, TheFiringTimeIsUniformOverTheStretchedWindow) {
    ModelBuilder model;
    window2To3(model);
    Harness<ProgressiveStrat> harness(model, 17UL);
    const int steps = 4000;
    int combined = 0;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i) {
        // Puts the network back to its start, so that each delay is measured from clock 0 and the
        // steps are independent samples of the same window.
        harness.restart();
        const auto step = harness.step();
        const double delay = step->time();
        ASSERT_TRUE(2.0 <= delay && delay <= 6.0) << delay;
        // The type of the step tells whether a transition fired after the delay. It has to agree
        // with the guard, which ends at 3.
        const bool taken = dynamic_cast<const CombinedSimulationStep*>(step.get()) != nullptr;
        ASSERT_EQ(taken, delay <= 3.0) << delay;
        combined += taken ? 1 : 0;
        sum += delay;
    }
    // Binomial(4000, 1/4): deviation 27.4; uniform on [2, 6]: the mean's
    // deviation is 4 / sqrt(12 * 4000) = 0.018. Both within 4.5 of them.
    EXPECT_NEAR(combined, 1000, 124);
    EXPECT_NEAR(sum / steps, 4.0, 0.082);
}

// Two workers enabled now under invariants until 3, and a part that fails.
void workersAndPart(ModelBuilder& model) {
    // The workers have no guard, so their windows begin at 0 and end with the invariant at 3, and
    // this gives the range [0, 3] for both.
    model.component("Worker")
        .clock("c")
        .initialMode("wait", guard(clockVar("c"), "<=", 3))
        .mode("done")
        .transition("wait", "done");
    model.component("Part").errorPort("fail", 1.0).initialMode("ok").mode("broken").transition("ok", "broken",
                                                                                                on("fail"));
    model.component("System").initialMode("run").subcomponent("a", "Worker").subcomponent("b", "Worker").subcomponent(
        "part", "Part");
}

TEST(ProgressiveStratTest, TheEarliestDrawActsUnlessASampleComesStrictlyBefore) {
    struct Case {
        double sample;
        std::deque<double> draws;  // a, b
        std::deque<unsigned long> tie;
        std::string expected;
    };
    // The third field is used when both workers draw 0.7: an index of 1 picks b and 0 picks a. A
    // draw of 0.0 fires at once, without a delay. A sample of 0.5 beats 0.7 and the part fails,
    // but against a draw of 0.5 it loses, as it is not strictly earlier.
    const std::vector<Case> cases = {
        {5.0, {1.5, 0.7}, {}, "combined 0.7 tau: main.b (wait)->(done)"},
        {5.0, {0.7, 1.5}, {}, "combined 0.7 tau: main.a (wait)->(done)"},
        {5.0, {0.7, 0.7}, {1}, "combined 0.7 tau: main.b (wait)->(done)"},
        {5.0, {0.7, 0.7}, {0}, "combined 0.7 tau: main.a (wait)->(done)"},
        {5.0, {0.0, 0.7}, {}, "discrete tau: main.a (wait)->(done)"},
        {0.5, {0.7, 1.5}, {}, "combined 0.5 fail: main.part (ok)->(broken)"},
        {0.5, {1.5, 0.5}, {}, "combined 0.5 tau: main.b (wait)->(done)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ModelBuilder model;
        workersAndPart(model);
        Harness<ProgressiveStrat> harness(model);
        harness.script({c.sample}, c.draws, c.tie);
        EXPECT_EQ(harness.outcome(), c.expected);
        EXPECT_TRUE(harness.random->indices.empty());
        // Both workers draw in every case, also when the failure comes first and neither of them
        // acts.
        EXPECT_THAT(harness.random->realRanges, ElementsAre(std::make_pair(0.0, 3.0), std::make_pair(0.0, 3.0)));
    }
}

TEST(ProgressiveStratTest, OnlyTheEarliestCandidateOfAnAutomatonRemains) {
    struct Case {
        int earliestPerAutomaton;
        std::deque<double> draws;  // left, right
        std::deque<unsigned long> tie;
        std::string expected;
    };
    // With the setting at 1, equal draws within one automaton go to the transition declared first
    // and need no tie draw. With 0 both stay candidates, and the index 1 picks "right". When the
    // draws differ, as with 2.0 and 1.0, the earlier one wins under either setting.
    const std::vector<Case> cases = {
        {1, {2.0, 1.0}, {}, "combined 1 tau: main (wait)->(right)"},
        {1, {1.0, 1.0}, {}, "combined 1 tau: main (wait)->(left)"},
        {0, {1.0, 1.0}, {1}, "combined 1 tau: main (wait)->(right)"},
        {0, {2.0, 1.0}, {}, "combined 1 tau: main (wait)->(right)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ModelBuilder model;
        model.component("Chooser")
            .clock("c")
            .initialMode("wait", guard(clockVar("c"), "<=", 3))
            .mode("left")
            .mode("right")
            .transition("wait", "left")
            .transition("wait", "right");
        Harness<ProgressiveStrat> harness(model);
        harness.strategy.earliestPerAutomaton = c.earliestPerAutomaton;
        harness.script({}, c.draws, c.tie);
        EXPECT_EQ(harness.outcome(), c.expected);
        // The row with a tie draw must use it up, which shows that the choice was left to chance
        // there.
        EXPECT_TRUE(harness.random->indices.empty());
    }
}

}  // namespace
