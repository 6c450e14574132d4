/*
 * Tests what the simulation strategies share: mapping a draw onto an interval, keeping one sample
 * per probabilistic error port, and choosing the next step from samples and timed transitions. A
 * scripted generator supplies most draws and records the rates and ranges asked for, so the tests
 * can prove that a draw did not happen as well as that it did. Some tests call generateSamples and
 * updateSamples directly and move the network by hand, while others run whole steps through the
 * harness and compare their descriptions. In both, a sample counts down while its automaton is
 * active and is never once used up.
 */
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"

#include "StrategyHarness.h"

#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace strategytest;
using namespace testmodel;
using testsupport::LogCapture;
using ::testing::ElementsAre;

constexpr double never = TimeInterval::INF_TIME;

TEST(SimulationStrategyTest, ADrawIsMappedOntoTheRangesOfTheInterval) {
    struct Case {
        std::vector<TimeRange> ranges;
        double draw;
        double expected;
        double length;  // the draw is made over [0, length]
    };
    // The draw is a distance along the ranges laid end to end. In the first case 3 uses up the
    // length 1 of [10, 11] and leaves 2, which gives 20 + 2 = 22. A draw of exactly 1 still
    // belongs to the first range and gives 11, not 20.
    const std::vector<Case> cases = {
        {{{10, 11}, {20, 25}}, 3.0, 22.0, 6.0},
        {{{10, 11}, {20, 25}}, 0.0, 10.0, 6.0},
        {{{10, 11}, {20, 25}}, 1.0, 11.0, 6.0},
        {{{10, 11}, {20, 25}}, 1.5, 20.5, 6.0},
        {{{2, 5}}, 1.0, 3.0, 3.0},
        // A draw that rounding carried past the end stays in the interval.
        {{{2, 5}}, 3.0, 5.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        AsapStrat strategy;
        auto* random = new ScriptedRandom;
        strategy.setRandomGenerator(random);
        random->reals = {c.draw};
        EXPECT_EQ(strategy.sampleFromInterval(TimeInterval::fromRanges(c.ranges)), c.expected);
        EXPECT_THAT(random->realRanges, ElementsAre(std::make_pair(0.0, c.length)));
    }
    AsapStrat strategy;
    // This generator has an empty script, so any real draw would throw: the empty interval must
    // yield 0 without one.
    strategy.setRandomGenerator(new ScriptedRandom);
    EXPECT_EQ(strategy.sampleFromInterval(TimeInterval::EmptyInterval), 0.0);
}

// A system that is on for 1 and off for 2 time units in turn; its part
// exists only while it is on and fails at a probabilistic moment.
void addBlinkingSystem(ModelBuilder& model, int reactivations = 0) {
    // The invariant and the guard meet at a single moment in each mode, c = 1 when on and c = 2
    // when off, and each switch resets the clock. The system's steps are therefore fixed, and just
    // the part's failure is left to chance.
    ComponentBuilder& part = model.component("Part")
                                 .errorPort("fail", 0.25)
                                 .initialMode("ok")
                                 .mode("broken")
                                 .transition("ok", "broken", on("fail"));
    if (reactivations == 2) {
        // Two reactivations leave the same mode, so returning to the on mode requires a choice
        // between them, which takes an integer draw.
        part.reactivation("ok", "ok").reactivation("ok", "broken");
    }
    model.component("System")
        .clock("c")
        .initialMode("on", guard(clockVar("c"), "<=", 1))
        .mode("off", guard(clockVar("c"), "<=", 2))
        .transition("on", "off", when(guard(clockVar("c"), ">=", 1)).then(clockVar("c"), 0.0))
        .transition("off", "on", when(guard(clockVar("c"), ">=", 2)).then(clockVar("c"), 0.0))
        .subcomponent("part", "Part", {"on"});
}

TEST(SimulationStrategyTest, EveryProbabilisticPortHasOneEntryAndClonesStartWithout) {
    ModelBuilder model;
    model.component("Pump").errorPort("leak", 0.5).errorPort("silent").errorPort("jam", 2.0).initialMode("ok");
    model.component("System").errorPort("fail", 1.0).initialMode("run").subcomponent("p", "Pump").subcomponent(
        "q", "Pump");
    Harness<ProgressiveStrat> harness(model, 5UL);
    std::vector<std::string> entries;
    // The port "silent" has no rate and so gets no entry, while both pumps get their own entries
    // for the same port names.
    for (const auto& [time, port] : harness.strategy.samples) {
        EXPECT_EQ(time, never);
        entries.push_back(port.first->identifier() + '.' + port.second->name);
    }
    // Ports of a component in the order of their names.
    EXPECT_THAT(entries, ElementsAre("main.fail", "main.p.jam", "main.p.leak", "main.q.jam", "main.q.leak"));

    // Changed before cloning, so that the clone's 0 shows the setting was copied from this object.
    harness.strategy.earliestPerAutomaton = 0;
    const std::unique_ptr<SimulationStrategy> clone(harness.strategy.clone());
    auto* progressive = dynamic_cast<ProgressiveStrat*>(clone.get());
    ASSERT_NE(progressive, nullptr);
    EXPECT_EQ(clone->name(), "ProgressiveStrat");
    EXPECT_TRUE(clone->samples.empty());
    EXPECT_EQ(clone->network, harness.network.network.get());
    EXPECT_NE(clone->getRandomGenerator(), nullptr);
    EXPECT_NE(clone->getRandomGenerator(), harness.strategy.getRandomGenerator());
    EXPECT_EQ(progressive->earliestPerAutomaton, 0);
    EXPECT_EQ(progressive->extendToOwnInvariant, 1);

    ModelBuilder plain;
    plain.component("Lamp").initialMode("off");
    Harness<AsapStrat> none(plain);
    EXPECT_TRUE(none.strategy.samples.empty());
    const SimulationStrategy::Sample first = none.strategy.getFirstSample();
    EXPECT_EQ(first.first, never);
    EXPECT_EQ(first.second.first, nullptr);
    EXPECT_EQ(first.second.second, nullptr);
}

TEST(SimulationStrategyTest, SamplesAgeOnlyWhileTheirAutomatonIsActive) {
    ModelBuilder model;
    addBlinkingSystem(model);
    Harness<AsapStrat> harness(model);
    // A reference into the vector: it follows the strategy's changes, but holds only while the
    // vector is not resized.
    double& sample = harness.strategy.samples.at(0).first;

    // The part can fail from the start: the first pass draws its sample.
    harness.random->exponentials = {3.0};
    harness.strategy.generateSamples();
    EXPECT_EQ(sample, 3.0);
    harness.strategy.updateSamples(0.0);
    EXPECT_EQ(sample, 3.0);
    harness.strategy.updateSamples(1.0);
    EXPECT_EQ(sample, 2.0);

    // No sample stays no sample, however long the delay.
    sample = never;
    // Subtracting a large enough delay would alter the marker value, and an infinite one would
    // destroy it, so an absent sample must be left out of the arithmetic.
    for (const double delay : {1.0, 0x1p968, 0x1p969, 1e300, std::numeric_limits<double>::infinity()}) {
        harness.strategy.updateSamples(delay);
        EXPECT_EQ(sample, never) << delay;
    }

    sample = 1.0;
    {
        LogCapture log("root.sim.strat", log4cplus::WARN_LOG_LEVEL);
        // Ageing 1.0 by 1.5 would leave -0.5, which is not a usable time; the sample is dropped
        // and a warning logged.
        harness.strategy.updateSamples(1.5);
        EXPECT_THAT(log.lines(), ElementsAre("WARN Sample became negative!"));
    }
    EXPECT_EQ(sample, never);

    // Switched off, the part keeps its sample unaged.
    sample = 2.0;
    EDA& system = harness.eda("main");
    // The clock has to reach 1 before the guard of the switch holds. Moving the network directly
    // bypasses the strategy, so the sample is not aged by this delay.
    harness.network.network->takeTimedTransition(1.0);
    harness.network.network->takeEventTransition({{&system, testnetwork::transitionOf(system, "on", "off")}});
    ASSERT_FALSE(harness.eda("main.part").active);
    harness.strategy.updateSamples(1.0);
    harness.strategy.generateSamples();
    EXPECT_EQ(sample, 2.0);

    // The part is back but cannot fail any more: its sample is dropped.
    harness.network.network->takeTimedTransition(2.0);
    harness.network.network->takeEventTransition({{&system, testnetwork::transitionOf(system, "off", "on")}});
    EDA& part = harness.eda("main.part");
    harness.network.network->takeEventTransition({{&part, testnetwork::transitionOf(part, "ok", "broken")}});
    harness.strategy.generateSamples();
    EXPECT_EQ(sample, never);
    // One rate in the whole test: neither the frozen sample nor the part that can no longer fail
    // led to another draw.
    EXPECT_THAT(harness.random->rates, ElementsAre(0.25));

    harness.strategy.samples.at(0).first = 4.0;
    harness.strategy.reset();
    EXPECT_EQ(harness.strategy.samples.at(0).first, never);
}

// The part's failure time is drawn once, 2.5 from the start. It passes
// 1 while the system is on, waits while it is off, passes 1 more, and the
// remaining 0.5 fire in the third on-phase.
TEST(SimulationStrategyTest, AFrozenSampleResumesWithItsRemainingTime) {
    ModelBuilder model;
    addBlinkingSystem(model);
    Harness<AsapStrat> harness(model);
    harness.random->exponentials = {2.5};
    const double& sample = harness.strategy.samples.at(0).first;

    EXPECT_EQ(describe(*harness.step()), "combined 1 tau: main (on)->(off)");
    EXPECT_EQ(sample, 1.5);
    EXPECT_EQ(describe(*harness.step()), "combined 2 tau: main (off)->(on)");
    EXPECT_EQ(sample, 1.5);
    EXPECT_EQ(describe(*harness.step()), "combined 1 tau: main (on)->(off)");
    EXPECT_EQ(sample, 0.5);
    EXPECT_EQ(describe(*harness.step()), "combined 2 tau: main (off)->(on)");
    EXPECT_EQ(describe(*harness.step()), "combined 0.5 fail: main.part (ok)->(broken)");
    EXPECT_EQ(sample, never);
    // The script held a single value, so drawing again after an off-phase would have thrown; the
    // 2.5 was spent as 1 + 1 + 0.5.
    EXPECT_THAT(harness.random->rates, ElementsAre(0.25));
}

TEST(SimulationStrategyTest, AFiredEntryIsSampledAnewAtTheNextStep) {
    ModelBuilder model;
    model.component("Ticker")
        .errorPort("tick", 2.0)
        .data(ZarnIntTag, "n")
        .initialMode("run")
        .transition("run", "run", on("tick").then(intVar("n"), intVar("n") + 1));
    Harness<AsapStrat> harness(model);
    // One value for each step: the second is needed because firing clears the entry even though
    // the automaton returns to the same mode.
    harness.random->exponentials = {0.5, 0.75};
    EXPECT_EQ(describe(*harness.step()), "combined 0.5 tick: main (run)->(run)");
    EXPECT_EQ(harness.strategy.samples.at(0).first, never);
    EXPECT_EQ(describe(*harness.step()), "combined 0.75 tick: main (run)->(run)");
    EXPECT_THAT(harness.random->rates, ElementsAre(2.0, 2.0));
    EXPECT_EQ(testnetwork::valueOf<ZarnInt>(harness.eda("main"), "n"), 2);
}

TEST(SimulationStrategyTest, APendingReactivationIsTheNextStepAndDrawsNoSample) {
    ModelBuilder model;
    addBlinkingSystem(model, 2);
    Harness<AsapStrat> harness(model);
    harness.random->exponentials = {5.0};
    EXPECT_EQ(describe(*harness.step()), "combined 1 tau: main (on)->(off)");
    EXPECT_EQ(describe(*harness.step()), "combined 2 tau: main (off)->(on)");
    ASSERT_TRUE(harness.network.network->reactivationPending);

    // Index 1 picks the second reactivation, the one to "broken". The script is filled only now,
    // so a choice among several candidates in the two earlier steps would have thrown.
    harness.random->indices = {1};
    EXPECT_EQ(describe(*harness.step()), "discrete @activation: main.part (ok)->(broken)");
    EXPECT_FALSE(harness.network.network->reactivationPending);
    EXPECT_THAT(harness.random->rates, ElementsAre(0.25));
    // The sample of the switched-off time stays, not aged by the
    // reactivation; the broken part no longer listens to it.
    EXPECT_EQ(harness.strategy.samples.at(0).first, 4.0);
}

}  // namespace
