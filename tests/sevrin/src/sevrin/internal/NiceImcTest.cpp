// The chain on decision diagrams, built through its own operations as the
// factory builds chains: capacities, additions, counts (exact), active
// states and actions, labels, ids and clones, the variable table, and the
// enumerations: their order and, for random chains, their content and
// length against a plain model of the chain.

#include "sevrin/internal/NiceImc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

using namespace sevrin;
using sevrin::internal::BddDomain;
using sevrin::internal::BddDomainManager;
using sevrin::internal::NiceImc;

namespace {

// Builds chains over one CUDD manager and reads them back through their counting and enumerating
// calls, to compare with lists written by hand or, for random chains, with a model kept in
// standard sets. The free functions drain an enumeration in the order it comes, so a comparison
// checks content, order and repeats together. The fixture owns the manager and the action domain
// that chain() hands to each chain it builds, so useManager must run before chain() for another
// action count to take effect. Numbers at or above a capacity, which is a power of two, are
// expected to be reduced modulo that capacity.
typedef std::tuple<unsigned long, unsigned long, unsigned long> Triple;  // source, target, action
typedef std::tuple<unsigned long, unsigned long, double> Rate;          // source, target, rate

// get_ui keeps just the low bits of a big number, so this helper suits small state spaces. The
// test with 2^600 states compares big_int values directly instead.
std::vector<unsigned long> numbers(BigIntsIteratorAdaptor it, const BigIntsIteratorAdaptor& end) {
    std::vector<unsigned long> result;
    for (; it != end; ++it) result.push_back(it->get_ui());
    return result;
}

std::vector<Triple> actionTransitions(const ImcInterface& chain) {
    std::vector<Triple> result;
    // The whole enumeration is first copied into a vector through its iterator pair, which also
    // exercises the adaptor as a standard input range. The markovian counterpart below steps the
    // iterator by hand.
    for (const ActionTransition& t : std::vector<ActionTransition>(chain.getActionTransitionsIteratorBegin(),
                                                                   chain.getActionTransitionsIteratorEnd())) {
        result.emplace_back(t.source.get_ui(), t.target.get_ui(), t.action.get_ui());
    }
    return result;
}

std::vector<Rate> markovianTransitions(const ImcInterface& chain) {
    std::vector<Rate> result;
    for (auto it = chain.getMarkovianTransitionsIteratorBegin(); it != chain.getMarkovianTransitionsIteratorEnd(); ++it) {
        result.emplace_back(it->source.get_ui(), it->target.get_ui(), it->rate);
    }
    return result;
}

std::vector<unsigned long> initialStates(const ImcInterface& c) {
    return numbers(c.getInitialStatesIteratorBegin(), c.getInitialStatesIteratorEnd());
}
std::vector<unsigned long> activeStates(const ImcInterface& c) {
    return numbers(c.getActiveStatesIteratorBegin(), c.getActiveStatesIteratorEnd());
}
std::vector<unsigned long> activeActions(const ImcInterface& c) {
    return numbers(c.getActiveActionsIteratorBegin(), c.getActiveActionsIteratorEnd());
}
// The end iterator takes no label: one end value serves the enumerations of different labels, and
// an empty label set starts out equal to it.
std::vector<unsigned long> statesWithLabel(const ImcInterface& c, label_type label) {
    return numbers(c.getStatesWithLabelIteratorBegin(label), c.getStatesWithLabelIteratorEnd());
}

class NiceImcTest : public testing::Test {
protected:
    // As a factory does: the action domain first, in a fresh manager; each
    // chain puts its state domains above it.
    NiceImcTest() { useManager(4); }

    // Replaces both the manager and the action domain, because a domain's variables belong to the
    // manager that made them. Chains built afterwards with chain() use the new pair. The capacity
    // is the next power of two, so 5 actions give 8 action numbers.
    void useManager(unsigned numberOfActions, unsigned cacheSize = 262144) {
        mgr.reset(new Cudd(0, 0, 256, cacheSize, 0));
        actions = BddDomainManager(mgr.get()).createBddDomain(numberOfActions, -1);
    }

    // States and internal action may be any numbers the constructor accepts; the capacity follows
    // from the variables needed, so 5 states take 3 variables and give 8. Each call also uses up
    // one chain id, even when the result is a temporary.
    std::unique_ptr<NiceImc> chain(const big_int& states, label_type labels = 0, const big_int& internalAction = 0) {
        return std::make_unique<NiceImc>(mgr, actions, states, labels, internalAction);
    }

