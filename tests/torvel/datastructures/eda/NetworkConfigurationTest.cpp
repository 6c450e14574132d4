/*
 * Checks that a network of communicating automata returns exactly to an earlier configuration
 * after pushState and popState, after reset and setState, and after steps that are tried only
 * tentatively. A configuration is judged in three parts: the snapshot from getState, the flags
 * collected in Derived, and the time windows in which transitions and invariants hold. The random
 * test drives the workers model through many steps and compares these parts before and after.
 * Windows may come from a cache, so windows has to be read before freshWindows, which drops the
 * caches and recomputes.
 */
#include "torvel/datastructures/eda/DD.h"
#include "torvel/datastructures/eda/GlobalConfigurationSnapshot.h"
#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesContainer.h"

#include "TestNetwork.h"

#include "LogCapture.h"
#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace testnetwork;
using namespace testmodel;
using testsupport::LogCapture;
using testsupport::printed;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two workers that pass work to each other while the system is on; it
// switches each of them off in one of its other modes. Workers pause (x falls) and resume without effects,
// break and come back with a choice of two reactivation transitions. The
// system switches off after as many time units as the workers' flows add
// up to.
void workers(ModelBuilder& model) {
    // In busy, x grows by 4 per time unit, so from x = 0 the guard x >= 4 opens after 1 unit and
    // the invariant x <= 20 ends after 5. The return to idle through done clears both x and c, so
    // the next stay in idle begins with its full 5 units. A pause lets x fall by 1 per unit and
    // resuming keeps what is left.
    model.component("Worker")
        .clock("c")
        .data(ZarnContinuousTag, "x")
        .data(ZarnIntTag, "n")
        .outDataPort(ZarnIntTag, "level")
        .inEventPort("go")
        .outEventPort("done")
        .errorPort("fail", 1.0)
        .initialMode("idle", guard(clockVar("c"), "<=", 5))
        .mode("busy", guard(continuousVar("x"), "<=", 20), {rate("x", 4.0)})
        .mode("broken")
        .mode("paused", LinearGuard(), {rate("x", -1.0)})
        .transition("idle", "busy", when(guard(clockVar("c"), ">=", 1)).then(intVar("n"), intVar("n") + 1))
        .transition("idle", "busy", on("go"))
        .transition("busy", "idle",
                    on("done").when(guard(continuousVar("x"), ">=", 4)).then(continuousVar("x"), 0.0).then(
                        clockVar("c"), 0.0))
        .transition("busy", "broken", on("fail"))
        .transition("busy", "paused")
        .transition("paused", "busy")
        .transition("idle", "idle", when(guard(clockVar("c"), ">=", intVar("n"))).then(clockVar("c"), 0.0))
        .reactivation("broken", "idle", then(intVar("n"), 0))
        .reactivation("broken", "busy")
        .flow(intVar("level"), intVar("n"));
    // The subcomponent lists give each worker a different break: w1 is inactive in off, w2 in
    // rest. One round of on, off, rest and on therefore deactivates and reactivates both, one
    // after the other, and changes the list of active automata at each switch. The total is
    // computed in on alone, so its flow changes between active and inactive too.
    model.component("System")
        .clock("t")
        .data(ZarnIntTag, "total")
        .initialMode("on")
        .mode("off")
        .mode("rest")
        .subcomponent("w1", "Worker", {"on", "rest"})
        .subcomponent("w2", "Worker", {"on", "off"})
        .flow(intVar("total"), intVar("w1.level") + intVar("w2.level"), {"on"})
        .eventConnection("w1.done", "w2.go", {}, true)
        .eventConnection("w1.done", "w2.go", {"on"})
        .eventConnection("w2.done", "w1.go", {"on"})
        .transition("on", "off", when(guard(clockVar("t"), ">=", intVar("total"))).then(clockVar("t"), 0.0))
        .transition("off", "rest", when(guard(clockVar("t"), ">=", 1)).then(clockVar("t"), 0.0))
        .transition("rest", "on", when(guard(clockVar("t"), ">=", 1)));
}

// Everything a configuration determines that is not part of a snapshot.
struct Derived {
    std::vector<std::string> active;
    bool pending;
    std::vector<bool> flows;
    std::vector<bool> edges;

    bool operator==(const Derived& other) const {
        return active == other.active && pending == other.pending && flows == other.flows && edges == other.edges;
    }
};

