#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/algorithms/simulators/strategies/EventsFirstStrat.h"
#include "torvel/algorithms/simulators/strategies/LocalStrat.h"
#include "torvel/algorithms/simulators/strategies/MaxTimeProgressStrat.h"
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"
#include "torvel/datastructures/eda/GlobalConfigurationSnapshot.h"

#include "SimulatorModels.h"
#include "TestFormulas.h"
#include "TestNetwork.h"

#include "LogCapture.h"
#include "PrintedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testformula;
using namespace testmodel;
using namespace simulatormodels;
using testsupport::printed;

// The steps of a trace, one "delay", "from->to" or "delay from->to" each,
// separated by ", ".
std::string stepsOf(const SimulationTrace& trace) {
    std::ostringstream text;
    const char* separator = "";
    for (const auto& step : trace.steps) {
        text << separator;
        separator = ", ";
        const auto* discrete = dynamic_cast<const DiscreteSimulationStep*>(step.get());
        if (dynamic_cast<const TimeSimulationStep*>(step.get()) != nullptr) {
            text << step->time() << (discrete != nullptr ? " " : "");
        }
        if (discrete != nullptr) {
            const RealisedTransition* transition = discrete->transitions.front().second;
            text << transition->source->name << "->" << transition->target->name;
        }
    }
    return text.str();
}

// The outcome of one run: the progress it wrote, its result or the text of
// the abort_exception, and its trace.
struct Outcome {
    std::string progress;
    std::string result;  // "true", "false" or "abort: " and the text
    std::string trace;  // as stepsOf writes it
    double time;
};

// A simulator over the model under the strategy; the propositions of the
// formulas it runs are bound to its value store.
class SimulatorHarness {
public:
    SimulatorHarness(ModelBuilder& model, const SimulationStrategy& prototype)
        : simulator(model.root(), &prototype) {
        simulator.strategy->getRandomGenerator()->reseed(1);
    }

    // The formula bound to this simulator, owned by the caller.
    Formula bound(CSLFormula* formula) {
        const Formula given(formula);
        simulator.setProperty(given.get());
        return std::move(simulator.property);
    }

    Outcome run(CSLFormula* formula) {
        const Formula property = bound(formula);
        Outcome outcome;
        testing::internal::CaptureStdout();
        try {
            outcome.result = simulator.performRun(property.get()) ? "true" : "false";
        } catch (const abort_exception& e) {
            outcome.result = std::string("abort: ") + e.what();
        }
        outcome.progress = testing::internal::GetCapturedStdout();
        outcome.trace = stepsOf(simulator.trace);
        outcome.time = simulator.currentTime();
        return outcome;
    }

    EDA& root() const { return *simulator.network->rootEda; }
    std::string mode() const { return root().currentMode->name; }

    Simulator simulator;
};

TEST(SimulatorTest, TheStepBoundCountsEvaluations) {
    ModelBuilder model;
    stages(model);
    AsapStrat asap;
    struct Case {
        const char* name;
        unsigned int bound;
        bool ignore;
        const char* decidedIn;  // the mode whose evaluation decides
        std::string progress;
        std::string result;
        std::size_t steps;
    };
    const std::string exceeded = "abort: The step bound has been exceeded";
    const Case cases[] = {
        {"no evaluation at all", 0, true, "s0", "b", "false", 0},
        {"no evaluation, bound error", 0, false, "s0", "b", exceeded, 0},
        {"decided in the initial state", 1, false, "s0", ".", "true", 0},
        {"one evaluation, undecided", 1, true, "s2", "b", "false", 0},
        {"decided at the last evaluation", 3, false, "s2", ".", "true", 2},
        {"one evaluation short", 2, true, "s2", "b", "false", 1},
        {"one evaluation short, bound error", 2, false, "s2", "b", exceeded, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorHarness harness(model, asap);
        harness.simulator.stepBound = c.bound;
        harness.simulator.ignoreBoundError = c.ignore;
        const Outcome outcome = harness.run(until(tt(), inMode(c.decidedIn), 0, 10));
        EXPECT_EQ(outcome.progress, c.progress);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(harness.simulator.trace.steps.size(), c.steps);
    }
}

TEST(SimulatorTest, AReachedStepBoundIsLoggedWithTheTraceAndTheState) {
    ModelBuilder model;
    stages(model);
    AsapStrat asap;
    SimulatorHarness harness(model, asap);
    harness.simulator.stepBound = 2;
    testsupport::LogCapture log("root.sim", log4cplus::WARN_LOG_LEVEL);
    harness.run(until(tt(), inMode("s3"), 0, 10));
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ERROR Simulator exceeded step bound");
    EXPECT_EQ(lines[1], "WARN Simulator trace: " + printed(harness.simulator.trace));
    EXPECT_EQ(lines[2].rfind("WARN Current state:\nEDANetwork(", 0), 0u) << lines[2];
}

TEST(SimulatorTest, ADeadlockEndsTheTraceOrTheSimulation) {
    ModelBuilder model;
    timeLockedTransition(model);
    AsapStrat asap;
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "disallowed");
        SimulatorHarness harness(model, asap);
        harness.simulator.allowDeadlock = allowed;
        testsupport::LogCapture log("root.sim", log4cplus::ERROR_LOG_LEVEL);
        const Outcome outcome = harness.run(until(tt(), inMode("s1"), 0, 10));
        EXPECT_EQ(outcome.progress, "d");
        if (allowed) {
            EXPECT_EQ(outcome.result, "false");
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(outcome.result, "abort: A deadlock occurred");
            EXPECT_EQ(log.lines(), std::vector<std::string>{
                                       "ERROR Simulator deadlocked: No possible simulation step found: Action lock"});
        }
    }
}

