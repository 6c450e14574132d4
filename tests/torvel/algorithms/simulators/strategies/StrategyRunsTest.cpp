#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/algorithms/simulators/strategies/EventsFirstStrat.h"
#include "torvel/algorithms/simulators/strategies/LocalStrat.h"
#include "torvel/algorithms/simulators/strategies/MaxTimeProgressStrat.h"
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"

#include "StrategyHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace strategytest;
using namespace testmodel;

// The exact probability that the part has failed by `horizon`: the
// transient distribution of the chain over (system on or off) x (part ok
// or failed), by uniformisation. The system switches off at rate `off`
// and on at rate `on`; the part fails at rate `fail` while the system is
// on.
double failedBy(double horizon, double off, double on, double fail) {
    enum { OnOk, OffOk, OnFailed, OffFailed };
    double rates[4][4] = {};
    rates[OnOk][OffOk] = off;
    rates[OnOk][OnFailed] = fail;
    rates[OffOk][OnOk] = on;
    rates[OnFailed][OffFailed] = off;
    rates[OffFailed][OnFailed] = on;
    const double uniform = off + on + fail;
    // The embedded chain of the uniformised process.
    double jump[4][4] = {};
    for (int i = 0; i < 4; ++i) {
        double leaving = 0.0;
        for (int j = 0; j < 4; ++j) {
            jump[i][j] = rates[i][j] / uniform;
            leaving += rates[i][j];
        }
        jump[i][i] += 1.0 - leaving / uniform;
    }
    std::array<double, 4> distribution = {1.0, 0.0, 0.0, 0.0};
    std::array<double, 4> transient = {};
    double poisson = std::exp(-uniform * horizon);  // P(k jumps), k = 0
    for (int k = 0; k < 200; ++k) {
        for (int i = 0; i < 4; ++i) {
            transient[i] += poisson * distribution[i];
        }
        std::array<double, 4> next = {};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                next[j] += distribution[i] * jump[i][j];
            }
        }
        distribution = next;
        poisson *= uniform * horizon / (k + 1);
    }
    return transient[OnFailed] + transient[OffFailed];
}

// The failure of a part that exists only while its system is on: the
// part's sample must age by the time the system stayed on in the step that
// switched it off, or the part fails too late.
TEST(StrategyRunsTest, APartThatExistsInOneModeFailsWithTheExactProbability) {
    const double offRate = 1.0;
    const double onRate = 2.0;
    const double failRate = 3.0;
    const double horizon = 2.0;
    const double exact = failedBy(horizon, offRate, onRate, failRate);
    ASSERT_NEAR(exact, 0.960, 0.0005);

    ModelBuilder model;
    model.component("Part").errorPort("fail", failRate).initialMode("ok").mode("failed").transition("ok", "failed",
                                                                                                  on("fail"));
    model.component("System")
        .errorPort("down", offRate)
        .errorPort("up", onRate)
        .initialMode("on")
        .mode("off")
        .transition("on", "off", on("down"))
        .transition("off", "on", on("up"))
        .subcomponent("part", "Part", {"on"});
    Harness<AsapStrat> harness(model, 20240601UL);
    const EDA& part = harness.eda("main.part");

    const int traces = 20000;
    int failures = 0;
    for (int i = 0; i < traces; ++i) {
        harness.restart();
        double time = 0.0;
        while (true) {
            time += harness.step()->time();
            if (time > horizon) {
                break;
            }
            if (part.currentMode->name == "failed") {
                ++failures;
                break;
            }
        }
    }
    // 4.5 standard deviations of the estimate: 0.0062. Ageing after the
    // whole step gives about 0.947, ten deviations away.
    const double deviation = std::sqrt(exact * (1.0 - exact) / traces);
    EXPECT_NEAR(static_cast<double>(failures) / traces, exact, 4.5 * deviation);
}

// Workers that choose, parts that fail and are repaired, one of them only
// while the system is up: every strategy has draws and choices to make.
void busySystem(ModelBuilder& model) {
    model.component("Worker")
        .clock("c")
        .initialMode("wait", guard(clockVar("c"), "<=", 3))
        .mode("done", guard(clockVar("c"), "<=", 2))
        .transition("wait", "done", then(clockVar("c"), 0.0))
        .transition("wait", "wait", when(guard(clockVar("c"), ">=", 1)).then(clockVar("c"), 0.0))
        .transition("done", "wait", when(guard(clockVar("c"), ">=", 1)).then(clockVar("c"), 0.0));
    model.component("Part")
        .errorPort("fail", 1.0)
        .errorPort("repair", 2.0)
        .initialMode("ok")
        .mode("broken")
        .transition("ok", "broken", on("fail"))
        .transition("broken", "ok", on("repair"));
    model.component("System")
        .clock("s")
        .initialMode("up", guard(clockVar("s"), "<=", 4))
        .mode("down", guard(clockVar("s"), "<=", 1))
        .transition("up", "down", when(guard(clockVar("s"), ">=", 2)).then(clockVar("s"), 0.0))
        .transition("down", "up", when(guard(clockVar("s"), ">=", 1)).then(clockVar("s"), 0.0))
        .subcomponent("w1", "Worker")
        .subcomponent("w2", "Worker")
        .subcomponent("p1", "Part")
        .subcomponent("p2", "Part", {"up"});
}

// The steps of a few runs: a run ends at a deadlock or after 60 steps.
template <class S>
std::vector<std::string> runs(ModelBuilder& model, unsigned long seed) {
    Harness<S> harness(model, seed);
    std::vector<std::string> steps;
    for (int run = 0; run < 5; ++run) {
        harness.restart();
        for (int i = 0; i < 60; ++i) {
            const std::string step = harness.outcome();
            steps.push_back(step);
            if (step.rfind("deadlock", 0) == 0) {
                break;
            }
        }
    }
    return steps;
}

template <class S>
void expectRepeatable() {
    ModelBuilder model;
    busySystem(model);
    // Networks of their own, at other addresses.
    const std::vector<std::string> first = runs<S>(model, 31UL);
    const std::vector<std::string> again = runs<S>(model, 31UL);
    EXPECT_EQ(again, first);
    EXPECT_NE(runs<S>(model, 32UL), first);
}

TEST(StrategyRunsTest, ARunWithASeedRepeatsExactly) {
    expectRepeatable<AsapStrat>();
    expectRepeatable<EventsFirstStrat>();
    expectRepeatable<LocalStrat>();
    expectRepeatable<MaxTimeProgressStrat>();
    expectRepeatable<ProgressiveStrat>();
}

}  // namespace
