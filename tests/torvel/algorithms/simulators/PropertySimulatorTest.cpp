#include "torvel/algorithms/simulators/PropertySimulator.h"
#include "torvel/algorithms/simulators/SimulationGenerator.h"
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/algorithms/simulators/strategies/SimulationExceptions.h"

#include "SimulatorModels.h"
#include "TestFormulas.h"
#include "TestNetwork.h"

#include "LogCapture.h"
#include "PrintedText.h"
#include "Uniformisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace testformula;
using namespace testmodel;
using namespace simulatormodels;

// Every result in the order received.
class RecordingGenerator : public SimulationGenerator {
public:
    explicit RecordingGenerator(std::size_t wanted) : wanted(wanted) {}
    void reset() override { results.clear(); }
    void addResult(bool result) override { results.push_back(result); }
    bool done() override { return results.size() >= wanted; }

    const std::size_t wanted;
    std::vector<bool> results;
};

// Estimates over a model under asap with a fixed seed; the progress it
// writes and the log of its workers are kept.
struct Estimation {
    Estimation(ModelBuilder& model, unsigned int threads, unsigned long seed = 1)
        : simulator(model.root(), new AsapStrat, threads) {
        simulator.seed = seed;
    }

    // Runs the simulation; the text of an abort_exception, or "".
    std::string run(CSLFormula* pathFormula, SimulationGenerator& generator) {
        const Formula formula(pathFormula);
        std::string aborted;
        testing::internal::CaptureStdout();
        try {
            simulator.executeSimulation(formula.get(), &generator);
        } catch (const abort_exception& e) {
            aborted = e.what();
        }
        progress = testing::internal::GetCapturedStdout();
        return aborted;
    }

    // The debug lines of every part would dominate the run time.
    const testsupport::LogCapture quiet{"root", log4cplus::WARN_LOG_LEVEL};
    testsupport::LogCapture log{"root.propsim", log4cplus::INFO_LOG_LEVEL};
    PropertySimulator simulator;
    std::string progress;
};

TEST(PropertySimulatorTest, TheGeneratorReceivesCompleteRoundsOnly) {
    ModelBuilder model;
    failingPart(model, 1.0);
    const struct {
        unsigned int threads;
        unsigned int received;
    } cases[] = {{4, 740}, {1, 738}, {3, 738}, {5, 740}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threads);
        Estimation estimation(model, c.threads);
        ChernoffGenerator generator(0.05, 0.95);
        ASSERT_EQ(generator.requiredCount, 738u);
        EXPECT_EQ(estimation.run(until(tt(), tt(), 0, 1), generator), "");
        EXPECT_EQ(generator.count, c.received);
        EXPECT_EQ(generator.successes, c.received);
        // One character per trace received, and a line end when all have
        // ended.
        EXPECT_EQ(estimation.progress, std::string(c.received, '.') + "\n");
        // Nothing is left for the next property.
        for (const auto& queue : estimation.simulator.resultQueues) {
            EXPECT_TRUE(queue.empty());
        }
    }
}

TEST(PropertySimulatorTest, WorkerIGetsTheSeedPlusIAndItsResultsComeIthInEachRound) {
    ModelBuilder model;
    failingPart(model, 1.0);
    auto results = [&model](unsigned int threads, unsigned long seed, std::size_t count) {
        Estimation estimation(model, threads, seed);
        RecordingGenerator generator(count);
        EXPECT_EQ(estimation.run(until(tt(), inMode("failed"), 0, 0.7), generator), "");
        return generator.results;
    };
    const std::vector<bool> together = results(4, 7, 400);
    ASSERT_EQ(together.size(), 400u);
    auto ofWorker = [&together](std::size_t worker) {
        std::vector<bool> own;
        for (std::size_t i = worker; i < together.size(); i += 4) {
            own.push_back(together[i]);
        }
        return own;
    };
    EXPECT_EQ(ofWorker(0), results(1, 7, 100));
    EXPECT_EQ(ofWorker(3), results(1, 10, 100));
    EXPECT_NE(ofWorker(0), ofWorker(3));
    // Seed 0: every worker from the random device.
    EXPECT_NE(results(1, 0, 200), results(1, 0, 200));
}