// The meaning of until on traces of the stages: the left operand must hold
// at every evaluation before the right one holds inside the window.
TEST(SimulatorTest, UntilFailsWhenItsLeftOperandFailsBeforeTheRightOneHolds) {
    ModelBuilder model;
    stages(model);
    AsapStrat asap;
    struct Case {
        const char* name;
        std::function<CSLFormula*()> formula;
        std::string result;
        double time;  // when it was decided
    };
    const Case cases[] = {
        {"left fails inside the window before right holds",
         [] { return until(negation(inMode("s2")), inMode("s3"), 1.5, 5); }, "false", 2},
        {"left holds until right holds", [] { return until(negation(inMode("s3")), inMode("s2"), 1.5, 5); }, "true",
         2},
        {"left fails inside the window, right never held",
         [] { return until(inMode("s0"), inMode("s2"), 0.5, 5); }, "false", 1},
        {"left fails before the window", [] { return until(inMode("s0"), inMode("s2"), 1.5, 5); }, "false", 1},
        {"right holds once the window opens", [] { return until(tt(), inMode("s2"), 2, 5); }, "true", 2},
        {"right holds only after the window", [] { return until(tt(), inMode("s3"), 0, 2.5); }, "false", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorHarness harness(model, asap);
        const Outcome outcome = harness.run(c.formula());
        EXPECT_EQ(outcome.progress, ".");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.time, c.time);
    }
}

TEST(SimulatorTest, NextIsDecidedAtTheFirstStepThatTakesATransition) {
    ModelBuilder model;
    stages(model);
    AsapStrat asap;
    EventsFirstStrat eventsFirst;
    struct Case {
        const char* name;
        const SimulationStrategy* strategy;
        std::function<CSLFormula*()> formula;
        std::string result;
        std::string trace;
    };
    const Case cases[] = {
        // asap: time 1 and the transition to s1 in one step.
        {"operand holds after the first step", &asap, [] { return next(inMode("s1"), 0.5, 2); }, "true", "1 s0->s1"},
        {"operand holds only after a later step", &asap, [] { return next(inMode("s2"), 0.5, 2); }, "false", "1 s0->s1"},
        {"first step ends before the window", &asap, [] { return next(inMode("s1"), 1.5, 3); }, "false", "1 s0->s1"},
        {"first step ends beyond the window", &asap, [] { return next(inMode("s1"), 0, 0.5); }, "false", "1 s0->s1"},
        // events first: time passes to the end of the invariant of s0 in a
        // step of its own, then the transition is taken.
        {"time alone decides nothing", &eventsFirst, [] { return next(inMode("s1"), 0, 2); }, "true", "1, s0->s1"},
        {"time alone carries beyond the window", &eventsFirst, [] { return next(inMode("s1"), 0, 0.5); }, "false", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorHarness harness(model, *c.strategy);
        const Outcome outcome = harness.run(c.formula());
        EXPECT_EQ(outcome.progress, ".");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.trace, c.trace);
    }
}