    // The bits of some numbers on their domains' variables, read from the
    // top of the variable order: the enumeration comes in increasing order
    // of this key.
    std::vector<int> key(const std::vector<std::pair<const BddDomain*, unsigned long>>& numbersOnDomains) const {
        // Element k of a domain carries bit k of the number, the least significant bit first. With
        // 4 states the levels run source bit 1, target bit 1, source bit 0, target bit 0 (other
        // variables in between do not matter), so 1 -> 0 gives 0 0 1 0 and 0 -> 2 gives 0 1 0 0.
        std::vector<std::pair<int, int>> levelAndBit;
        for (const auto& entry : numbersOnDomains) {
            const BddDomain& d = *entry.first;
            for (std::size_t k = 0; k < d.size(); ++k) {
                levelAndBit.emplace_back(mgr->ReadPerm(int(d[k].NodeReadIndex())), int((entry.second >> k) & 1));
            }
        }
        // Different variables have different levels, so the sort is decided by the level alone and
        // the bit values never influence it.
        std::sort(levelAndBit.begin(), levelAndBit.end());
        std::vector<int> bits;
        for (const auto& lb : levelAndBit) bits.push_back(lb.second);
        return bits;
    }

    boost::shared_ptr<Cudd> mgr;
    BddDomain actions;
};

TEST_F(NiceImcTest, CapacitiesAndNumbersBeyondThem) {
    const auto c = chain(5);
    // Five states need three bits, so the capacity is 8, and 9 below becomes 9 mod 8 = 1. In the
    // transition 10 becomes state 2, and action 6 becomes 6 mod 4 = 2.
    EXPECT_EQ(c->getStateSpaceSize(), 8);
    EXPECT_EQ(c->getNumberOfActions(), 4);
    c->addInitialState(9);
    EXPECT_EQ(initialStates(*c), std::vector<unsigned long>{1});
    c->addActionTransition(10, 3, 6);
    EXPECT_EQ(actionTransitions(*c), (std::vector<Triple>{{2, 3, 2}}));

    // One state: no state variables, every number denotes state 0.
    const auto single = chain(1);
    EXPECT_EQ(single->getStateSpaceSize(), 1);
    EXPECT_TRUE(single->getWrappedImc().varS.empty());
    single->addInitialState(7);
    // With a single state both ends reduce to 0, so a delay from 3 to 5 turns into a self-loop
    // that keeps its rate.
    single->addMarkovianTransition(3, 5, 2.0);
    EXPECT_EQ(initialStates(*single), std::vector<unsigned long>{0});
    EXPECT_EQ(single->getNumberOfInitialStates(), 1);
    EXPECT_EQ(markovianTransitions(*single), (std::vector<Rate>{{0, 0, 2.0}}));

    // Five actions have a capacity of eight.
    useManager(5);
    EXPECT_EQ(chain(2)->getNumberOfActions(), 8);
}

TEST_F(NiceImcTest, AddingTransitions) {
    const auto c = chain(4);
    // Rates of the same pair of states add up, 0.5 + 0.5 = 1.0, and still count as one transition.
    // Action transitions further down form a set instead: adding one twice changes nothing.
    c->addMarkovianTransition(2, 3, 0.5);
    c->addMarkovianTransition(2, 3, 0.5);
    // A rate of 0 is the same as having no transition, so the loop on state 1 appears neither in
    // the count nor in the enumeration.
    c->addMarkovianTransition(1, 1, 0.0);
    EXPECT_EQ(c->getNumberOfMarkovianTransitions(), 1);
    EXPECT_EQ(markovianTransitions(*c), (std::vector<Rate>{{2, 3, 1.0}}));

    EXPECT_FALSE(c->checkHasActionTransitions());
    c->addActionTransition(0, 1, 2);
    c->addActionTransition(0, 1, 2);
    EXPECT_TRUE(c->checkHasActionTransitions());
    EXPECT_EQ(c->getNumberOfActionTransitions(), 1);
    c->addActionTransition(0, 1, 3);
    EXPECT_EQ(c->getNumberOfActionTransitions(), 2);
    EXPECT_EQ(c->getNumberOfActionTransitionsByAction(2), 1);
    EXPECT_EQ(c->getNumberOfActionTransitionsByAction(3), 1);
    EXPECT_EQ(c->getNumberOfActionTransitionsByAction(1), 0);
    EXPECT_EQ(c->getNumberOfActionTransitionsByAction(7), 1);  // 7 is action 3
}

TEST_F(NiceImcTest, NumbersOfActionTransitionsOfManyActionsAtOnce) {
    useManager(16);
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const auto c = chain(32);
        // The order in which the three arguments draw their random numbers is left open by the
        // language. That does no harm here, because the test compares two ways of counting on the
        // same chain and expects no fixed numbers.
        for (int t = 0; t < 60; ++t) c->addActionTransition(rng() % 32, rng() % 32, rng() % 16);
        // Every action, one beyond the capacity and a negative one.
        std::vector<big_int> all{17, -3};
        // 17 mod 16 is action 1, so the list names that action twice. The combined call has to
        // answer entry by entry, in the order of the list, and not once per distinct action.
        for (unsigned a = 0; a < 16; ++a) all.push_back(a);
        std::vector<big_int> oneByOne;
        for (const big_int& a : all) oneByOne.push_back(c->getNumberOfActionTransitionsByAction(a));
        EXPECT_EQ(c->getNumbersOfActionTransitionsByActions(all), oneByOne);
        // An empty list of actions is allowed and gives an empty list of counts.
        EXPECT_EQ(c->getNumbersOfActionTransitionsByActions({}), std::vector<big_int>{});
    }
}

