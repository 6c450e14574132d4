// Reachability under maximal progress, relabelling and hiding of actions,
// the backward closure of a label under internal transitions, and parallel
// composition; composition, reachability and the spreading of labels on
// random chains are checked against the same operations worked out state by
// state.

#include "sevrin/ImcFactoryInterface.h"
#include "sevrin/internal/NiceImc.h"

#include "ExplicitChain.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace sevrin;
using namespace sevrintest;
using sevrin::internal::BddDomain;
using sevrin::internal::BddDomainManager;
using sevrin::internal::NiceImc;

namespace {

typedef std::unique_ptr<ImcInterface> Chain;

const unsigned long kA = 1, kB = 2, kTau = 0;

class NiceImcTransformationsTest : public testing::Test {
protected:
    // Four actions, internal action 0, labels 0 and 1.
    NiceImcTransformationsTest() : factory(createImcFactory(4, 2, kTau)) {}

    Chain chain(unsigned long states) { return Chain(factory->createImc(states)); }
    static Chain compose(const ImcInterface& first, const ImcInterface& second,
                         const std::vector<big_int>* synchronisationActions) {
        return Chain(first.composeWith(second, synchronisationActions));
    }
    static const trelkin::IMC& system(const ImcInterface& c) { return dynamic_cast<const NiceImc&>(c).getWrappedImc(); }
    static int variablesOf(const ImcInterface& c) { return system(c).manager->ReadSize(); }