TEST(SimulatorTest, InAStateNothingLeavesTimePassesToTheMomentsOfTheWindow) {
    ModelBuilder model;
    absorbing(model, false);
    AsapStrat asap;
    struct Case {
        const char* name;
        std::function<CSLFormula*()> formula;
        std::string result;
        std::vector<double> times;  // of the evaluations after the step into A
    };
    const double beyond = std::nextafter(1.0, 2.0);
    const Case cases[] = {
        {"entered before the window", [] { return until(tt(), inMode("A"), 0.5, 1); }, "true", {0.25, 0.5}},
        {"never again in s0", [] { return until(tt(), inMode("s0"), 0.5, 1); }, "false", {0.25, 0.5, 1, beyond}},
        {"a window without end", [] { return until(tt(), inMode("s0"), 0.5, TimeInterval::INF_TIME); }, "false",
         {0.25, 0.5, TimeInterval::INF_TIME}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorHarness harness(model, asap);
        const Outcome outcome = harness.run(c.formula());
        EXPECT_EQ(outcome.progress, ".");
        EXPECT_EQ(outcome.result, c.result);
        std::vector<double> times;
        double time = 0.0;
        for (const auto& step : harness.simulator.trace.steps) {
            time += step->time();
            times.push_back(time);
        }
        EXPECT_EQ(times, c.times);
        EXPECT_EQ(harness.mode(), "A");
    }
}

// States that nothing can ever leave while time passes without end: without
// any exit, or with exits that are active but can never be taken. Asap and
// progressive would end the trace in a deadlock there, events first, max
// time and local would let all of time pass in one step, beyond the window
// of the formula.
TEST(SimulatorTest, EveryStrategyStopsAtTheMomentsOfTheWindowInAStateNothingLeaves) {
    struct Stuck {
        const char* name;
        std::function<void(ModelBuilder&)> build;  // starts in "A", which leads to "s0"
    };
    const Stuck states[] = {
        {"no exit", [](ModelBuilder& model) { model.component("Idle").clock("c").initialMode("A").mode("s0"); }},
        {"an exit whose guard never holds",
         [](ModelBuilder& model) {
             model.component("Idle").data(ZarnIntTag, "n", 0).initialMode("A").mode("s0").transition(
                 "A", "s0", when(guard(intVar("n") > 5)));
         }},
        {"a probabilistic exit whose guard never holds",
         [](ModelBuilder& model) {
             model.component("Idle")
                 .data(ZarnIntTag, "n", 0)
                 .errorPort("repair", 1.0)
                 .initialMode("A")
                 .mode("s0")
                 .transition("A", "s0", on("repair").when(guard(intVar("n") > 5)));
         }},
        {"a blocking out port that nothing receives",
         [](ModelBuilder& model) {
             model.component("Sink").inEventPort("take").initialMode("idle").mode("got");
             model.component("Idle")
                 .outEventPort("send")
                 .initialMode("A")
                 .mode("s0")
                 .subcomponent("sink", "Sink")
                 .eventConnection("send", "sink.take")
                 .transition("A", "s0", on("send"));
         }},
    };
    AsapStrat asap;
    EventsFirstStrat eventsFirst;
    LocalStrat local;
    MaxTimeProgressStrat maxTime;
    ProgressiveStrat progressive;
    const SimulationStrategy* strategies[] = {&asap, &eventsFirst, &local, &maxTime, &progressive};
    for (const Stuck& state : states) {
        SCOPED_TRACE(state.name);
        ModelBuilder model;
        state.build(model);
        for (const SimulationStrategy* strategy : strategies) {
            SCOPED_TRACE(strategy->name());
            SimulatorHarness harness(model, *strategy);
            Outcome outcome = harness.run(until(tt(), inMode("A"), 5, 10));
            EXPECT_EQ(outcome.progress, ".");
            EXPECT_EQ(outcome.result, "true");
            EXPECT_EQ(outcome.time, 5.0);
            outcome = harness.run(until(tt(), inMode("s0"), 5, 10));
            EXPECT_EQ(outcome.progress, ".");
            EXPECT_EQ(outcome.result, "false");
            EXPECT_EQ(outcome.time, std::nextafter(10.0, 11.0));
            EXPECT_EQ(harness.mode(), "A");
        }
    }
}

TEST(SimulatorTest, AStateWhoseInvariantEndsIsStillADeadlock) {
    ModelBuilder model;
    absorbing(model, true);
    AsapStrat asap;
    SimulatorHarness harness(model, asap);
    const Outcome outcome = harness.run(until(tt(), inMode("A"), 0.5, 1));
    EXPECT_EQ(outcome.progress, "d");
    EXPECT_EQ(outcome.result, "false");
    EXPECT_EQ(outcome.time, 0.25);
    harness.simulator.allowDeadlock = false;
    EXPECT_EQ(harness.run(until(tt(), inMode("A"), 0.5, 1)).result, "abort: A deadlock occurred");
}

TEST(SimulatorTest, ANestedEstimateStartsAtThePushedStateAndRestoresTimeAndConfiguration) {
    ModelBuilder model;
    stages(model);
    AsapStrat asap;
    SimulatorHarness harness(model, asap);
    Simulator& simulator = harness.simulator;
    simulator.reset();
    simulator.trace.addStep(simulator.strategy->executeStep());
    ASSERT_EQ(harness.mode(), "s1");
    ASSERT_EQ(simulator.currentTime(), 1.0);
    const std::string trace = printed(simulator.trace);

    const Formula inS1Now = harness.bound(until(tt(), inMode("s1"), 0, 0));
    const Formula s2WithinHalf = harness.bound(until(tt(), inMode("s2"), 0, 0.5));
    const Formula s2WithinOne = harness.bound(until(tt(), inMode("s2"), 0, 1));
    const testsupport::LogCapture quiet("root", log4cplus::WARN_LOG_LEVEL);
    testsupport::LogCapture log("root.sim", log4cplus::INFO_LOG_LEVEL);
    testing::internal::CaptureStdout();
    simulator.pushState();
    EXPECT_EQ(simulator.currentTime(), 0.0);
    // Time bounds count from the estimate, in the configuration of s1.
    EXPECT_EQ(simulator.evaluate(inS1Now.get()), 1.0);
    EXPECT_EQ(simulator.evaluate(s2WithinHalf.get()), 0.0);
    EXPECT_EQ(simulator.evaluate(s2WithinOne.get()), 1.0);
    simulator.popState();
    const std::string progress = testing::internal::GetCapturedStdout();

    EXPECT_EQ(progress, std::string(3 * Simulator::nestedRuns, '.'));
    EXPECT_EQ(simulator.currentTime(), 1.0);
    EXPECT_EQ(printed(simulator.trace), trace);
    EXPECT_EQ(harness.mode(), "s1");
    EXPECT_EQ(testnetwork::valueOf<ZarnClock>(harness.root(), "c"), 1.0);
    EXPECT_TRUE(simulator.network->pushedStates.empty());
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), "INFO Pushing simulator state");
    EXPECT_EQ(lines[1], "ERROR Statistical uncertainty ignored for nested formula");
    EXPECT_EQ(lines.back(), "INFO Popping simulator state");
}