TEST_F(NiceImcTest, ActiveStatesAndActions) {
    const auto c = chain(8, 2, 0);
    c->addInitialState(0);
    // The label comes first and the state second. State 5 now carries label 1 but does not become
    // active: being initial or taking part in a transition makes a state active, a label does not.
    c->attachLabelToState(1, 5);
    EXPECT_EQ(activeStates(*c), std::vector<unsigned long>{0});
    EXPECT_EQ(c->getNumberOfActiveStates(), 1);
    EXPECT_EQ(c->getNumberOfStatesWithLabel(1), 1);
    EXPECT_EQ(statesWithLabel(*c, 1), std::vector<unsigned long>{5});

    c->addActionTransition(3, 4, 1);
    c->addMarkovianTransition(6, 6, 1.0);
    // A delay of rate 0 leaves no transition behind, so neither 2 nor 7 joins the active states.
    // Those are 0 (initial), 3 and 4 (action transition) and 6 (self-loop).
    c->addMarkovianTransition(2, 7, 0.0);
    EXPECT_EQ(activeStates(*c), (std::vector<unsigned long>{0, 3, 4, 6}));
    EXPECT_EQ(c->getNumberOfActiveStates(), 4);
    EXPECT_EQ(activeActions(*c), std::vector<unsigned long>{1});
    EXPECT_EQ(c->getNumberOfActiveActions(), 1);
    // An internal transition makes the internal action active.
    c->addActionTransition(4, 4, c->getInternalAction());
    EXPECT_EQ(activeActions(*c), (std::vector<unsigned long>{0, 1}));
    EXPECT_EQ(c->getNumberOfActiveActions(), 2);
}

TEST_F(NiceImcTest, Labels) {
    const auto c = chain(4, 3);
    EXPECT_EQ(c->getNumberOfStateLabels(), 3u);
    // A chain made with three labels lists the ids 0 to 2 at once, on empty sets. Occurring
    // therefore means that the id has a state set, not that some state carries it.
    EXPECT_EQ(c->getOccurringLabels(), (std::vector<label_type>{0, 1, 2}));
    for (label_type l = 0; l < 3; ++l) {
        EXPECT_EQ(c->getNumberOfStatesWithLabel(l), 0);
        EXPECT_EQ(c->getStatesWithLabelIteratorBegin(l), c->getStatesWithLabelIteratorEnd());
    }
    // An id outside the initial range gets its own set when first attached. Ids may have gaps, so
    // the number of labels is 4 here although the highest id is 7.
    c->attachLabelToState(7, 2);
    c->attachLabelToState(0, 3);
    c->attachLabelToState(0, 1);
    // Attaching the same label to the same state again has no effect, which is why label 0 still
    // counts two states.
    c->attachLabelToState(0, 3);
    EXPECT_EQ(c->getNumberOfStateLabels(), 4u);
    EXPECT_EQ(c->getOccurringLabels(), (std::vector<label_type>{0, 1, 2, 7}));
    EXPECT_EQ(statesWithLabel(*c, 0), (std::vector<unsigned long>{1, 3}));
    EXPECT_EQ(statesWithLabel(*c, 7), std::vector<unsigned long>{2});
    EXPECT_EQ(c->getNumberOfStatesWithLabel(0), 2);
}