    std::unique_ptr<ImcFactoryInterface> factory;
};

TEST_F(NiceImcTransformationsTest, RemoveUnreachablePartsKeepsWhatTheInitialStatesReach) {
    const Chain c = chain(8);
    c->addInitialState(0);
    c->addActionTransition(0, 1, kA);
    c->addActionTransition(2, 3, kB);
    c->attachLabelToState(7, 3);
    c->attachLabelToState(0, 1);
    c->attachLabelToState(0, 2);
    c->removeUnreachableParts();
    EXPECT_EQ(actionTransitions(*c), (std::vector<Triple>{{0, 1, kA}}));
    EXPECT_EQ(c->getOccurringLabels(), (std::vector<label_type>{0, 1, 7}));
    EXPECT_EQ(c->getNumberOfStatesWithLabel(7), 0);
    EXPECT_EQ(statesWithLabel(*c, 0), std::vector<unsigned long>{1});
    EXPECT_EQ(states(c->getInitialStatesIteratorBegin(), c->getInitialStatesIteratorEnd()),
              std::vector<unsigned long>{0});

    // A state reached only by a delay is reachable, and so is what it
    // reaches.
    const Chain m = chain(8);
    m->addInitialState(0);
    m->addMarkovianTransition(0, 4, 2.0);
    m->addActionTransition(4, 5, kA);
    m->addMarkovianTransition(6, 0, 1.0);
    m->removeUnreachableParts();
    expectSameChain(readChain(*m), [] {
        ExplicitChain e;
        e.capacity = 8;
        e.actionCapacity = 4;
        e.initial = {0};
        e.transitions = {{4, 5, kA}};
        e.rates = {{{0, 4}, 2.0}};
        e.labels = {{0, {}}, {1, {}}};
        return e;
    }());

    // Without initial states nothing is reachable.
    const Chain none = chain(4);
    none->addActionTransition(0, 1, kA);
    none->addMarkovianTransition(1, 0, 1.0);
    none->attachLabelToState(1, 0);
    none->removeUnreachableParts();
    EXPECT_FALSE(none->checkHasActionTransitions());
    EXPECT_EQ(none->getNumberOfMarkovianTransitions(), 0);
    EXPECT_EQ(none->getNumberOfStatesWithLabel(1), 0);
}

TEST_F(NiceImcTransformationsTest, InternalTransitionsPreemptDelays) {
    const Chain c = chain(8);
    c->addInitialState(0);
    c->addActionTransition(0, 1, kTau);
    c->addMarkovianTransition(0, 2, 1.0);  // preempted
    c->addActionTransition(1, 3, kA);      // a visible action preempts nothing
    c->addMarkovianTransition(1, 4, 2.0);
    c->addMarkovianTransition(4, 4, 3.0);
    // Unreachable: the internal transition removes the delay all the same.
    c->addActionTransition(6, 7, kTau);
    c->addMarkovianTransition(6, 5, 4.0);
    c->addMarkovianTransition(7, 6, 5.0);

    const Chain kept(c->clone());
    c->removeUnreachableParts();
    EXPECT_EQ(readChain(*c).rates, (std::map<Pair, double>{{{1, 4}, 2.0}, {{4, 4}, 3.0}}));
    EXPECT_EQ(readChain(*c).transitions, (std::set<Triple>{{0, 1, kTau}, {1, 3, kA}}));

    // With the unreachable part made reachable, only the preempted delays
    // are missing.
    kept->addInitialState(7);
    kept->removeUnreachableParts();
    EXPECT_EQ(readChain(*kept).rates, (std::map<Pair, double>{{{1, 4}, 2.0}, {{4, 4}, 3.0}, {{7, 6}, 5.0}}));
    EXPECT_EQ(kept->getNumberOfActionTransitions(), 3);
}

TEST_F(NiceImcTransformationsTest, ReplacingAndHidingActions) {
    const struct {
        const char* name;
        void (*apply)(ImcInterface&);
        std::vector<Triple> expected;
    } cases[] = {
        {"replace a by b", [](ImcInterface& c) { c.replaceAction(kA, kB); }, {{0, 1, kB}, {1, 2, kB}, {2, 3, kTau}}},
        {"replace a by a", [](ImcInterface& c) { c.replaceAction(kA, kA); },
         {{0, 1, kA}, {0, 1, kB}, {1, 2, kA}, {2, 3, kTau}}},
        {"replace the internal action", [](ImcInterface& c) { c.replaceAction(kTau, 3); },
         {{0, 1, kA}, {0, 1, kB}, {1, 2, kA}, {2, 3, 3}}},
        {"replace all", [](ImcInterface& c) { c.replaceAllActions(3); }, {{0, 1, 3}, {1, 2, 3}, {2, 3, 3}}},
        {"hide a", [](ImcInterface& c) { c.hideAction(kA); }, {{0, 1, kTau}, {0, 1, kB}, {1, 2, kTau}, {2, 3, kTau}}},
        {"hide the internal action", [](ImcInterface& c) { c.hideAction(kTau); },
         {{0, 1, kA}, {0, 1, kB}, {1, 2, kA}, {2, 3, kTau}}},
        {"hide all", [](ImcInterface& c) { c.hideAllActions(); }, {{0, 1, kTau}, {1, 2, kTau}, {2, 3, kTau}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Chain c = chain(4);
        c->addActionTransition(0, 1, kA);
        c->addActionTransition(0, 1, kB);
        c->addActionTransition(1, 2, kA);
        c->addActionTransition(2, 3, kTau);
        c->addMarkovianTransition(3, 0, 1.5);
        test.apply(*c);
        const ExplicitChain e = readChain(*c);
        EXPECT_EQ(e.transitions, std::set<Triple>(test.expected.begin(), test.expected.end()));
        EXPECT_EQ(c->getNumberOfActionTransitions(), test.expected.size());
        EXPECT_EQ(e.rates, (std::map<Pair, double>{{{3, 0}, 1.5}}));
        EXPECT_EQ(e.internalAction, kTau);
    }

    // The internal action of the chain, not action 0, is what hiding uses.
    const std::unique_ptr<ImcFactoryInterface> other(createImcFactory(4, 0, 3));
    const Chain c(other->createImc(2));
    c->addActionTransition(0, 1, kA);
    c->addActionTransition(1, 0, kB);
    c->hideAction(kA);
    EXPECT_EQ(readChain(*c).transitions, (std::set<Triple>{{0, 1, 3}, {1, 0, kB}}));
    c->hideAllActions();
    EXPECT_EQ(readChain(*c).transitions, (std::set<Triple>{{0, 1, 3}, {1, 0, 3}}));
}

TEST_F(NiceImcTransformationsTest, PropagatingALabelBackwardsOverInternalTransitions) {
    // A state gets the label when it has internal transitions and all of
    // them lead to the label's states, those that get it so included.
    struct Case {
        const char* name;
        std::vector<Triple> steps;  // source, target, action
        std::vector<Pair> delays;
        std::vector<unsigned long> labelled, expected;
    };
    const std::vector<Case> cases{
        {"a line", {{0, 1, kTau}, {1, 2, kTau}}, {}, {2}, {0, 1, 2}},
        {"a choice that may miss the label", {{0, 1, kTau}, {0, 2, kTau}, {2, 3, kA}}, {}, {1}, {1}},
        {"a choice whose every branch gets there", {{0, 1, kTau}, {0, 2, kTau}, {2, 3, kTau}, {3, 4, kTau}},
         {}, {1, 4}, {0, 1, 2, 3, 4}},
        {"a cycle that may go on for ever", {{5, 4, kTau}, {4, 5, kTau}, {4, 1, kTau}, {6, 4, kTau}}, {}, {1}, {1}},
        {"a loop that may go on for ever", {{0, 0, kTau}, {0, 1, kTau}}, {}, {1}, {1}},
        {"visible actions and delays carry nothing", {{0, 1, kA}, {2, 1, kTau}, {2, 5, kB}, {1, 7, kTau}},
         {{3, 1}}, {1}, {1, 2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Chain c = chain(8);
        for (const Triple& step : test.steps) {
            c->addActionTransition(std::get<0>(step), std::get<1>(step), std::get<2>(step));
        }
        for (const Pair& delay : test.delays) c->addMarkovianTransition(delay.first, delay.second, 1.0);
        for (const unsigned long s : test.labelled) c->attachLabelToState(1, s);
        c->attachLabelToState(0, 0);
        c->XXXpropagateLabel(1);
        EXPECT_EQ(statesWithLabel(*c, 1), test.expected);
        // Other labels stay as they were, and one without a state set stays
        // without one.
        EXPECT_EQ(statesWithLabel(*c, 0), std::vector<unsigned long>{0});
        c->XXXpropagateLabel(9);
        EXPECT_EQ(c->getOccurringLabels(), (std::vector<label_type>{0, 1}));
    }
}

TEST_F(NiceImcTransformationsTest, ComposingSynchronisesOnSharedVisibleActions) {
    const Chain first = chain(2), second = chain(2);
    first->addInitialState(0);
    first->addActionTransition(0, 1, 3);
    first->addActionTransition(1, 0, 2);
    first->addActionTransition(1, 1, kTau);
    second->addInitialState(0);
    second->addActionTransition(0, 1, 3);
    second->addActionTransition(0, 0, kTau);
    // Pair (s1, s2) is s1 + 2 * s2.
    const Chain sync = compose(*first, *second, nullptr);
    EXPECT_EQ(readChain(*sync).transitions, (std::set<Triple>{
                                                {0, 3, 3},                                       // both move
                                                {1, 0, 2}, {3, 2, 2},                            // only the first
                                                {1, 1, kTau}, {3, 3, kTau},                      // first's tau
                                                {0, 0, kTau}, {1, 1, kTau} /* second's tau */}));

    // With an empty list every action interleaves.
    const std::vector<big_int> noActions;
    const Chain interleaved = compose(*first, *second, &noActions);
    EXPECT_EQ(readChain(*interleaved).transitions,
              (std::set<Triple>{{0, 1, 3}, {2, 3, 3}, {0, 2, 3}, {1, 3, 3}, {1, 0, 2}, {3, 2, 2}, {1, 1, kTau},
                                {3, 3, kTau}, {0, 0, kTau}}));
    // An internal action in the list synchronises the internal moves.
    const std::vector<big_int> internal{kTau};
    EXPECT_EQ(readChain(*compose(*first, *second, &internal)).transitions,
              (std::set<Triple>{{0, 1, 3}, {2, 3, 3}, {0, 2, 3}, {1, 3, 3}, {1, 0, 2}, {3, 2, 2}, {1, 1, kTau}}));

    // Both components are unchanged; the result has an id of its own.
    EXPECT_EQ(first->getNumberOfActionTransitions(), 3);
    EXPECT_EQ(second->getNumberOfActionTransitions(), 2);
    EXPECT_GT(sync->getId(), second->getId());
    EXPECT_TRUE(system(*sync).states.IsZero());
    EXPECT_TRUE(system(*sync).initialPartition.empty());
}

TEST_F(NiceImcTransformationsTest, ProductStatesAndRates) {
    // First component with 2 state variables: the pair (3, 1) is 3 + 4 * 1.
    const Chain first = chain(4), second = chain(2);
    first->addInitialState(3);
    second->addInitialState(1);
    first->addMarkovianTransition(3, 2, 1.0);
    first->addMarkovianTransition(2, 2, 0.5);
    second->addMarkovianTransition(1, 1, 0.25);
    const Chain p = compose(*first, *second, nullptr);
    EXPECT_EQ(states(p->getInitialStatesIteratorBegin(), p->getInitialStatesIteratorEnd()),
              std::vector<unsigned long>{7});
    EXPECT_EQ(p->getStateSpaceSize(), 8);
    // The second component only stays in its active state 1; self-loops
    // of both components add up.
    EXPECT_EQ(readChain(*p).rates, (std::map<Pair, double>{{{7, 6}, 1.0}, {{6, 6}, 0.75}, {{7, 7}, 0.25}}));

    // Without initial states on one side the product has none.
    const Chain empty = chain(2);
    EXPECT_EQ(compose(*first, *empty, nullptr)->getNumberOfInitialStates(), 0);
    EXPECT_EQ(compose(*empty, *first, nullptr)->getNumberOfInitialStates(), 0);
}

TEST_F(NiceImcTransformationsTest, ComposingWithAChainOnTheSameVariables) {
    const Chain c = chain(2);
    c->addInitialState(0);
    c->addActionTransition(0, 1, kA);
    c->attachLabelToState(1, 1);
    c->attachLabelToState(4, 0);

    // Chains of one factory never share state variables: no copy is made.
    const Chain other = chain(2);
    other->addInitialState(1);
    int before = variablesOf(*c);
    compose(*c, *other, nullptr);
    EXPECT_EQ(variablesOf(*c), before);

    // A clone does: the second component is rebuilt on new variables and
    // keeps its labels. The copy starts, like a chain of a factory, with the
    // ids 0 to 2 (the twin has three labels), so the empty id 2 joins.
    const Chain twin(c->clone());
    twin->attachLabelToState(0, 0);
    before = variablesOf(*c);
    const Chain p = compose(*c, *twin, nullptr);
    EXPECT_GT(variablesOf(*c), before);
    ExplicitChain expected = composeExplicitly(readChain(*c), readChain(*twin), nullptr);
    expected.labels[2];
    expectSameChain(readChain(*p), expected);
    EXPECT_EQ(readChain(*p).transitions, (std::set<Triple>{{0, 3, kA}}));
    EXPECT_EQ(p->getOccurringLabels(), (std::vector<label_type>{0, 1, 2, 4}));
    EXPECT_EQ(p->getNumberOfStatesWithLabel(2), 0);
    EXPECT_EQ(statesWithLabel(*p, 0), (std::vector<unsigned long>{0, 1}));
    EXPECT_EQ(statesWithLabel(*p, 1), (std::vector<unsigned long>{1, 2, 3}));
    EXPECT_EQ(readChain(*twin).labels, (std::map<label_type, std::set<unsigned long>>{{0, {0}}, {1, {1}}, {4, {0}}}));
}

TEST_F(NiceImcTransformationsTest, TheCopyOnNewVariablesHasTheLabelIdsOfAFactoryChain) {
    // The copy starts with the ids 0 to n - 1 on empty sets (n the number of
    // labels of the chain copied), then takes the chain's own sets.
    const boost::shared_ptr<Cudd> manager(new Cudd(0, 0, 256, 262144, 0));
    const BddDomainManager d(manager.get());
    NiceImc base(manager, d.createBddDomain(2, -1), 2, 0, 0);
    base.addInitialState(0);
    base.addActionTransition(0, 1, 1);

    // No label ids of its own, one label attached: the product lists 0 and 5.
    base.attachLabelToState(5, 1);
    const Chain single(base.composeWith(base, nullptr));
    EXPECT_EQ(single->getOccurringLabels(), (std::vector<label_type>{0, 5}));
    EXPECT_EQ(single->getNumberOfStatesWithLabel(0), 0);
    EXPECT_EQ(statesWithLabel(*single, 5), (std::vector<unsigned long>{1, 2, 3}));

    // Label ids 4 and 9 only: the ids 0 and 1 join, empty.
    const trelkin::IMC& s = base.getWrappedImc();
    const NiceImc sparse(manager, s,
                         std::map<unsigned, BDD>{{4, d.getBddForNumber(s.varS, 0)}, {9, d.getBddForNumber(s.varS, 1)}});
    const Chain q(sparse.composeWith(sparse, nullptr));
    EXPECT_EQ(q->getOccurringLabels(), (std::vector<label_type>{0, 1, 4, 9}));
    EXPECT_EQ(q->getNumberOfStatesWithLabel(0), 0);
    EXPECT_EQ(q->getNumberOfStatesWithLabel(1), 0);
    EXPECT_EQ(statesWithLabel(*q, 4), (std::vector<unsigned long>{0, 1, 2}));
    EXPECT_EQ(statesWithLabel(*q, 9), (std::vector<unsigned long>{1, 2, 3}));
}

TEST_F(NiceImcTransformationsTest, RandomCompositionsAndReachability) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const unsigned long actionCount = 1 + rng() % 6;
        factory.reset(createImcFactory(actionCount, rng() % 3, rng() % actionCount));
        const Chain first = chain(1 + rng() % 6);
        Chain second = chain(1 + rng() % 6);
        if (round % 3 == 1) system(*first).manager->SetGcStress(false, 7);

        for (ImcInterface* c : {first.get(), second.get()}) {
            const unsigned long states = c->getStateSpaceSize().get_ui();
            const unsigned long actions = c->getNumberOfActions().get_ui();
            static const double rates[] = {0.5, 1.0, 2.0, 0.25};
            const int operations = int(rng() % 12);
            for (int op = 0; op < operations; ++op) {
                const unsigned long s = rng() % states, t = rng() % states;
                switch (rng() % 5) {
                    case 0:
                        c->addInitialState(s);
                        break;
                    case 1:
                    case 2:
                        c->addActionTransition(s, t, rng() % actions);
                        break;
                    case 3:
                        c->addMarkovianTransition(s, t, rates[rng() % 4]);
                        break;
                    default:
                        c->attachLabelToState(label_type(rng() % 4), s);
                }
            }
        }
        if (round % 4 == 3) second.reset(first->clone());

        std::vector<big_int> list;
        std::vector<unsigned long> explicitList;
        const bool withList = rng() % 2 == 0;
        for (unsigned long a = 0; withList && a < 2 * actionCount; ++a) {
            if (rng() % 3 == 0) {
                list.push_back(a);
                explicitList.push_back(a);
            }
        }
        const ExplicitChain one = readChain(*first), two = readChain(*second);
        const Chain product = compose(*first, *second, withList ? &list : nullptr);
        ExplicitChain expected = composeExplicitly(one, two, withList ? &explicitList : nullptr);
        if (round % 4 == 3) {
            // The product rebuilds the clone on new variables, on a copy that
            // starts with the label ids 0 to n - 1 like a chain of a factory.
            for (label_type id = 0; id < second->getNumberOfStateLabels(); ++id) expected.labels[id];
        }
        {
            SCOPED_TRACE("composition");
            expectSameChain(readChain(*product), expected);
            EXPECT_EQ(product->getNumberOfActionTransitions(), expected.transitions.size());
            EXPECT_EQ(product->getNumberOfMarkovianTransitions(), expected.rates.size());
        }
        {
            SCOPED_TRACE("components unchanged");
            expectSameChain(readChain(*first), one);
            expectSameChain(readChain(*second), two);
        }
        {
            SCOPED_TRACE("reachability");
            product->removeUnreachableParts();
            expectSameChain(readChain(*product), reachablePartExplicitly(expected));
            first->removeUnreachableParts();
            expectSameChain(readChain(*first), reachablePartExplicitly(one));
        }
        {
            SCOPED_TRACE("labels spread");
            const ExplicitChain before = readChain(*product);
            for (const label_type label : product->getOccurringLabels()) product->XXXpropagateLabel(label);
            expectSameChain(readChain(*product), labelsSpreadExplicitly(before));
        }
    }
}

TEST_F(NiceImcTransformationsTest, DroppingUnusedStateBitsKeepsNumbersAndOrder) {
    // States up to 5 (a labelled state without transitions) on 16 numbers.
    const Chain c = chain(16);
    c->addInitialState(0);
    c->addActionTransition(0, 3, kA);
    c->addActionTransition(3, 1, kTau);
    c->addActionTransition(0, 2, kB);
    c->addMarkovianTransition(1, 2, 2.0);
    c->addMarkovianTransition(2, 0, 0.5);
    c->attachLabelToState(1, 5);
    c->attachLabelToState(0, 2);
    ExplicitChain expected = readChain(*c);
    const std::vector<Triple> order = actionTransitions(*c);
    const int variables = variablesOf(*c);

    c->dropUnusedStateBits();
    expected.capacity = 8;
    expectSameChain(readChain(*c), expected);
    EXPECT_EQ(actionTransitions(*c), order);
    EXPECT_EQ(variablesOf(*c), variables);  // nothing new in the manager

    // The narrower chain composes and minimises like the wider one.
    const Chain wide = chain(16);
    wide->addInitialState(0);
    wide->addActionTransition(0, 1, kA);
    wide->addMarkovianTransition(1, 0, 4.0);
    const ExplicitChain wideExpected = readChain(*wide);
    expectSameChain(readChain(*compose(*c, *wide, nullptr)),
                    composeExplicitly(expected, wideExpected, nullptr));

    // Down to the single state 0: no state variable left.
    const Chain single = chain(4);
    single->addInitialState(0);
    single->addMarkovianTransition(0, 0, 1.0);
    single->dropUnusedStateBits();
    EXPECT_EQ(single->getStateSpaceSize(), 1);
    EXPECT_EQ(system(*single).varS.size(), 0u);
    EXPECT_EQ(single->getNumberOfMarkovianTransitions(), 1);
    EXPECT_EQ(single->getNumberOfInitialStates(), 1);
}

#ifndef NDEBUG
TEST_F(NiceImcTransformationsTest, ComposingChainsThatDoNotFitIsAnAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Chain c = chain(2);
    const std::unique_ptr<ImcFactoryInterface> other(createImcFactory(4, 0, kTau));
    const Chain foreign(other->createImc(2));
    EXPECT_DEATH(compose(*c, *foreign, nullptr), "this->cuddManager == otherNiceImc->cuddManager");

    const boost::shared_ptr<Cudd> manager(new Cudd(0, 0, 256, 262144, 0));
    const BddDomainManager d(manager.get());
    const BddDomain actions = d.createBddDomain(4, -1), moreActions = d.createBddDomain(4, -1);
    const NiceImc tauZero(manager, actions, 2, 0, 0), tauOne(manager, actions, 2, 0, 1),
        elsewhere(manager, moreActions, 2, 0, 0);
    EXPECT_DEATH(tauZero.composeWith(elsewhere, nullptr), "this->wrappedImc.varA == otherNiceImc->wrappedImc.varA");
    EXPECT_DEATH(tauZero.composeWith(tauOne, nullptr), "this->wrappedImc.tau == otherNiceImc->wrappedImc.tau");
    // With a list of actions the internal actions may differ.
    const std::vector<big_int> list{1};
    EXPECT_EQ(Chain(tauZero.composeWith(tauOne, &list))->getInternalAction(), 0);
}
#endif

}  // namespace