TEST(PropertySimulatorTest, AWorkerThatAbortsEndsTheSimulationOfTheProperty) {
    ModelBuilder model;
    timeLockedTransition(model);
    Estimation estimation(model, 2);
    estimation.simulator.allowDeadlock = false;
    StaticGenerator generator(1000);
    EXPECT_EQ(estimation.run(until(tt(), inMode("s1"), 0, 10), generator), "Exception occurred during simulation");

    const std::vector<std::string> lines = estimation.log.lines();
    auto has = [&lines](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    // Every trace deadlocks; a worker that starts after another aborted
    // runs none, so one or both report the deadlock, each at most once.
    const long deadlocks0 = has("INFO Simulation thread 0 aborted: A deadlock occurred");
    const long deadlocks1 = has("INFO Simulation thread 1 aborted: A deadlock occurred");
    EXPECT_LE(deadlocks0, 1);
    EXPECT_LE(deadlocks1, 1);
    EXPECT_GE(deadlocks0 + deadlocks1, 1);
    EXPECT_EQ(has("ERROR Simulations were aborted"), 1);
    EXPECT_EQ(lines.back(), "ERROR Simulations were aborted");
    EXPECT_EQ(testsupport::thrownMessage<abort_exception>(
                  [&] { std::rethrow_exception(estimation.simulator.abortException()); }),
              "A deadlock occurred");
    EXPECT_FALSE(estimation.simulator.aborted);
    // The traces that aborted are not counted, so they show nothing.
    EXPECT_EQ(estimation.progress, "\n");

    // The next property runs as usual.
    estimation.simulator.allowDeadlock = true;
    generator.reset();
    EXPECT_EQ(estimation.run(until(tt(), inMode("s1"), 0, 10), generator), "");
    EXPECT_EQ(generator.count, 1000u);
    EXPECT_EQ(generator.getRatio(), std::make_pair(0.0, 0.0));
}

TEST(PropertySimulatorTest, AFailureWhileAWorkerSetsUpAbortsTheSimulation) {
    ModelBuilder model;
    failingPart(model, 1.0);
    Estimation estimation(model, 2);
    StaticGenerator generator(100);
    EXPECT_EQ(estimation.run(until(tt(), prop(boolVar("missing")), 0, 1), generator),
              "Exception occurred during simulation");
    const std::vector<std::string> lines = estimation.log.lines();
    for (const char* index : {"0", "1"}) {
        const std::string failed = std::string("ERROR Simulation thread ") + index +
                                   " failed: The property cannot be bound to the model: missing: "
                                   "Unable to find id linked to variable missing";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), failed), 1) << failed;
        const std::string aborted = std::string("INFO Simulation thread ") + index + " aborted: Unhandled exception";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), aborted), 1) << aborted;
    }
    EXPECT_EQ(generator.count, 0u);
    EXPECT_EQ(estimation.progress, "\n");
}

// Fails when handed its result number `failAt`.
class FailingGenerator : public SimulationGenerator {
public:
    explicit FailingGenerator(std::size_t failAt) : failAt(failAt) {}
    void reset() override { received = 0; }
    void addResult(bool) override {
        if (++received == failAt) {
            throw std::runtime_error("counter broke");
        }
    }
    bool done() override { return false; }

    const std::size_t failAt;
    std::size_t received = 0;
};