TEST_F(NiceImcTest, InternalAction) {
    EXPECT_EQ(chain(2, 0, 3)->getInternalAction(), 3);
    // The internal action is reduced like any other action number: 6 mod 4 = 2, and with the
    // single action below 5 becomes 0.
    EXPECT_EQ(chain(2, 0, 6)->getInternalAction(), 2);
    // One action: no action variables; every action number is action 0.
    useManager(1);
    const auto c = chain(2, 0, 5);
    EXPECT_EQ(c->getNumberOfActions(), 1);
    EXPECT_EQ(c->getInternalAction(), 0);
    c->addActionTransition(0, 1, 7);
    EXPECT_EQ(actionTransitions(*c), (std::vector<Triple>{{0, 1, 0}}));
    EXPECT_EQ(c->getNumberOfActionTransitionsByAction(0), 1);
}

TEST_F(NiceImcTest, IdsAndClones) {
    const auto a = chain(4, 1);
    // The ids expected below depend on the order of the constructions in this test. Adding,
    // removing or moving a construction shifts the later numbers.
    const unsigned first = a->getId();
    EXPECT_EQ(chain(4)->getId(), first + 1);
    a->addInitialState(1);
    a->addActionTransition(1, 2, 3);
    a->addMarkovianTransition(2, 1, 4.0);
    a->attachLabelToState(0, 2);

    const std::unique_ptr<ImcInterface> c(a->clone());
    EXPECT_EQ(c->getId(), first + 2);
    EXPECT_EQ(a->getId(), first);
    // Copy construction keeps the id and uses up no number, whereas clone() takes a new one. The
    // next chain therefore gets first + 3, right after the clone's first + 2.
    EXPECT_EQ(NiceImc(*a).getId(), first);
    EXPECT_EQ(chain(4)->getId(), first + 3);
    EXPECT_EQ(NiceImc(mgr, a->getWrappedImc(), std::vector<BDD>()).getId(), first + 4);

    // The clone holds the same chain and changes on its own.
    EXPECT_EQ(actionTransitions(*c), actionTransitions(*a));
    EXPECT_EQ(markovianTransitions(*c), markovianTransitions(*a));
    EXPECT_EQ(statesWithLabel(*c, 0), statesWithLabel(*a, 0));
    c->addActionTransition(0, 0, 0);
    c->attachLabelToState(0, 3);
    c->addInitialState(0);
    EXPECT_EQ(a->getNumberOfActionTransitions(), 1);
    EXPECT_EQ(statesWithLabel(*a, 0), std::vector<unsigned long>{2});
    EXPECT_EQ(initialStates(*a), std::vector<unsigned long>{1});
    EXPECT_EQ(c->getNumberOfActionTransitions(), 2);
}

TEST_F(NiceImcTest, EnumerationOrder) {
    const auto c = chain(4);
    // Source and target bits interleave from the most significant down:
    // 1 -> 0 (bits 0 0 1 0) comes before 0 -> 2 (bits 0 1 0 0).
    c->addActionTransition(0, 2, 0);
    // Added second but expected first: the enumeration follows the variable order of the diagram,
    // not the order of insertion.
    c->addActionTransition(1, 0, 0);
    EXPECT_EQ(actionTransitions(*c), (std::vector<Triple>{{1, 0, 0}, {0, 2, 0}}));
    c->addMarkovianTransition(0, 2, 1.5);
    c->addMarkovianTransition(1, 0, 2.5);
    EXPECT_EQ(markovianTransitions(*c), (std::vector<Rate>{{1, 0, 2.5}, {0, 2, 1.5}}));
    // Actions lie below the states: ascending within one pair of states.
    c->addActionTransition(3, 3, 3);
    c->addActionTransition(3, 3, 1);
    c->addActionTransition(3, 3, 2);
    EXPECT_EQ(actionTransitions(*c), (std::vector<Triple>{{1, 0, 0}, {0, 2, 0}, {3, 3, 1}, {3, 3, 2}, {3, 3, 3}}));
    // One domain: increasing numbers.
    c->addInitialState(2);
    c->addInitialState(1);
    EXPECT_EQ(initialStates(*c), (std::vector<unsigned long>{1, 2}));
}

