// The chain factory (capacities, empty chains, the shared manager and
// action domain) and the composition of a list of chains, step by step and
// against compositions worked out state by state.

#include "sevrin/ImcFactoryInterface.h"
#include "sevrin/internal/NiceImc.h"

#include "ExplicitChain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

using namespace sevrin;
using namespace sevrintest;
using sevrin::internal::NiceImc;

namespace {

// Builds chains through the factory and checks them in two ways: by looking into the wrapped
// decision diagrams, and by reading them out as plain sets to compare with products worked out
// state by state. Factories and chains sit in owning pointers, since the create, clone and compose
// calls return raw pointers that the caller has to release. composeImcs is tested for the calls it
// makes, using a chain that logs them, and for its results on a minimised example and on random
// lists.
typedef std::unique_ptr<ImcInterface> Chain;
typedef std::unique_ptr<ImcFactoryInterface> Factory;

// Casting a reference makes the test fail with std::bad_cast if the chain is of another class. The
// result must not be used once the chain is gone.
const trelkin::IMC& system(const ImcInterface& c) { return dynamic_cast<const NiceImc&>(c).getWrappedImc(); }

// In CUDD a variable keeps its index while reordering changes its level, and level 0 is the top of
// the diagrams. Comparing positions therefore needs ReadPerm and not the index.
int level(const trelkin::IMC& s, const BDD& variable) { return s.manager->ReadPerm(int(variable.NodeReadIndex())); }

TEST(ImcFactoryTest, CapacitiesAndEmptyChains) {
    // Capacities grow to powers of two: 5 actions need 3 variables, so 8 are reported. The
    // internal action keeps its number 4, and the number of labels is not rounded.
    const Factory factory(createImcFactory(5, 3, 4));
    EXPECT_EQ(factory->getNumberOfActions(), 8);
    EXPECT_EQ(factory->getInternalAction(), 4);
    EXPECT_EQ(factory->getNumberOfStateLabels(), 3u);

    const Chain c(factory->createImc(5));
    EXPECT_EQ(c->getStateSpaceSize(), 8);
    EXPECT_EQ(c->getNumberOfActions(), 8);
    EXPECT_EQ(c->getInternalAction(), 4);
    // The three labels requested of the factory occur from the start, though no state has them
    // yet.
    EXPECT_EQ(c->getOccurringLabels(), (std::vector<label_type>{0, 1, 2}));
    for (label_type l = 0; l < 3; ++l) EXPECT_EQ(c->getNumberOfStatesWithLabel(l), 0);
    EXPECT_EQ(c->getNumberOfInitialStates(), 0);
    EXPECT_FALSE(c->checkHasActionTransitions());
    EXPECT_EQ(c->getNumberOfMarkovianTransitions(), 0);

    // The action variables came first; the chain's state variables lie
    // above them and its block numbers below everything.
    const trelkin::IMC& s = system(*c);
    // Three variables encode the 8 actions. The check ends the test on failure because varA[2] is
    // read below.
    ASSERT_EQ(s.varA.size(), 3u);
    for (const BDD& a : s.varA) EXPECT_LT(a.NodeReadIndex(), 3u);
    for (const BDD& x : s.varX) EXPECT_LT(level(s, x), level(s, s.varA[2]));
    // Levels count from 0, so the lowest one is the number of variables less one.
    EXPECT_EQ(level(s, s.varK[0]), s.manager->ReadSize() - 1);

    // One state: no state variables, every number is state 0.
    const Chain single(factory->createImc(1));
    EXPECT_EQ(single->getStateSpaceSize(), 1);
    EXPECT_TRUE(system(*single).varS.empty());
    // There is no variable to write the number 3 to, so it is not rejected as out of range but
    // lands on state 0.
    single->addInitialState(3);
    EXPECT_EQ(states(single->getInitialStatesIteratorBegin(), single->getInitialStatesIteratorEnd()),
              std::vector<unsigned long>{0});
}

TEST(ImcFactoryTest, OneActionHasNoVariables) {
    const Factory factory(createImcFactory(1, 0, 0));
    EXPECT_EQ(factory->getNumberOfActions(), 1);
    const Chain c(factory->createImc(2));
    EXPECT_TRUE(system(*c).varA.empty());
    EXPECT_EQ(c->getNumberOfActions(), 1);
    EXPECT_EQ(c->getInternalAction(), 0);
    // Action 5 ends up as action 0 for lack of a variable to tell them apart.
    c->addActionTransition(0, 1, 5);
    EXPECT_EQ(actionTransitions(*c), (std::vector<Triple>{{0, 1, 0}}));
    EXPECT_EQ(c->getNumberOfActionTransitionsByAction(0), 1);
}

TEST(ImcFactoryTest, ChainsShareTheManagerAndOutliveTheFactory) {
    Factory factory(createImcFactory(4, 1, 0));
    const Chain first(factory->createImc(4)), second(factory->createImc(2));
    // Diagrams can be combined only within one manager, and equal action variables make both
    // chains mean the same action. The state variables must differ, so that a product can hold
    // both states side by side.
    EXPECT_EQ(system(*first).manager, system(*second).manager);
    EXPECT_EQ(system(*first).varA, system(*second).varA);
    EXPECT_TRUE(internal::BddDomainManager::checkDomainsAreDisjoint(system(*first).varS, system(*second).varS));
    // The chains have to keep the manager alive themselves: everything below happens without the
    // factory.
    factory.reset();

    first->addInitialState(1);
    first->addActionTransition(1, 2, 3);
    second->addInitialState(0);
    second->addActionTransition(0, 1, 3);
    const Chain product(first->composeWith(*second, nullptr));
    // Action 3 is visible and used by both chains, so they move together. The source pair (1, 0)
    // is 1 + 0 * 4 = 1 and the target pair (2, 1) is 2 + 1 * 4 = 6.
    EXPECT_EQ(actionTransitions(*product), (std::vector<Triple>{{1, 6, 3}}));
}

// Records the calls that composing a list makes on its chains and results.
class RecordingChain : public NiceImc {
public:
    // The log is held by reference and shared with the results made from this chain, so it must
    // outlive them all.
    RecordingChain(const NiceImc& chain, std::vector<std::string>& calls) : NiceImc(chain), calls(calls) {}