TEST(SimulatorTest, TheFullPassEstimatesNestedOperatorsWhereTheQuickPassCannotDecide) {
    ModelBuilder model;
    stages(model);
    AsapStrat asap;
    SimulatorHarness harness(model, asap);
    const testsupport::LogCapture quiet("root", log4cplus::WARN_LOG_LEVEL);
    // In s1, and s2 is reached within 1 from there: holds at time 1 (not at
    // time 0, where the nested estimate from s0 gives 0).
    const Outcome outcome = harness.run(until(
        tt(),
        binary<CSLAnd>(inMode("s1"), probability(CSLProbabilityStateFormula::GreaterOrEqual, 0.5,
                                                 until(tt(), inMode("s2"), 0, 1))),
        0, 10));
    EXPECT_EQ(outcome.result, "true");
    EXPECT_EQ(outcome.time, 1.0);
    EXPECT_EQ(outcome.progress, std::string(2 * Simulator::nestedRuns + 1, '.'));
    EXPECT_EQ(harness.mode(), "s1");
    EXPECT_TRUE(harness.simulator.network->pushedStates.empty());
}

// Models where a step lets time pass and then finds nothing to take, so that
// only time passes from then on; their clock c is never reset, so it reads
// the time elapsed.

// A fault of rate 1 that can leave "ok" only while c <= 1: a sample after 1
// finds nothing to fire, and then the unit stays "ok" for ever, which it
// does with probability e^-1.
void lateFault(ModelBuilder& model) {
    model.component("Unit")
        .clock("c")
        .errorPort("fault", 1.0)
        .initialMode("ok")
        .mode("failed")
        .transition("ok", "failed", on("fault").when(guard(clockVar("c"), "<=", 1)));
}

// The subcomponent u1 fails at rate 1 into "broken", whose invariant c <= 1
// has failed after 1; from "broken" it goes on to "repaired" at once. So it
// stays "ok" for ever with probability e^-1. The root has a clock of its
// own.
void faultIntoABrokenInvariant(ModelBuilder& model) {
    model.component("Unit")
        .clock("c")
        .errorPort("fault", 1.0)
        .initialMode("ok")
        .mode("broken", guard(clockVar("c"), "<=", 1))
        .mode("repaired")
        .transition("ok", "broken", on("fault"))
        .transition("broken", "repaired");
    model.component("System").clock("t").initialMode("on").subcomponent("u1", "Unit");
}