TEST_F(NiceImcTest, EnumerationsOutliveTheChainAndItsChanges) {
    BigIntsIteratorAdaptor states;
    ActionTransitionsIteratorAdaptor transitions;
    MarkovianTransitionsIteratorAdaptor rates;
    {
        const auto c = chain(4);
        c->addInitialState(3);
        c->addActionTransition(1, 2, 3);
        c->addMarkovianTransition(0, 1, 0.5);
        // The three enumerations start here, before the next two changes. State 2 is expected all
        // the same, as the target of 1 -> 2, while the later transition 0 -> 0 must not show up.
        states = c->getActiveStatesIteratorBegin();
        transitions = c->getActionTransitionsIteratorBegin();
        rates = c->getMarkovianTransitionsIteratorBegin();
        c->addInitialState(2);
        c->addActionTransition(0, 0, 0);
    }
    // Chain and manager object gone.
    actions.clear();
    mgr.reset();
    // A default-constructed adaptor serves as the end, so finishing an enumeration needs no chain.
    EXPECT_EQ(numbers(states, BigIntsIteratorAdaptor()), (std::vector<unsigned long>{0, 1, 2, 3}));
    ASSERT_NE(transitions, ActionTransitionsIteratorAdaptor());
    EXPECT_EQ(transitions->source, 1);
    EXPECT_EQ(transitions->target, 2);
    EXPECT_EQ(transitions->action, 3);
    EXPECT_EQ(++transitions, ActionTransitionsIteratorAdaptor());
    EXPECT_EQ(rates->rate, 0.5);
    EXPECT_EQ(++rates, MarkovianTransitionsIteratorAdaptor());
}