// The flags are gathered by walking the network's own lists of flows and connections, so a
// position stands for the same flow or edge only between calls on the same network.
Derived derived(const EDANetwork& network) {
    Derived state{identifiersOf(network.activeEdas), network.reactivationPending, {}, {}};
    for (const DD::EDAFlow* flow : network.dataDependencies->edaFlows) {
        state.flows.push_back(flow->active);
    }
    for (const EC::ConnPath& node : network.eventConnections->paths) {
        for (const EC::Edge& edge : node.edges) {
            state.edges.push_back(edge.active);
        }
    }
    return state;
}

// Modes, flags and every permanent value, compared exactly.
void expectSameConfiguration(const GlobalConfigurationSnapshot& expected, const GlobalConfigurationSnapshot& actual) {
    EXPECT_EQ(expected.edaStates, actual.edaStates);
    for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
        dispatchOnTag(static_cast<ZarnDataTypeTag>(tag), [&](auto typeOf) {
            using T = typename decltype(typeOf)::type;
            const auto& before = expected.values->permanentStore<T>();
            const auto& after = actual.values->permanentStore<T>();
            // A failed ASSERT returns from the lambda alone: this type's slots are skipped,
            // because the loop could read past the shorter store, and the next type is still
            // compared.
            ASSERT_EQ(before.size(), after.size()) << T::op;
            for (ValueRef slot = 1; slot <= before.size(); ++slot) {
                EXPECT_EQ(before.getValueDirect(slot), after.getValueDirect(slot)) << T::op << " slot " << slot;
            }
        });
    }
}

// The windows of every transition and the invariant of every active
// automaton, and the network's invariant window.
std::vector<TimeInterval> windows(EDANetwork& network) {
    // The order is fixed: for each active automaton its transitions and then its invariant, next
    // the network's transitions, last the network's invariant. expectSameWindows compares by
    // position, so two lists can be compared only while the same automata are active in the same
    // order.
    std::vector<TimeInterval> result;
    for (EDA* eda : network.activeEdas) {
        for (const RealisedTransition* transition : eda->realisation->transitions) {
            result.push_back(eda->transitionRemainsValidFor(transition));
        }
        result.push_back(eda->invariantsRemainValidFor());
    }
    for (const auto& transition : network.activeTransitions()) {
        result.push_back(network.transitionRemainsEnabledFor(transition));
    }
    result.push_back(network.invariantsRemainValidFor());
    return result;
}

std::vector<TimeInterval> freshWindows(EDANetwork& network) {
    for (EDA* eda : network.edas) {
        eda->invalidateInvariantCache(0.0);
    }
    return windows(network);
}

bool near(double expected, double actual) {
    // An unbounded end matches only another unbounded end. This is settled first because the
    // tolerance below grows with the expected value and would tell nothing for such an end.
    if (expected == TimeInterval::INF_TIME || actual == TimeInterval::INF_TIME) {
        return expected == actual;
    }
    // Part absolute, part relative: at an expected 0 the allowed gap is 1e-9, at 4 it is 5e-9.
    return std::fabs(expected - actual) <= 1e-9 * (1.0 + std::fabs(expected));
}

void expectSameWindows(const std::vector<TimeInterval>& expected, const std::vector<TimeInterval>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Starting from the range counts keeps the loop from indexing a shorter list, and the
        // first mismatch ends it, so a window is reported at most once.
        bool same = expected[i].ranges.size() == actual[i].ranges.size();
        for (std::size_t r = 0; same && r < expected[i].ranges.size(); ++r) {
            same = near(expected[i].ranges[r].start, actual[i].ranges[r].start) &&
                   near(expected[i].ranges[r].end, actual[i].ranges[r].end);
        }
        EXPECT_TRUE(same) << "window " << i << ": expected " << expected[i] << ", got " << actual[i];
    }
}