struct ClockCase {
    std::string name;
    std::function<void(ModelBuilder&)> build;
    std::function<SimulationStrategy*()> strategy;
    std::function<CSLFormula*()> formula;
    double exact;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockValueTest : public testing::TestWithParam<ClockCase> {};

// Runs of a fixed seed against the exact value: exactly for 0 and 1, within
// 4.5 standard deviations otherwise.
TEST_P(ClockValueTest, ClocksAgreeWithTheTimeOfTheTrace) {
    const ClockCase& c = GetParam();
    ModelBuilder model;
    c.build(model);
    const std::unique_ptr<SimulationStrategy> strategy(c.strategy());
    SimulatorHarness harness(model, *strategy);
    Simulator& simulator = harness.simulator;
    const Formula property = harness.bound(c.formula());
    std::string progress;
    simulator.progressText = &progress;
    simulator.allowDeadlock = false;  // none is expected
    const unsigned int runs = 2000;
    unsigned int hits = 0;
    for (unsigned int run = 0; run < runs; ++run) {
        ASSERT_NO_THROW(hits += simulator.performRun(property.get()) ? 1 : 0) << "run " << run;
    }
    EXPECT_EQ(progress, std::string(runs, '.'));
    const double ratio = hits / static_cast<double>(runs);
    if (c.exact == 0.0 || c.exact == 1.0) {
        EXPECT_EQ(ratio, c.exact);
    } else {
        EXPECT_NEAR(ratio, c.exact, 4.5 * std::sqrt(c.exact * (1.0 - c.exact) / runs));
    }
}

// Each model under the strategies that meet the step, with properties of
// its clocks: one that a clock could meet only ahead of the time, one that
// it meets in a window once only time passes.
std::vector<ClockCase> clockCases() {
    using Make = std::function<SimulationStrategy*()>;
    const std::pair<std::string, Make> asap{"Asap", [] { return new AsapStrat; }};
    const std::vector<std::pair<std::string, Make>> everyStrategy{
        asap,
        {"EventsFirst", [] { return new EventsFirstStrat; }},
        {"Local", [] { return new LocalStrat; }},
        {"MaxTime", [] { return new MaxTimeProgressStrat; }},
        {"Progressive", [] { return new ProgressiveStrat; }},
    };
    struct Property {
        std::string name;
        std::function<CSLFormula*()> formula;
        double exact;
    };
    struct Model {
        std::string name;
        std::function<void(ModelBuilder&)> build;
        std::vector<std::pair<std::string, Make>> strategies;
        std::vector<Property> properties;
    };
    const double noFaultByOne = std::exp(-1.0);
    const Model models[] = {
        {"SampleAfterTheGuard",
         lateFault,
         everyStrategy,
         {{"ClockNeverAheadOfTime", [] { return until(tt(), prop(clockVar("c") >= 2.5), 0, 2); }, 0.0},
          {"ClockInItsWindow",
           [] { return until(tt(), binary<CSLAnd>(inMode("ok"), prop(clockVar("c") <= 5.5)), 5, 6); },
           noFaultByOne}}},
        {"AsapFailsAfterTime",
         assignmentBreaksTheTarget,
         {asap},
         {{"ClockNeverAheadOfTime", [] { return until(tt(), prop(clockVar("c") >= 1.5), 0, 1); }, 0.0},
          {"ClockInItsWindow",
           [] { return until(tt(), binary<CSLAnd>(inMode("a"), prop(clockVar("c") <= 3.5)), 3, 4); }, 1.0}}},
        {"SampleIntoABrokenInvariant",
         faultIntoABrokenInvariant,
         everyStrategy,
         {{"ClockNeverAheadOfTime", [] { return until(tt(), prop(clockVar("u1.c") >= 2), 0.25, 0.5); }, 0.0},
          {"ClockInItsWindow",
           [] {
               return until(tt(), binary<CSLAnd>(inMode("ok", "u1"), prop(clockVar("u1.c") <= 2.5)), 2, 3);
           },
           noFaultByOne}}},
    };
    std::vector<ClockCase> cases;
    for (const Model& model : models) {
        for (const auto& [strategyName, make] : model.strategies) {
            for (const Property& property : model.properties) {
                cases.push_back(ClockCase{model.name + "_" + strategyName + "_" + property.name, model.build, make,
                                          property.formula, property.exact});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(StepsThatFindNothingAfterTime, ClockValueTest, testing::ValuesIn(clockCases()),
                         [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

}  // namespace