// Reported alike whether a worker alone or the calling thread fed it.
TEST(PropertySimulatorTest, AGeneratorThatThrowsAbortsTheSimulationAndStopsTheWorkers) {
    ModelBuilder model;
    failingPart(model, 1.0);
    for (const unsigned int threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        Estimation estimation(model, threads);
        FailingGenerator generator(50);
        EXPECT_EQ(estimation.run(until(tt(), tt(), 0, 1), generator), "Exception occurred during simulation");
        EXPECT_EQ(generator.received, 50u);
        const std::vector<std::string> lines = estimation.log.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "ERROR The trace-count generator failed: counter broke"),
                  1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("aborted:") != std::string::npos; }),
                  0);
        EXPECT_EQ(lines.back(), "ERROR Simulations were aborted");
        EXPECT_EQ(testsupport::thrownMessage<std::runtime_error>(
                      [&] { std::rethrow_exception(estimation.simulator.abortException()); }),
                  "counter broke");
        // The result it failed on is not counted.
        EXPECT_EQ(estimation.progress, std::string(49, '.') + "\n");
        for (const auto& queue : estimation.simulator.resultQueues) {
            EXPECT_TRUE(queue.empty());
        }
    }
}

// A counter that ticks at rate 1, watched until it reaches 3 by time 2.
// Within a bound of three evaluations a trace either sees time 2 pass
// (".") or reaches the bound after two ticks ("b").
void ticker(ModelBuilder& model) {
    model.component("Ticker")
        .errorPort("tick", 1.0)
        .data(ZarnIntTag, "n")
        .initialMode("run")
        .transition("run", "run", on("tick").then(intVar("n"), intVar("n") + 1));
}

CSLFormula* reachesThree() { return until(tt(), prop(intVar("n") >= 3), 0, 2); }

// The characters of the traces counted, in the order counted: round after
// round, one trace of every worker in worker order; the same bytes on every
// run with the same seed and number of workers.
TEST(PropertySimulatorTest, TheProgressShowsEveryCountedTraceInTheOrderCounted) {
    ModelBuilder model;
    ticker(model);
    auto progressOf = [&model](unsigned int threads, unsigned long seed, unsigned int traces) {
        Estimation estimation(model, threads, seed);
        estimation.simulator.stepBound = 3;
        estimation.simulator.ignoreBoundError = true;
        StaticGenerator generator(traces);
        EXPECT_EQ(estimation.run(reachesThree(), generator), "");
        EXPECT_EQ(generator.count, traces);
        return estimation.progress;
    };
    const std::string together = progressOf(3, 7, 300);
    ASSERT_EQ(together.size(), 301u);
    EXPECT_EQ(together.back(), '\n');
    EXPECT_NE(together.find('.'), std::string::npos);
    EXPECT_NE(together.find('b'), std::string::npos);
    std::string interleaved;
    const std::string first = progressOf(1, 7, 100);
    const std::string second = progressOf(1, 8, 100);
    const std::string third = progressOf(1, 9, 100);
    for (std::size_t trace = 0; trace < 100; ++trace) {
        interleaved += {first[trace], second[trace], third[trace]};
    }
    EXPECT_EQ(together, interleaved + "\n");
    EXPECT_EQ(progressOf(3, 7, 300), together);
}

// The runs the workers made, as their log says.
std::size_t runsIn(const testsupport::LogCapture& log) {
    const std::vector<std::string> lines = log.lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "DEBUG Simulator starting new run"));
}

// A generator that says how many results it needs gets the rounds that
// cover them and not a trace more; one that does not gets a few traces per
// worker more at the most.
TEST(PropertySimulatorTest, WorkersRunNoTraceBeyondTheRoundsTheEstimateNeeds) {
    ModelBuilder model;
    failingPart(model, 1.0);
    {
        Estimation estimation(model, 4);
        const testsupport::LogCapture runs("root.sim", log4cplus::DEBUG_LOG_LEVEL);
        StaticGenerator generator(10);
        EXPECT_EQ(estimation.run(until(tt(), inMode("failed"), 0, 1), generator), "");
        EXPECT_EQ(generator.count, 12u);
        EXPECT_EQ(runsIn(runs), 12u);
    }
    {
        Estimation estimation(model, 4);
        const testsupport::LogCapture runs("root.sim", log4cplus::DEBUG_LOG_LEVEL);
        RecordingGenerator generator(10);
        EXPECT_EQ(estimation.run(until(tt(), inMode("failed"), 0, 1), generator), "");
        EXPECT_EQ(generator.results.size(), 12u);
        EXPECT_GE(runsIn(runs), 12u);
        EXPECT_LE(runsIn(runs), 12u + 4 * PropertySimulator::lead);
    }
}