TEST_F(NiceImcTest, RandomChainsEnumerateWhatTheyHold) {
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A small computed table, so that collecting at every fifth node
        // stays cheap.
        useManager(1 + rng() % 8, 1024);
        if (round % 2 == 1) mgr->SetGcStress(false, 5);
        const label_type labels = rng() % 3;
        // The internal action may lie beyond the action capacity, and up to 20 states give
        // capacities up to 32. The model below works with the capacities read back from the chain.
        const auto c = chain(1 + rng() % 20, labels, rng() % 8);
        const unsigned long capS = c->getStateSpaceSize().get_ui(), capA = c->getNumberOfActions().get_ui();

        // The same chain as plain sets.
        std::set<unsigned long> initial;
        std::set<Triple> trans;
        std::map<std::pair<unsigned long, unsigned long>, double> rates;
        std::map<label_type, std::set<unsigned long>> labelled;
        // The subscript alone creates the entry, so the model also lists the labels that start out
        // with empty sets, as the chain does.
        for (label_type l = 0; l < labels; ++l) labelled[l];
        // Sums of these rates are exact in binary floating point, so the rates can be compared for
        // equality. The 0.0 covers delays that leave no transition.
        static const double choices[] = {0.5, 1.0, 2.0, 0.0};
        for (int op = 0; op < 40; ++op) {
            // Numbers are drawn from twice the capacity, so that about half need reducing. The
            // model stores them modulo the capacity, which is the reduction expected of the chain.
            const unsigned long s = rng() % (2 * capS), t = rng() % (2 * capS), a = rng() % (2 * capA);
            switch (rng() % 4) {
                case 0:
                    c->addInitialState(s);
                    initial.insert(s % capS);
                    break;
                case 1:
                    c->addActionTransition(s, t, a);
                    trans.emplace(s % capS, t % capS, a % capA);
                    break;
                case 2: {
                    const double r = choices[rng() % 4];
                    c->addMarkovianTransition(s, t, r);
                    // The sum matches the way the chain accumulates rates. A pair that received
                    // nothing but 0.0 keeps an entry of 0 here, which is skipped when the expected
                    // list is made.
                    rates[{s % capS, t % capS}] += r;
                    break;
                }
                default:
                    c->attachLabelToState(label_type(a % 5), s);
                    labelled[label_type(a % 5)].insert(s % capS);
            }
        }

        const trelkin::IMC& imc = c->getWrappedImc();
        std::vector<std::pair<std::vector<int>, Triple>> byKeyT;
        // The model of the active states starts from the initial ones and gains both ends of each
        // transition with an action or a nonzero rate. States that are merely labelled stay out.
        std::set<unsigned long> active(initial.begin(), initial.end()), usedActions;
        for (const Triple& tr : trans) {
            byKeyT.emplace_back(key({{&imc.varS, std::get<0>(tr)}, {&imc.varT, std::get<1>(tr)},
                                     {&imc.varA, std::get<2>(tr)}}),
                                tr);
            active.insert({std::get<0>(tr), std::get<1>(tr)});
            usedActions.insert(std::get<2>(tr));
        }
        std::vector<std::pair<std::vector<int>, Rate>> byKeyR;
        for (const auto& r : rates) {
            if (r.second == 0) continue;
            byKeyR.emplace_back(key({{&imc.varS, r.first.first}, {&imc.varT, r.first.second}}),
                                Rate(r.first.first, r.first.second, r.second));
            active.insert({r.first.first, r.first.second});
        }
        // Different transitions differ in at least one bit, so their keys differ and the order is
        // settled by the key alone.
        std::sort(byKeyT.begin(), byKeyT.end());
        std::sort(byKeyR.begin(), byKeyR.end());
        std::vector<Triple> expectedT;
        for (const auto& e : byKeyT) expectedT.push_back(e.second);
        std::vector<Rate> expectedR;
        for (const auto& e : byKeyR) expectedR.push_back(e.second);

        EXPECT_EQ(actionTransitions(*c), expectedT);
        EXPECT_EQ(c->getNumberOfActionTransitions(), expectedT.size());
        for (unsigned long a = 0; a < capA; ++a) {
            const auto n = std::count_if(trans.begin(), trans.end(), [a](const Triple& t) { return std::get<2>(t) == a; });
            EXPECT_EQ(c->getNumberOfActionTransitionsByAction(a), n);
        }
        EXPECT_EQ(markovianTransitions(*c), expectedR);
        EXPECT_EQ(c->getNumberOfMarkovianTransitions(), expectedR.size());
        // A set iterates in increasing order, and so does an enumeration over a single domain, so
        // no key is needed for states, actions and labels.
        EXPECT_EQ(initialStates(*c), std::vector<unsigned long>(initial.begin(), initial.end()));
        EXPECT_EQ(c->getNumberOfInitialStates(), initial.size());
        EXPECT_EQ(activeStates(*c), std::vector<unsigned long>(active.begin(), active.end()));
        EXPECT_EQ(c->getNumberOfActiveStates(), active.size());
        EXPECT_EQ(activeActions(*c), std::vector<unsigned long>(usedActions.begin(), usedActions.end()));
        EXPECT_EQ(c->getNumberOfActiveActions(), usedActions.size());
        std::vector<label_type> ids;
        for (const auto& l : labelled) {
            ids.push_back(l.first);
            EXPECT_EQ(statesWithLabel(*c, l.first), std::vector<unsigned long>(l.second.begin(), l.second.end()));
            EXPECT_EQ(c->getNumberOfStatesWithLabel(l.first), l.second.size());
        }
        EXPECT_EQ(c->getOccurringLabels(), ids);
        EXPECT_EQ(c->getNumberOfStateLabels(), ids.size());
    }
}

