/*
 * Builds small component models, turns each into a network of automata and checks what the network
 * reports and how it changes when steps are taken. A ModelBuilder collects the components, Network
 * constructs the automata from it, and the tests then work through the network.network pointer.
 * The queries cover active and enabled triggers, synchronisation sets and the time windows of
 * invariants and transitions; the steps are event, timed and reactivation transitions. Some tests
 * write values, modes or activity straight into an automaton to reach a situation quickly. The
 * synchronisation test then calls refresh() before it asks, because such writes are not steps of
 * the network.
 */
#include "TestNetwork.h"

#include "LogCapture.h"
#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testnetwork;
using namespace testmodel;
using testsupport::LogCapture;
using testsupport::printed;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// "main.r1:2" for an automaton with two candidate transitions.
std::vector<std::string> synchronisation(const std::vector<EDANetwork::Candidates>& set) {
    // Entries keep the order of the set and nothing is sorted, so the expectations that use this
    // also fix the order: the sending automaton first, then the receivers.
    std::vector<std::string> entries;
    for (const auto& [eda, transitions] : set) {
        entries.push_back(eda->identifier() + ':' + std::to_string(transitions.size()));
    }
    return entries;
}

// Looks for the pair at any position, so a check does not depend on where the network puts it in
// its list.
bool listed(const std::vector<EDANetwork::TransitionPair>& pairs, const EDANetwork::TransitionPair& pair) {
    return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

// Needed after values or activity were written directly into automata: EverythingChanged makes the
// network recompute what it derives from them. The const reference is no obstacle, since the
// automata are reached through a pointer.
void refresh(const Network& network) {
    network.network->computeDynamicAttributes(EDA::EverythingChanged);
}

TEST(EDANetworkTest, AutomataFollowTheTreeInPreOrderAndEventNamesAreListedOnce) {
    ModelBuilder model;
    model.component("Leaf").outEventPort("fail").initialMode("a");
    // Leaf is used three times in the tree, twice here and once directly under the root, so
    // several automata share the port name "fail" while the components are declared only once.
    model.component("Pair").outEventPort("fail").initialMode("a").subcomponent("x", "Leaf").subcomponent(
        "y", "Leaf");
    model.component("System").inEventPort("go").initialMode("a").subcomponent("p", "Pair").subcomponent(
        "q", "Leaf");
    const Network network(model);
    // Depth first: the children x and y of p come before q, the sibling of p.
    EXPECT_THAT(identifiersOf(network.network->edas),
                ElementsAre("main", "main.p", "main.p.x", "main.p.y", "main.q"));
    EXPECT_EQ(network.network->rootEda, network.network->edas.front());
    // The root comes first among the automata and declares "go", yet "fail" is listed first, so
    // this list does not follow the order of the automata.
    EXPECT_THAT(network.network->eventNames, ElementsAre("fail", "go"));
    EXPECT_EQ(network.network->edaOfComponent(network.eda("main.p.y").realisation), &network.eda("main.p.y"));
    // A null component yields a null automaton in the same place, so the result can be matched to
    // the argument by index.
    EXPECT_THAT(network.network->edasOfComponents({network.eda("main.q").realisation, nullptr}),
                ElementsAre(&network.eda("main.q"), nullptr));
}

TEST(EDANetworkTest, ConstructionReportsTheNumberOfAutomata) {
    ModelBuilder model;
    model.component("Lamp").initialMode("a");
    // The capture must exist before the network is built, because the message is written during
    // construction. Contains leaves room for other messages at this level.
    LogCapture log("root.eda.network", log4cplus::DEBUG_LOG_LEVEL);
    const Network network(model);
    EXPECT_THAT(log.messages(), ::testing::Contains("Successfully initialized EDA network consisting of 1 EDAs"));
}

enum class Party { Can, Cannot, Off };

// A sender on `go` and two receivers: r1 over a connection, r2 over a
// passive one. A party that cannot take part has a false guard; one that is
// switched off could react but does not exist.
TEST(EDANetworkTest, BlockingEventsNeedANonPassiveReceiverAndEveryReceiverThatCanReactTakesPart) {
    // A port or transition is active when its sender is switched on, even if the guard is false.
    // It is enabled when it could be taken now, which for a blocking event includes a receiver
    // that reacts. The synchronised list can be filled although nothing is enabled, as in
    // "blocking alone".
    struct Case {
        const char* name;
        bool nonblocking;
        Party sender;
        Party r1;
        Party r2;
        bool active;
        bool enabled;
        std::vector<std::string> synchronised;
    };
    // In "blocking, passive reacts, other cannot", r2 joins the set, but a passive partner does
    // not satisfy a blocking event, so the result is two entries and enabled = false. A sender
    // with a false guard gives an empty set even when both receivers could react. A sender that is
    // switched off is still listed with its one candidate, and only active and enabled tell that
    // it cannot move.
    const std::vector<Case> cases = {
        {"nonblocking alone", true, Party::Can, Party::Off, Party::Off, true, true, {"main.snd:1"}},
        {"nonblocking with receivers", true, Party::Can, Party::Can, Party::Cannot, true, true,
         {"main.snd:1", "main.r1:1"}},
        {"blocking alone", false, Party::Can, Party::Off, Party::Off, true, false, {"main.snd:1"}},
        {"blocking, receiver reacts", false, Party::Can, Party::Can, Party::Off, true, true,
         {"main.snd:1", "main.r1:1"}},
        {"blocking, receiver cannot react", false, Party::Can, Party::Cannot, Party::Off, true, false,
         {"main.snd:1"}},
        {"blocking, only a passive receiver", false, Party::Can, Party::Off, Party::Can, true, false,
         {"main.snd:1", "main.r2:1"}},
        {"blocking, passive reacts, other cannot", false, Party::Can, Party::Cannot, Party::Can, true, false,
         {"main.snd:1", "main.r2:1"}},
        {"blocking, both react", false, Party::Can, Party::Can, Party::Can, true, true,
         {"main.snd:1", "main.r1:1", "main.r2:1"}},
        {"sender cannot", false, Party::Cannot, Party::Can, Party::Can, true, false, {}},
        {"sender switched off", false, Party::Off, Party::Can, Party::Can, false, false, {"main.snd:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder model;
        model.component("Sender")
            .outEventPort("go", c.nonblocking)
            .data(ZarnBoolTag, "ok")
            .initialMode("idle")
            .mode("sent")
            .transition("idle", "sent", on("go").when(guard(boolVar("ok"))));
        model.component("Receiver")
            .inEventPort("in")
            .data(ZarnBoolTag, "ok")
            .initialMode("wait")
            .mode("got")
            .transition("wait", "got", on("in").when(guard(boolVar("ok"))));
        // Both receivers hang on the same out port. The final true makes the link to r2 passive,
        // and the empty mode list before it leaves that link in force in "run".
        model.component("System")
            .initialMode("run")
            .subcomponent("snd", "Sender")
            .subcomponent("r1", "Receiver")
            .subcomponent("r2", "Receiver")
            .eventConnection("snd.go", "r1.in")
            .eventConnection("snd.go", "r2.in", {}, true);
        const Network network(model);
        for (const auto& [path, party] :
             {std::pair("main.snd", c.sender), std::pair("main.r1", c.r1), std::pair("main.r2", c.r2)}) {
            EDA& eda = network.eda(path);
            // A party that is Off keeps ok = true, so its guard holds and only its missing
            // activity can keep it out of a set.
            setValueOf<ZarnBool>(eda, "ok", party != Party::Cannot);
            if (party == Party::Off) {
                eda.deactivate();
            }
        }
        // The queries below depend on the ok values and the activity written in the loop above, so
        // the network has to take them in first.
        refresh(network);
        const EDANetwork& net = *network.network;
        EDA* sender = &network.eda("main.snd");
        const EDANetwork::PortPair port(sender, portOf(*sender, "go"));
        const EDANetwork::TransitionPair transition(sender, transitionOf(*sender, "idle", "sent"));

        // The same questions are put once by port and once by transition. The sender has a single
        // transition on "go", so both forms must agree.
        EXPECT_EQ(net.isActive(port), c.active);
        EXPECT_EQ(net.isEnabled(port), c.enabled);
        EXPECT_THAT(synchronisation(net.enabledTransitions(port)), ElementsAreArray(c.synchronised));
        EXPECT_EQ(net.isActive(transition), c.active);
        EXPECT_EQ(net.isEnabled(transition), c.enabled);
        EXPECT_THAT(synchronisation(net.enabledTransitions(transition)), ElementsAreArray(c.synchronised));
        EXPECT_EQ(listed(net.activeTransitions(), transition), c.active);
        EXPECT_EQ(listed(net.enabledTransitions(), transition), c.enabled);
        // Counts triggers over the whole network. The in ports of the receivers do not count on
        // their own: with all three parties able to react the size is still 1.
        EXPECT_EQ(net.activeTriggers().size(), c.active ? 1u : 0u);
        EXPECT_EQ(net.enabledTriggers().size(), c.enabled ? 1u : 0u);
    }
}

TEST(EDANetworkTest, AnAutomatonReachedOnTwoPortsChoosesOneTransitionAmongBoth) {
    ModelBuilder model;
    model.component("Src").outEventPort("o").initialMode("a").mode("b").transition("a", "b", on("o"));
    // Both transitions leave "w" and each listens on its own port, so one event on a.o offers this
    // automaton two ways to react.
    model.component("Dual")
        .inEventPort("i1")
        .inEventPort("i2")
        .initialMode("w")
        .mode("x")
        .mode("y")
        .transition("w", "x", on("i1"))
        .transition("w", "y", on("i2"));
    model.component("System")
        .initialMode("on")
        .subcomponent("a", "Src")
        .subcomponent("b", "Dual")
        .eventConnection("a.o", "b.i1")
        .eventConnection("a.o", "b.i2");
    const Network network(model);
    EDA* a = &network.eda("main.a");
    const auto set = network.network->enabledTransitions(EDANetwork::PortPair(a, portOf(*a, "o")));
    // The two connections lead to one entry with two candidates, not to two entries for the same
    // automaton. Otherwise a selection built from the set could move main.b twice in one step.
    EXPECT_THAT(synchronisation(set), ElementsAre("main.a:1", "main.b:2"));
    EDANetwork::Selection selection;
    // A selection names one transition for each automaton in the set. Taking the last candidate
    // picks the one on i2, so main.b must end in "y"; the first would have led to "x".
    for (const auto& [eda, transitions] : set) {
        selection.emplace_back(eda, transitions.back());
    }
    network.network->takeEventTransition(selection);
    EXPECT_EQ(network.eda("main.a").currentMode->name, "b");
    EXPECT_EQ(network.eda("main.b").currentMode->name, "y");
}

TEST(EDANetworkTest, ABlockingTransitionStaysEnabledWhileOneNonPassivePartnerTransitionDoes) {
    struct Case {
        const char* name;
        bool passive;
        const char* receiverMode;
        const char* window;
    };
    // Clocks start at 0. The sender allows c <= 5, the receiver offers c >= 8 or c >= 3. The first
    // alternative never meets the sender's range, the second does from 3 to 5, and one partner
    // transition is enough, hence [3, 5]. With a passive link, or with a receiver in "x" that has
    // no transition, no time is left at all.
    const Case cases[] = {
        {"partner", false, "w", "[3.000000, 5.000000]"},
        {"passive partner", true, "w", "[-]"},
        {"partner without transitions", false, "x", "[-]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder model;
        // Two transitions join the same modes under the same guard and differ only in their port,
        // which is why transitionOf is given the port name as well. "free" is nonblocking and
        // unconnected and serves as the comparison.
        model.component("Src")
            .clock("c")
            .outEventPort("o")
            .outEventPort("free", true)
            .initialMode("a")
            .mode("b")
            .transition("a", "b", on("o").when(guard(clockVar("c"), "<=", 5)))
            .transition("a", "b", on("free").when(guard(clockVar("c"), "<=", 5)));
        model.component("Dst")
            .clock("c")
            .inEventPort("i")
            .initialMode("w")
            .mode("x")
            .transition("w", "x", on("i").when(guard(clockVar("c"), ">=", 8)))
            .transition("w", "x", on("i").when(guard(clockVar("c"), ">=", 3)));
        model.component("System")
            .initialMode("on")
            .subcomponent("snd", "Src")
            .subcomponent("rcv", "Dst")
            .eventConnection("snd.o", "rcv.i", {}, c.passive);
        const Network network(model);
        EDA& receiver = network.eda("main.rcv");
        // Puts the receiver into the wanted mode without taking a transition and without touching
        // its clock, which stays at 0.
        receiver.setState(EDA::State(modeOf(receiver, c.receiverMode), true, false));
        EDA* sender = &network.eda("main.snd");
        EXPECT_EQ(printed(network.network->transitionRemainsEnabledFor({sender, transitionOf(*sender, "a", "b", "o")})),
                  c.window);
        // No receiver matters for the nonblocking port, so its window is the sender's own guard in
        // each of the cases.
        EXPECT_EQ(
            printed(network.network->transitionRemainsEnabledFor({sender, transitionOf(*sender, "a", "b", "free")})),
            "[0.000000, 5.000000]");
    }
}

TEST(EDANetworkTest, OnlyActiveAutomataRestrictAndAdvanceTimeButAllInvariantsMustHold) {
    ModelBuilder model;
    model.component("Sub").clock("c").initialMode("a", guard(clockVar("c"), "<=", 2));
    model.component("System")
        .clock("t")
        .initialMode("off")
        .mode("on")
        .subcomponent("s", "Sub", {"on"})
        .transition("off", "on", on("go"))
        .inEventPort("go");
    const Network network(model);
    EDANetwork& net = *network.network;
    EDA& root = network.eda("main");
    const EDA& sub = network.eda("main.s");
    // main.s is switched off while the root is in "off", so its bound c <= 2 does not shorten the
    // window.
    EXPECT_EQ(printed(net.invariantsRemainValidFor()), "[0.000000, INFTY]");
    // Three units is more than the bound of main.s allows, and it works because that automaton
    // neither limits the step nor has its clock moved by it.
    net.takeTimedTransition(3.0);
    EXPECT_EQ(valueOf<ZarnClock>(root, "t"), 3.0);
    EXPECT_EQ(valueOf<ZarnClock>(sub, "c"), 0.0);
    EXPECT_TRUE(net.allInvariantsHold());
    // 2.5 breaks c <= 2 although main.s is switched off: allInvariantsHold looks at inactive
    // automata too, unlike the window above.
    setValueOf<ZarnClock>(sub, "c", 2.5);
    EXPECT_FALSE(net.allInvariantsHold());
    // Back within the bound, and different from 0, so that the last check can tell a kept value
    // from a reset one.
    setValueOf<ZarnClock>(sub, "c", 0.5);

    // Entering "on" switches main.s on with its clock still at 0.5, so 2 - 0.5 = 1.5 units remain
    // until its invariant ends.
    net.takeEventTransition({{&root, transitionOf(root, "off", "on")}});
    EXPECT_THAT(identifiersOf(net.activeEdas), ElementsAre("main", "main.s"));
    EXPECT_EQ(printed(net.invariantsRemainValidFor()), "[0.000000, 1.500000]");
}

// Time alone passes for ever when the invariants hold without end and no
// active transition, probabilistic or not, has a window from now on.
TEST(EDANetworkTest, OnlyTimeCanPassWhenNoActiveTransitionHasAWindowLeft) {
    using Build = std::function<void(ModelBuilder&)>;
    // The root with a clock c, n = 0 and the modes "a" (initial) and "b".
    const auto root = [](ModelBuilder& model) -> ComponentBuilder& {
        // Returns the builder so that a case can append its own ports and transitions to the
        // common root.
        return model.component("System").clock("c").data(ZarnIntTag, "n", 0).initialMode("a").mode("b");
    };
    // a -> b on a blocking event to a subcomponent that can take it or not.
    const auto sending = [root](bool received) {
        // Captures by value, because the returned function is stored in the table and runs after
        // sending() has returned.
        return [root, received](ModelBuilder& model) {
            ComponentBuilder& sink = model.component("Sink").inEventPort("take").initialMode("idle").mode("got");
            if (received) {
                // Without this transition the sink is connected but can never react, so the
                // blocking "send" stays impossible and the root has no way to move.
                sink.transition("idle", "got", on("take"));
            }
            root(model)
                .outEventPort("send")
                .subcomponent("sink", "Sink")
                .eventConnection("send", "sink.take")
                .transition("a", "b", on("send"));
        };
    };
    struct Case {
        const char* name;
        Build build;
        bool expected;
    };
    // n stays 0, so n > 5 has no window now or later. The guard c >= 2 is false at the start but
    // opens after two units, and a future window already counts, so the answer is false. The last
    // case has no transition at all, yet time cannot pass beyond c = 5.
    const Case cases[] = {
        {"no transition", [root](ModelBuilder& model) { root(model); }, true},
        {"a guard that never holds",
         [root](ModelBuilder& model) { root(model).transition("a", "b", when(guard(intVar("n") > 5))); }, true},
        {"a probabilistic transition whose guard never holds",
         [root](ModelBuilder& model) {
             root(model).errorPort("fail", 1.0).transition("a", "b", on("fail").when(guard(intVar("n") > 5)));
         },
         true},
        {"a blocking event that nothing can receive", sending(false), true},
        {"a guard that holds later",
         [root](ModelBuilder& model) { root(model).transition("a", "b", when(guard(clockVar("c"), ">=", 2))); },
         false},
        {"a probabilistic transition",
         [root](ModelBuilder& model) { root(model).errorPort("fail", 1.0).transition("a", "b", on("fail")); },
         false},
        {"a blocking event that can be received", sending(true), false},
        {"an invariant that ends",
         [](ModelBuilder& model) {
             model.component("System").clock("c").initialMode("a", guard(clockVar("c"), "<=", 5));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder model;
        c.build(model);
        const Network network(model);
        EXPECT_EQ(network.network->onlyTimeCanPass(), c.expected);
    }

    // A window that time has left behind counts no more.
    ModelBuilder model;
    model.component("System").clock("c").initialMode("a").mode("b").transition(
        "a", "b", when(guard(clockVar("c"), "<=", 1)));
    const Network network(model);
    EXPECT_FALSE(network.network->onlyTimeCanPass());
    // At the start the window is [0, 1]. There is no invariant to stop time, so two units pass, c
    // = 2 lies beyond the guard and no window is left.
    network.network->takeTimedTransition(2.0);
    EXPECT_TRUE(network.network->onlyTimeCanPass());
}

// A subcomponent switched on again waits for one of two reactivation
// transitions; the one taken leads into a mode with a child of its own,
// which is switched on as after any event step.
TEST(EDANetworkTest, AReactivationStepSwitchesTheSubcomponentsOfItsTargetMode) {
    for (const char* target : {"a", "b"}) {
        SCOPED_TRACE(target);
        ModelBuilder model;
        model.component("Leaf").initialMode("idle");
        // The reactivation transitions leave from "work", so the worker has to be switched off in
        // that mode for them to matter. The leaf exists only in "b", which makes the two targets
        // distinguishable by activity.
        model.component("Worker")
            .initialMode("idle")
            .mode("work")
            .mode("a")
            .mode("b")
            .subcomponent("leaf", "Leaf", {"b"})
            .transition("idle", "work")
            .reactivation("work", "a")
            .reactivation("work", "b");
        model.component("System")
            .initialMode("off")
            .mode("on")
            .subcomponent("w", "Worker", {"on"})
            .transition("off", "on", on("start"))
            .transition("on", "off", on("stop"))
            .inEventPort("start")
            .inEventPort("stop");
        const Network network(model);
        EDANetwork& net = *network.network;
        EDA& root = network.eda("main");
        EDA& worker = network.eda("main.w");
        // Each step moves a single automaton, so the selection has one entry.
        const auto step = [&](EDA& eda, const char* from, const char* to) {
            net.takeEventTransition({{&eda, transitionOf(eda, from, to)}});
        };
        // The first switching on finds the worker in "idle", which has no reactivation transition,
        // so it can go on to "work" by an ordinary step. Switching the root off then leaves it in
        // that mode.
        step(root, "off", "on");
        step(worker, "idle", "work");
        step(root, "on", "off");
        EXPECT_FALSE(net.reactivationPending);
        // With two candidates the network cannot decide by itself: the worker is active again but
        // stays in "work", and the flag stays set until one of them is taken.
        step(root, "off", "on");
        EXPECT_TRUE(net.reactivationPending);
        EXPECT_EQ(worker.currentMode->name, "work");
        EXPECT_THAT(synchronisation(net.enabledReactivationTransitions()), ElementsAre("main.w:2"));

        // Clears the flag of the worker as well as that of the network, and then adjusts the
        // children to the mode reached.
        net.takeReactivationTransition({{&worker, reactivationOf(worker, "work", target)}});
        EXPECT_FALSE(net.reactivationPending);
        EXPECT_FALSE(worker.reactivationPending);
        EXPECT_EQ(worker.currentMode->name, target);
        const bool leafOn = std::string(target) == "b";
        EXPECT_EQ(network.eda("main.w.leaf").active, leafOn);
        // The root and the worker are active in both runs; the leaf is the third only when the
        // target is "b".
        EXPECT_EQ(net.activeEdas.size(), leafOn ? 3u : 2u);
    }
}

// The windows the network answers with after each step equal those
// computed from scratch.
TEST(EDANetworkTest, CachedWindowsFollowRatesEffectsAndFlowsOfEventSteps) {
    ModelBuilder model;
    // x rises at 1 in slow and at 3 in fast; switching carries no effect.
    model.component("Tank")
        .data(ZarnContinuousTag, "x")
        .initialMode("slow", LinearGuard(), {rate("x", 1.0)})
        .mode("fast", LinearGuard(), {rate("x", 3.0)})
        .mode("full")
        .transition("slow", "full", when(guard(continuousVar("x"), ">=", 10)))
        .transition("slow", "fast")
        .transition("fast", "slow");
    // A guard on a discrete bound that an effect changes.
    model.component("Timer")
        .clock("c")
        .data(ZarnIntTag, "n", 2)
        .initialMode("a")
        .mode("b")
        .transition("a", "b", when(guard(clockVar("c"), ">=", intVar("n"))))
        .transition("a", "a", then(intVar("n"), 10));
    // A guard on an in port that another component's flow writes.
    model.component("Gate")
        .clock("c")
        .inDataPort(ZarnIntTag, "lim")
        .initialMode("shut")
        .mode("open")
        .transition("shut", "open", when(guard(clockVar("c"), ">=", intVar("lim"))));
    model.component("System")
        .data(ZarnIntTag, "k", 2)
        .initialMode("run")
        .subcomponent("tank", "Tank")
        .subcomponent("timer", "Timer")
        .subcomponent("gate", "Gate")
        .dataConnection("k", "gate.lim")
        .transition("run", "run", then(intVar("k"), 10));
    const Network network(model);
    EDANetwork& net = *network.network;
    EDA* tank = &network.eda("main.tank");
    EDA* timer = &network.eda("main.timer");
    EDA* gate = &network.eda("main.gate");
    EDA* root = &network.eda("main");
    const auto window = [&net](EDA* eda, const RealisedTransition* t) {
        return printed(net.transitionRemainsEnabledFor({eda, t}));
    };
    const RealisedTransition* fill = transitionOf(*tank, "slow", "full");
    const RealisedTransition* ring = transitionOf(*timer, "a", "b");
    const RealisedTransition* open = transitionOf(*gate, "shut", "open");
    // These first queries give the network a chance to keep its answers. Without them the checks
    // after the steps could not reveal a window that was kept too long.
    EXPECT_EQ(window(tank, fill), "[10.000000, INFTY]");
    EXPECT_EQ(window(timer, ring), "[2.000000, INFTY]");
    EXPECT_EQ(window(gate, open), "[2.000000, INFTY]");

    // x rises at 3 for two units and reaches 6. Back in "slow" it rises at 1, so the guard x >= 10
    // opens after 4 units.
    net.takeEventTransition({{tank, transitionOf(*tank, "slow", "fast")}});
    net.takeTimedTransition(2.0);
    net.takeEventTransition({{tank, transitionOf(*tank, "fast", "slow")}});
    EXPECT_EQ(valueOf<ZarnContinuous>(*tank, "x"), 6.0);
    EXPECT_EQ(window(tank, fill), "[4.000000, INFTY]");

    // Two units have passed, so c = 2 meets the bound n = 2. The next step stays in mode "a" and
    // only sets n to 10, which moves the opening to 10 - 2 = 8.
    EXPECT_EQ(window(timer, ring), "[0.000000, INFTY]");
    net.takeEventTransition({{timer, transitionOf(*timer, "a", "a")}});
    EXPECT_EQ(window(timer, ring), "[8.000000, INFTY]");

    // The gate takes no part in the step that follows. The root sets k to 10, the data connection
    // carries it to lim, and with c = 2 the window of the gate must move to 8 all the same.
    EXPECT_EQ(window(gate, open), "[0.000000, INFTY]");
    net.takeEventTransition({{root, transitionOf(*root, "run", "run")}});
    EXPECT_EQ(valueOf<ZarnInt>(*gate, "lim"), 10);
    EXPECT_EQ(window(gate, open), "[8.000000, INFTY]");
}

TEST(EDANetworkTest, TheNetworkPrintsItsAutomataAndReportsItsActiveTriggers) {
    ModelBuilder model;
    model.component("Lamp").outEventPort("blink").initialMode("off").mode("on").transition("off", "on", on("blink"));
    model.component("System").initialMode("a").subcomponent("lamp", "Lamp");
    const Network network(model);
    EDANetwork& net = *network.network;
    // The automata appear in tree order, each with its own full text on new lines between the
    // brackets.
    EXPECT_EQ(printed(net), "EDANetwork(\n" + printed(network.eda("main")) + "\n" +
                                printed(network.eda("main.lamp")) + "\n)");
    const RealisedEventPort* blink = portOf(network.eda("main.lamp"), "blink");
    // The root has neither ports nor transitions, so the report consists of the heading and one
    // line with the path and the port of the lamp.
    EXPECT_EQ(net.reportAllCurrentTransitions(), "Active triggers:\n main.lamp " + printed(*blink) + "\n");
}

TEST(EDANetworkTest, SynchronisationSetsAreTracedWithTheirTransitions) {
    ModelBuilder model;
    model.component("Lamp").outEventPort("blink").initialMode("off").mode("on").transition("off", "on", on("blink"));
    const Network network(model);
    EDA* lamp = &network.eda("main");
    const RealisedEventPort* blink = portOf(*lamp, "blink");
    // Opened after construction, because the exact list below would fail on messages written while
    // the network was built.
    LogCapture log("root.eda.network", log4cplus::TRACE_LOG_LEVEL);
    // The result is dropped on purpose; the call is made for the trace it writes. Each level of
    // the trace, from trigger to automaton to transition, is indented by one more space.
    network.network->enabledTransitions(EDANetwork::PortPair(lamp, blink));
    EXPECT_THAT(log.messages(), ElementsAre("Enabled transitions for trigger " + printed(*blink) + ":", " EDA: main",
                                            "  " + printed(*transitionOf(*lamp, "off", "on"))));
}

}  // namespace