TEST(PropertySimulatorTest, AtLeastOneWorker) {
    ModelBuilder model;
    failingPart(model, 1.0);
    EXPECT_THROW(PropertySimulator(model.root(), new AsapStrat, 0), std::invalid_argument);
}

// Estimates of 20000 traces with a fixed seed against exact values, each
// within 4.5 standard deviations.
struct ExactCase {
    const char* name;
    std::function<void(ModelBuilder&)> build;
    std::function<CSLFormula*()> formula;
    double exact;
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

class EstimateTest : public testing::TestWithParam<ExactCase> {};

TEST_P(EstimateTest, WithinFourAndAHalfStandardDeviationsOfTheExactValue) {
    const ExactCase& c = GetParam();
    ModelBuilder model;
    c.build(model);
    const unsigned int traces = 20000;
    const double deviation = std::sqrt(c.exact * (1.0 - c.exact) / traces);
    for (const unsigned int threads : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        Estimation estimation(model, threads, 2024);
        estimation.simulator.allowDeadlock = false;  // none is expected
        StaticGenerator generator(traces);
        ASSERT_EQ(estimation.run(c.formula(), generator), "");
        ASSERT_EQ(generator.count, traces);
        EXPECT_NEAR(generator.getRatio().first, c.exact, 4.5 * deviation);
    }
}

const ExactCase exactCases[] = {
    {"OneErrorPort", [](ModelBuilder& model) { failingPart(model, 0.5); },
     [] { return until(tt(), inMode("failed"), 0, 2); }, 1.0 - std::exp(-0.5 * 2)},
    {"RaceOfTwoErrorPorts",
     [](ModelBuilder& model) {
         model.component("Part")
             .errorPort("crack", 1.0)
             .errorPort("wear", 2.0)
             .initialMode("ok")
             .mode("cracked")
             .mode("worn")
             .transition("ok", "cracked", on("crack"))
             .transition("ok", "worn", on("wear"));
     },
     [] { return until(tt(), inMode("cracked"), 0, 1); }, 1.0 / 3.0 * (1.0 - std::exp(-3.0))},
    {"TwoStagesInSequence",
     [](ModelBuilder& model) {
         model.component("Part")
             .errorPort("degrade", 1.0)
             .errorPort("fail", 2.0)
             .initialMode("ok")
             .mode("degraded")
             .mode("failed")
             .transition("ok", "degraded", on("degrade"))
             .transition("degraded", "failed", on("fail"));
     },
     [] { return until(tt(), inMode("failed"), 0, 1.5); },
     testsupport::transientDistribution({{0, 1, 0}, {0, 0, 2}, {0, 0, 0}}, {1, 0, 0}, 1.5)[2]},
    // Under asap the guarded transition comes exactly at 1: the part fails
    // first with probability 1 - e^-0.8, and never after.
    {"ClockGuardRacingAnErrorPort",
     [](ModelBuilder& model) {
         model.component("Part")
             .clock("c")
             .errorPort("fail", 0.8)
             .initialMode("wait")
             .mode("done")
             .mode("failed")
             .transition("wait", "done", when(guard(clockVar("c"), ">=", 1)))
             .transition("wait", "failed", on("fail"));
     },
     [] { return until(tt(), inMode("failed"), 0, 3); }, 1.0 - std::exp(-0.8)},
};

INSTANTIATE_TEST_SUITE_P(Models, EstimateTest, testing::ValuesIn(exactCases),
                         [](const testing::TestParamInfo<ExactCase>& info) { return info.param.name; });

}  // namespace