TEST_F(NiceImcTest, CountsAreExactBeyondTheRangeOfDoubles) {
    const big_int huge = big_int(1) << 600;
    const auto c = chain(huge, 1);
    EXPECT_EQ(c->getStateSpaceSize(), huge);
    // 2^599 sets just the most significant of the 600 state bits, so this also reaches the topmost
    // state variable.
    c->addInitialState(huge / 2);
    c->addActionTransition(0, huge / 2 + 5, 1);
    c->addMarkovianTransition(huge - 1, 7, 1.5);
    c->attachLabelToState(0, huge - 1);
    // 1202 counted variables for the transitions.
    EXPECT_EQ(c->getNumberOfActionTransitions(), 1);
    EXPECT_EQ(c->getNumberOfActionTransitionsByAction(1), 1);
    EXPECT_EQ(c->getNumberOfMarkovianTransitions(), 1);
    EXPECT_EQ(c->getNumberOfInitialStates(), 1);
    // The five are 0 and 2^599 + 5 from the action transition, 2^600 - 1 and 7 from the delay, and
    // the initial state 2^599. The labelled state is already among them.
    EXPECT_EQ(c->getNumberOfActiveStates(), 5);
    EXPECT_EQ(c->getNumberOfStatesWithLabel(0), 1);
    const ActionTransition t = *c->getActionTransitionsIteratorBegin();
    EXPECT_EQ(t.source, 0);
    EXPECT_EQ(t.target, huge / 2 + 5);
    EXPECT_EQ(std::vector<big_int>(c->getInitialStatesIteratorBegin(), c->getInitialStatesIteratorEnd()),
              std::vector<big_int>{huge / 2});

    // Sets that leave variables free count every assignment of them,
    // exactly (huge - 1 is no double).
    trelkin::IMC system = c->getWrappedImc();
    // This is a copy of the system, so the chain above keeps its own sets. The new initial set is
    // the complement of state 0, which leaves 2^600 - 1 states.
    system.initialStates = !BddDomainManager(mgr.get()).getBddForNumber(system.varS, 0);
    // The constant one makes every combination of source, target and action a transition: 600 +
    // 600 + 2 free variables, hence 2^1202. Fixing the action removes two of them and gives
    // 2^1200. State 0 is active through these transitions although it is not initial.
    system.transitions = mgr->bddOne();
    const NiceImc big(mgr, system, std::vector<BDD>{system.initialStates});
    EXPECT_EQ(big.getNumberOfInitialStates(), huge - 1);
    EXPECT_EQ(big.getNumberOfStatesWithLabel(0), huge - 1);
    EXPECT_EQ(big.getNumberOfActionTransitions(), big_int(1) << 1202);
    EXPECT_EQ(big.getNumberOfActionTransitionsByAction(3), big_int(1) << 1200);
    EXPECT_EQ(big.getNumberOfActiveStates(), huge);
    EXPECT_EQ(big.getNumberOfActiveActions(), 4);
}

TEST_F(NiceImcTest, ChainsFromASystem) {
    const auto c = chain(4, 2);
    c->addInitialState(1);
    c->addActionTransition(1, 2, 1);
    c->attachLabelToState(1, 2);
    const BddDomainManager d(mgr.get());
    const BDD two = d.getBddForNumber(c->getWrappedImc().varS, 2);
    const BDD three = d.getBddForNumber(c->getWrappedImc().varS, 3);

    // The position in the list becomes the label id, and the sets may overlap: state 2 is in the
    // first and the third. The labels of the chain that supplied the system are not taken over, so
    // state 1 does not appear under label 2.
    const NiceImc fromList(mgr, c->getWrappedImc(), std::vector<BDD>{two, three, two | three});
    EXPECT_EQ(fromList.getOccurringLabels(), (std::vector<label_type>{0, 1, 2}));
    EXPECT_EQ(statesWithLabel(fromList, 2), (std::vector<unsigned long>{2, 3}));
    EXPECT_EQ(actionTransitions(fromList), (std::vector<Triple>{{1, 2, 1}}));
    EXPECT_EQ(initialStates(fromList), std::vector<unsigned long>{1});

    // Here the keys are the ids and gaps are kept. The number of labels is the number of entries,
    // 2, and not the highest id plus one.
    const NiceImc fromMap(mgr, c->getWrappedImc(), std::map<unsigned, BDD>{{4, three}, {9, two}});
    EXPECT_EQ(fromMap.getOccurringLabels(), (std::vector<label_type>{4, 9}));
    EXPECT_EQ(statesWithLabel(fromMap, 9), std::vector<unsigned long>{2});
    EXPECT_EQ(fromMap.getNumberOfStateLabels(), 2u);
}