    ImcInterface* clone() const override {
        calls.push_back("clone");
        return wrap(NiceImc::clone());
    }
    ImcInterface* composeWith(const ImcInterface& other,
                              const std::vector<big_int>* synchronisationActions) const override {
        calls.push_back("compose");
        return wrap(NiceImc::composeWith(other, synchronisationActions));
    }
    void removeUnreachableParts() override {
        calls.push_back("remove");
        NiceImc::removeUnreachableParts();
    }
    // Logs without minimising, so the state space keeps the plain product size that the
    // step-by-step test expects.
    void aggregate() override { calls.push_back("aggregate"); }

private:
    // A plain result would log nothing, so it is copied into a new recording chain on the same
    // log. The guard destroys the plain result even if the copy throws; the caller owns what is
    // returned.
    ImcInterface* wrap(ImcInterface* made) const {
        const std::unique_ptr<ImcInterface> owner(made);
        return std::make_unique<RecordingChain>(dynamic_cast<const NiceImc&>(*made), calls).release();
    }

    std::vector<std::string>& calls;
};

TEST(ImcFactoryTest, ComposingOneChainGivesAClone) {
    const Factory factory(createImcFactory(4, 1, 0));
    const Chain made(factory->createImc(4));
    made->addInitialState(0);
    made->addActionTransition(2, 3, 1);  // unreachable
    made->addMarkovianTransition(0, 1, 2.0);
    std::vector<std::string> calls;
    RecordingChain c(dynamic_cast<const NiceImc&>(*made), calls);

    // Both flags are set, yet the log shows a single clone: with one chain there is no composition
    // step for them to follow. The unreachable transition from 2 to 3 therefore survives, and the
    // caller gets a separate chain with a higher id.
    const Chain result(composeImcs({&c}, nullptr, true, true));
    EXPECT_EQ(calls, std::vector<std::string>{"clone"});
    EXPECT_NE(result.get(), &c);
    EXPECT_GT(result->getId(), c.getId());
    expectSameChain(readChain(*result), readChain(c));
    EXPECT_EQ(result->getNumberOfActionTransitions(), 1);
}

TEST(ImcFactoryTest, ComposingAListStepByStep) {
    const Factory factory(createImcFactory(4, 0, 0));
    const Chain a(factory->createImc(2)), b(factory->createImc(2)), c(factory->createImc(2));
    for (ImcInterface* chain : {a.get(), b.get(), c.get()}) chain->addInitialState(0);
    // Joining three chains takes two compositions, and the flags add their calls after each one,
    // removal before aggregation.
    const struct {
        bool aggregate, remove;
        std::vector<std::string> calls;
    } cases[] = {
        {true, true, {"clone", "compose", "remove", "aggregate", "compose", "remove", "aggregate"}},
        {true, false, {"clone", "compose", "aggregate", "compose", "aggregate"}},
        {false, true, {"clone", "compose", "remove", "compose", "remove"}},
        {false, false, {"clone", "compose", "compose"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.aggregate << test.remove);
        std::vector<std::string> calls;
        // Recording the first chain is enough: the later calls are made on what its clone() and
        // composeWith() return, and those record as well.
        RecordingChain first(dynamic_cast<const NiceImc&>(*a), calls);
        const Chain result(composeImcs({&first, b.get(), c.get()}, nullptr, test.aggregate, test.remove));
        EXPECT_EQ(calls, test.calls);
        EXPECT_EQ(result->getStateSpaceSize(), 8);
    }
}

TEST(ImcFactoryTest, ComposingWithBothFlagsMinimisesAfterEachStep) {
    // Three components that each fail once at rate 1; a pair is failed
    // when one of its components is. Minimised, the composition only
    // counts the failures: 3 -> 2 -> 1 components left, rates 3, 2 and 1.
    const Factory factory(createImcFactory(2, 1, 0));
    std::vector<Chain> chains;
    for (int i = 0; i < 3; ++i) {
        chains.emplace_back(factory->createImc(2));
        chains.back()->addInitialState(0);
        chains.back()->addMarkovianTransition(0, 1, 1.0);
        chains.back()->attachLabelToState(0, 1);
    }
    testing::internal::CaptureStdout();
    const Chain result(composeImcs({chains[0].get(), chains[1].get(), chains[2].get()}, nullptr, true, true));
    // Failed or not: two initial blocks at each step.
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("(Initial partitition size2\nStart weak stoch bisim with [0-9]+ nodes\\.\n"
                                      "End weak stoch bisim\n){2}"));
    const ExplicitChain c = readChain(*result);
    // The full product has 2 * 2 * 2 = 8 states; merging those with equally many failures leaves
    // four, for 0 to 3 failures. Active states are counted because the capacity alone does not
    // tell how many are in use.
    EXPECT_EQ(c.active().size(), 4u);
    EXPECT_TRUE(c.transitions.empty());
    ASSERT_EQ(c.initial.size(), 1u);
    // Follow the only path from the initial state.
    unsigned long state = *c.initial.begin();
    for (const double rate : {3.0, 2.0, 1.0}) {
        // The state left at rate 3 is the one where nothing has failed yet, so it alone lacks the
        // label on this path.
        EXPECT_EQ(c.labels.at(0).count(state), rate == 3.0 ? 0u : 1u);
        // Takes the first rate that leaves the state. A second one would go unnoticed here but
        // break the total of 3 below, since the three steps use one rate each.
        const auto next = std::find_if(c.rates.begin(), c.rates.end(),
                                       [state](const auto& r) { return r.first.first == state; });
        ASSERT_NE(next, c.rates.end());
        EXPECT_EQ(next->second, rate);
        state = next->first.second;
    }
    EXPECT_EQ(c.rates.size(), 3u);
    EXPECT_EQ(c.labels.at(0).count(state), 1u);
}

TEST(ImcFactoryTest, ComposingRandomListsAgreesWithExplicitProducts) {
    // The fixed seed repeats the same sequence of numbers, so a failing round can be run again.
    std::mt19937 rng(77);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const unsigned long actionCount = 2 + rng() % 4;
        const Factory factory(createImcFactory(actionCount, 1, 0));
        std::vector<Chain> chains;
        std::vector<ImcInterface*> list;
        std::vector<ExplicitChain> explicitChains;
        for (unsigned i = 0, n = 2 + rng() % 2; i < n; ++i) {
            chains.emplace_back(factory->createImc(1 + rng() % 4));
            ImcInterface& c = *chains.back();
            // The real capacity and not the number asked for: a request for 3 gives 4 states, and
            // the random numbers may then pick state 3 too.
            const unsigned long states = c.getStateSpaceSize().get_ui();
            c.addInitialState(rng() % states);
            for (int op = 0; op < 6; ++op) {
                const unsigned long s = rng() % states, t = rng() % states;
                if (rng() % 3 == 0) {
                    // Rates are 0.5, 1, 1.5 or 2, which a double holds exactly, so sums of them
                    // bring no rounding into the comparison.
                    c.addMarkovianTransition(s, t, 0.5 * double(1 + rng() % 4));
                } else {
                    c.addActionTransition(s, t, rng() % actionCount);
                }
            }
            c.attachLabelToState(label_type(rng() % 2), rng() % states);
            // The list holds bare pointers. Growing the vector moves the owners and not the
            // chains, so the pointers stay valid.
            list.push_back(&c);
            explicitChains.push_back(readChain(c));
        }
        std::vector<big_int> actions;
        std::vector<unsigned long> explicitActions;
        // Even rounds pass no list. Odd rounds name actions 1 and 0, out of order and with the
        // internal action among them.
        const bool withList = round % 2 == 1;
        if (withList) {
            actions = {1, 0};
            explicitActions = {1, 0};
        }

        for (const bool remove : {false, true}) {
            SCOPED_TRACE(remove);
            ExplicitChain expected = explicitChains[0];
            // Pairs are numbered from the left, so the explicit product must be built in the same
            // order. With capacities 2, 4 and 2, the states 1, 3 and 1 give 1 + 3 * 2 = 7 and then
            // 7 + 1 * 8 = 15.
            for (std::size_t i = 1; i < explicitChains.size(); ++i) {
                expected = composeExplicitly(expected, explicitChains[i], withList ? &explicitActions : nullptr);
                if (remove) expected = reachablePartExplicitly(expected);
            }
            // Aggregation stays off because merged states could not be compared with the explicit
            // product number by number.
            const Chain result(composeImcs(list, withList ? &actions : nullptr, false, remove));
            expectSameChain(readChain(*result), expected);
        }
        // Composing must leave its inputs as they were; explicitChains holds what was read from
        // them beforehand.
        for (std::size_t i = 0; i < list.size(); ++i) expectSameChain(readChain(*list[i]), explicitChains[i]);
    }
}

#ifndef NDEBUG
TEST(ImcFactoryTest, BrokenPreconditionsAreAssertions) {
    // The child process runs the test body again up to the statement in question, so the factory
    // made below exists there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(createImcFactory(0, 0, 0), "numberOfActions > 0");
    // Actions count from 0, so with 4 of them the highest internal action accepted is 3, as used
    // below.
    EXPECT_DEATH(createImcFactory(4, 0, 4), "numberOfActions > internalAction");
    const Factory factory(createImcFactory(4, 0, 3));
    EXPECT_DEATH(factory->createImc(0), "stateSpaceSize > 0");
    EXPECT_DEATH(composeImcs({}, nullptr, false, false), "imcsToCompose.size\\(\\) > 0");
}
#endif

}  // namespace