// One random step: a pending reactivation, time, or an enabled event with
// its synchronisation set; each automaton picks one of its candidates.
void randomStep(EDANetwork& network, std::mt19937& random) {
    // The size must be at least 1: for 0, size - 1 wraps around to the largest index. The event
    // list is tested for emptiness before it is used here, and each candidate list is expected to
    // hold a transition.
    const auto pick = [&random](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    const auto choose = [&pick](const std::vector<EDANetwork::Candidates>& set) {
        EDANetwork::Selection selection;
        for (const auto& [eda, transitions] : set) {
            selection.emplace_back(eda, transitions[pick(transitions.size())]);
        }
        return selection;
    };
    if (network.reactivationPending) {
        network.takeReactivationTransition(choose(network.enabledReactivationTransitions()));
        return;
    }
    const std::vector<EDANetwork::TransitionPair> enabled = network.enabledTransitions();
    if (enabled.empty() || std::bernoulli_distribution(0.4)(random)) {
        network.takeTimedTransition(std::uniform_real_distribution<double>(0.05, 1.5)(random));
        return;
    }
    const auto set = network.enabledTransitions(enabled[pick(enabled.size())]);
    ASSERT_FALSE(set.empty());
    network.takeEventTransition(choose(set));
}

// After every step the cached windows are those computed from scratch.
void randomSteps(EDANetwork& network, std::mt19937& random, int steps) {
    for (int step = 0; step < steps; ++step) {
        randomStep(network, random);
        // This has to come before freshWindows, which clears what is being tested. In the other
        // order both lists would be newly computed and a stale cache would go unnoticed.
        const std::vector<TimeInterval> cached = windows(network);
        expectSameWindows(freshWindows(network), cached);
    }
}

TEST(NetworkConfigurationTest, RandomStepsBetweenPushAndPopLeaveNoTrace) {
    ModelBuilder model;
    workers(model);
    const Network network(model);
    EDANetwork& net = *network.network;
    const std::unique_ptr<GlobalConfigurationSnapshot> initial = net.getState();
    const Derived initialDerived = derived(net);
    std::mt19937 random(20240614);
    for (int sequence = 0; sequence < 200; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        const std::unique_ptr<GlobalConfigurationSnapshot> before = net.getState();
        const Derived derivedBefore = derived(net);
        const std::vector<TimeInterval> windowsBefore = windows(net);

        net.pushState();
        randomSteps(net, random, std::uniform_int_distribution<int>(0, 12)(random));
        // Sequences 0, 3, 6 and so on nest a second push. Its pop must return to the state reached
        // inside the outer push, not to the one from before it.
        if (sequence % 3 == 0) {
            const std::unique_ptr<GlobalConfigurationSnapshot> inner = net.getState();
            const Derived innerDerived = derived(net);
            net.pushState();
            randomSteps(net, random, 5);
            net.popState();
            expectSameConfiguration(*inner, *net.getState());
            EXPECT_TRUE(innerDerived == derived(net));
        }
        net.popState();
        EXPECT_THAT(net.pushedStates, IsEmpty());
        expectSameConfiguration(*before, *net.getState());
        EXPECT_TRUE(derivedBefore == derived(net));
        // The windows are read without invalidating anything first, so entries computed during the
        // undone steps would show up as a difference if they survived the pop.
        expectSameWindows(windowsBefore, windows(net));

        // Move on, so that the next sequence starts elsewhere; now and then
        // start a new run.
        randomSteps(net, random, 3);
        if (sequence % 20 == 19) {
            net.reset();
            expectSameConfiguration(*initial, *net.getState());
            EXPECT_TRUE(initialDerived == derived(net));
        }
    }
}

TEST(NetworkConfigurationTest, TheStackOfConfigurationsRestoresDiscardsAndResets) {
    ModelBuilder model;
    workers(model);
    const Network network(model);
    EDANetwork& net = *network.network;
    EDA& root = network.eda("main");
    const std::unique_ptr<GlobalConfigurationSnapshot> initial = net.getState();
    const auto advance = [&] {
        net.takeTimedTransition(3.5);
        net.takeEventTransition({{&root, transitionOf(root, "on", "off")}});
    };

    net.pushState();
    advance();
    const std::unique_ptr<GlobalConfigurationSnapshot> advanced = net.getState();
    // The reset replaces the current configuration but leaves the pushed one on the stack, so the
    // next push makes it two.
    net.reset();
    expectSameConfiguration(*initial, *net.getState());
    EXPECT_EQ(net.pushedStates.size(), 1u);

    advance();
    net.pushState();
    net.takeTimedTransition(0.5);
    const std::unique_ptr<GlobalConfigurationSnapshot> kept = net.getState();
    // applyState keeps the current configuration and drops both pushed ones, not just the newest:
    // the stack holds two before the call and none after it.
    net.applyState();
    EXPECT_THAT(net.pushedStates, IsEmpty());
    expectSameConfiguration(*kept, *net.getState());

    // A snapshot holds no list of active automata, so setState has to bring that list in line
    // itself: with the system off, main and w2 remain.
    net.setState(advanced.get());
    expectSameConfiguration(*advanced, *net.getState());
    EXPECT_EQ(root.currentMode->name, "off");
    EXPECT_THAT(identifiersOf(net.activeEdas), ElementsAre("main", "main.w2"));
    EXPECT_THROW(net.popState(), std::logic_error);
}

TEST(NetworkConfigurationTest, TentativeEventStepsLeaveConfigurationAndStackAsTheyWere) {
    ModelBuilder model;
    model.component("Tank")
        .data(ZarnContinuousTag, "x")
        .data(ZarnBoolTag, "ok")
        .initialMode("fill", LinearGuard(), {rate("x", 1.0)})
        .mode("hold", guard(continuousVar("x"), "<=", 8))
        .transition("fill", "hold", on("low").then(continuousVar("x"), 5.0))
        .transition("fill", "hold", on("high").then(continuousVar("x"), 9.0))
        .transition("fill", "hold", on("shut").when(guard(boolVar("ok"))))
        .outEventPort("low")
        .outEventPort("high")
        .outEventPort("shut");
    const Network network(model);
    EDANetwork& net = *network.network;
    EDA* tank = &network.eda("main");
    net.pushState();
    const std::unique_ptr<GlobalConfigurationSnapshot> before = net.getState();
    const Derived derivedBefore = derived(net);

    // The effect is applied before the invariant x <= 8 of hold is tested: low sets x to 5, which
    // fits, and high sets it to 9, which does not. Neither of the two has a guard that could
    // decide.
    EXPECT_TRUE(net.canTakeEventTransition({{tank, transitionOf(*tank, "fill", "hold", "low")}}));
    EXPECT_FALSE(net.canTakeEventTransition({{tank, transitionOf(*tank, "fill", "hold", "high")}}));
    {
        LogCapture log("root.eda.network", log4cplus::DEBUG_LOG_LEVEL);
        EXPECT_FALSE(net.canTakeEventTransition({{tank, transitionOf(*tank, "fill", "hold", "shut")}}));
        EXPECT_THAT(log.messages(),
                    ElementsAre("Checking if event transition can be taken...",
                                "Cannot take given event transition. Guard disabled for " +
                                    printed(*transitionOf(*tank, "fill", "hold", "shut"))));
    }
    EXPECT_EQ(net.pushedStates.size(), 1u);
    expectSameConfiguration(*before, *net.getState());
    EXPECT_TRUE(derivedBefore == derived(net));
    // The values have a push depth of their own, which must keep step with the stack of
    // configurations.
    EXPECT_EQ(net.valuation->depth(), 1u);
}

TEST(NetworkConfigurationTest, TentativeTimedStepsReportWhatFailsAndLeaveNoStaleWindows) {
    ModelBuilder model;
    model.component("Timer")
        .clock("c")
        .outEventPort("ring")
        .initialMode("a", guard(clockVar("c"), "<=", 5))
        .mode("b")
        .transition("a", "b", on("ring").when(guard(clockVar("c"), ">=", 3)));
    const Network network(model);
    EDANetwork& net = *network.network;
    const std::unique_ptr<GlobalConfigurationSnapshot> before = net.getState();
    const std::vector<TimeInterval> windowsBefore = windows(net);

    // Both trials start from c = 0. A delay of 4 is within c <= 5 and one of 7 is not; had the
    // first trial left its delay behind, the report below would show c = 11.
    EXPECT_TRUE(net.canTakeTimedTransition(4.0));
    LogCapture log("root.eda.network", log4cplus::WARN_LOG_LEVEL);
    EXPECT_FALSE(net.canTakeTimedTransition(7.0));
    const std::vector<std::string> messages = log.messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].substr(0, messages[0].find('\n')), "Unable to take timed transition 7:");
    EXPECT_THAT(messages[0], ::testing::HasSubstr("c = 7"));
    EXPECT_THAT(messages[1], ::testing::StartsWith("  (a)-[(ring)"));
    // Windows in the report are measured from the moment after the delay: at c = 7 the guard c >=
    // 3 already holds, so the window begins at 0, whereas from c = 0 it would begin at 3.
    EXPECT_EQ(messages[2], "  [0.000000, INFTY]");
    EXPECT_EQ(messages[3], "  Invariant failed:  c{=7:clock} <= 5");

    EXPECT_THAT(net.pushedStates, IsEmpty());
    expectSameConfiguration(*before, *net.getState());
    const std::vector<TimeInterval> cached = windows(net);
    expectSameWindows(windowsBefore, cached);
    expectSameWindows(freshWindows(net), cached);
}

}  // namespace