TEST_F(NiceImcTest, VariableTable) {
    const auto other = chain(2);  // variables that are not the chain's keep default entries
    const auto c = chain(4);
    const trelkin::IMC& imc = c->getWrappedImc();
    // The table has one entry per variable of the manager and is looked up by variable index, not
    // by level. Creating more variables after this chain would make the two sizes differ.
    ASSERT_EQ(imc.varInfo.size(), std::size_t(mgr->ReadSize()));
    ASSERT_EQ(imc.varS.size(), 2u);
    ASSERT_EQ(imc.varK.size(), 2u);
    EXPECT_EQ(imc.varA, actions);
    for (std::size_t i = 0; i < 2; ++i) {
        // The source, target and auxiliary variables of one bit form a group, and the entries of
        // all three name the same three indices. Any member thus leads to its partners.
        const unsigned s = imc.varS[i].NodeReadIndex(), t = imc.varT[i].NodeReadIndex(), x = imc.varX[i].NodeReadIndex();
        const struct {
            unsigned index;
            int type;
            const char* name;
        } members[] = {{s, 1, "s"}, {t, 2, "t"}, {x, 4, "aux"}};
        for (const auto& m : members) {
            const trelkin::VarInfo& info = imc.varInfo[m.index];
            EXPECT_EQ(info.name, m.name);
            EXPECT_EQ(info.type, m.type);
            EXPECT_EQ(info.index, m.index);
            EXPECT_EQ(info.psIndex, s);
            EXPECT_EQ(info.nsIndex, t);
            EXPECT_EQ(info.auxIndex, x);
            EXPECT_TRUE(info.used);
        }
        const trelkin::VarInfo& k = imc.varInfo[imc.varK[i].NodeReadIndex()];
        EXPECT_EQ(k.name, "blocknum");
        EXPECT_EQ(k.type, 5);
        EXPECT_EQ(k.index, imc.varK[i].NodeReadIndex());
        EXPECT_TRUE(k.used);
    }
    for (const BDD& a : actions) {
        EXPECT_EQ(imc.varInfo[a.NodeReadIndex()].name, "a");
        EXPECT_EQ(imc.varInfo[a.NodeReadIndex()].type, 3);
    }
    // The other chain shares the manager, so its variables take up places in this table too, but
    // with an empty name and not marked as used.
    const trelkin::VarInfo& foreign = imc.varInfo[other->getWrappedImc().varS[0].NodeReadIndex()];
    EXPECT_EQ(foreign.name, "");
    EXPECT_FALSE(foreign.used);

    // State variables at the top, interleaved from the most significant
    // bit; actions below them; block numbers at the bottom.
    EXPECT_EQ(mgr->ReadPerm(int(imc.varS[1].NodeReadIndex())), 0);
    EXPECT_EQ(mgr->ReadPerm(int(imc.varT[1].NodeReadIndex())), 1);
    // The three variables of bit 1 take levels 0 to 2 and those of bit 0 levels 3 to 5, so the
    // auxiliary variable of bit 0 is the last of the state block. The chain built earlier has been
    // pushed below it.
    EXPECT_EQ(mgr->ReadPerm(int(imc.varX[0].NodeReadIndex())), 5);
    EXPECT_EQ(mgr->ReadPerm(int(imc.varK[0].NodeReadIndex())), mgr->ReadSize() - 1);
    EXPECT_LT(mgr->ReadPerm(int(imc.varX[0].NodeReadIndex())), mgr->ReadPerm(int(actions[0].NodeReadIndex())));
    EXPECT_TRUE(imc.states.IsZero());
    EXPECT_TRUE(imc.initialPartition.empty());
    // Diagrams are canonical within a manager, so equality with the zero function is an exact
    // test. The rates are held in a diagram with numeric leaves, hence addZero and not bddZero.
    EXPECT_EQ(imc.markovTransitions, mgr->addZero());
}

#ifndef NDEBUG
TEST_F(NiceImcTest, BrokenPreconditionsAreAssertions) {
    // These checks exist just in builds where assert is active. The threadsafe style runs each
    // death test in a freshly started process instead of a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(chain(0), "stateSpaceSize > 0");
    const auto c = chain(4, 1);
    // The chain was made with one label, so id 1 has no state set, and asking for it breaks a
    // precondition instead of giving an empty result. The pattern matches the text of the
    // assertion, so renaming the member or its parameter requires a change here too.
    EXPECT_DEATH(c->getStatesWithLabelIteratorBegin(1), "this->labeledStatesBdds.count\\(label\\) > 0");
    EXPECT_DEATH(c->getNumberOfStatesWithLabel(3), "this->labeledStatesBdds.count\\(label\\) > 0");
}
#endif

}  // namespace
