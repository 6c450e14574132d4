// The translation of fault trees into chains: the chain of each kind of
// element, the choice of the pair to compose next, whole translations
// against the closed forms of their unreliability (worked out by
// uniformisation on the minimised chains), and graphs that the reader never
// makes.

#include "drovak/dft2imc/Dft2Imc.h"
#include "drovak/dft2imc/DftInput.h"
#include "drovak/dft2imc/DftInputError.h"

#include "ExplicitChain.h"

#include <boost/dynamic_bitset.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace drovak;
using sevrin::big_int;
using sevrin::ImcInterface;
using sevrintest::ExplicitChain;
using sevrintest::readChain;
using sevrintest::transientLabelProbability;
using sevrintest::Triple;

namespace {

typedef std::unique_ptr<ImcInterface> Chain;

const double kA = 1.5, kB = 2.0, kC = 0.25;  // the rates of abc.rates_map
const sevrin::label_type kFailed = 3;         // above the number of labels in use

std::string fixture(const std::string& name) { return std::string(DFT_FIXTURES_DIR) + "/" + name; }

// Elements built in memory, also in shapes that the reader refuses.
class Tree {
public:
    DftElement* event(const std::string& name, unsigned id, double rate) {
        return add(std::make_unique<DftElement>(DFT_BASIC_EVENT, name, id, rate));
    }
    DftElement* gate(DftElementType type, const std::string& name, unsigned id,
                     const std::vector<DftElement*>& inputs) {
        DftElement* g = add(std::make_unique<DftElement>(type, name, id, 0.0));
        for (DftElement* input : inputs) g->addChild(input);
        return g;
    }

private:
    DftElement* add(std::unique_ptr<DftElement> element) {
        mElements.push_back(std::move(element));
        return mElements.back().get();
    }
    std::vector<std::unique_ptr<DftElement>> mElements;
};

// The steps of a translation one by one.
class Steps : public Dft2Imc {
public:
    using Dft2Imc::createFactory;
    using Dft2Imc::createImcForDftElement;
    using Dft2Imc::createImcsForDft;
    using Dft2Imc::Dft2Imc;
};

// The entry of a work list as the translation makes it.
ImcAndSynchActions entryFor(ImcInterface& imc) {
    ActionSet actions = Dft2Imc::getActiveActionsInImc(imc);
    actions.erase(imc.getInternalAction());
    return {&imc, actions};
}

ActionSet actions(std::initializer_list<unsigned> numbers) {
    ActionSet set;
    for (unsigned n : numbers) set.insert(big_int(n));
    return set;
}

// ---- Element chains ----

struct ElementCase {
    const char* name;
    std::function<const DftElement*(Tree&)> build;  // the element under test has id 0 and name "g"
    ExplicitChain expected;                         // internal action and capacity filled in by the test
};

ExplicitChain chain(std::set<Triple> transitions, std::map<std::pair<unsigned long, unsigned long>, double> rates,
                    std::set<unsigned long> failed) {
    ExplicitChain c;
    c.initial = {0};
    c.transitions = std::move(transitions);
    c.rates = std::move(rates);
    c.labels[kFailed] = std::move(failed);
    return c;
}

TEST(Dft2ImcTest, ElementChains) {
    const std::vector<ElementCase> cases{
        {"basic event", [](Tree& t) { return t.event("g", 0, kA); }, chain({{1, 2, 0}}, {{{0, 1}, kA}}, {2})},
        // Once an input has failed, failures of the others loop.
        {"OR gate",
         [](Tree& t) { return t.gate(DFT_OR_GATE, "g", 0, {t.event("A", 1, kA), t.event("B", 2, kB)}); },
         chain({{0, 1, 1}, {0, 1, 2}, {1, 2, 0}, {1, 1, 1}, {1, 1, 2}, {2, 2, 1}, {2, 2, 2}}, {}, {2})},
        {"NULL gate", [](Tree& t) { return t.gate(DFT_NULL_GATE, "g", 0, {t.event("A", 1, kA)}); },
         chain({{0, 1, 1}, {1, 2, 0}, {1, 1, 1}, {2, 2, 1}}, {}, {2})},
        {"OR gate without inputs", [](Tree& t) { return t.gate(DFT_OR_GATE, "g", 0, {}); }, chain({{1, 2, 0}}, {}, {2})},
        // B first leads to 4, which never fails and lets A and B fail.
        {"PAND gate",
         [](Tree& t) { return t.gate(DFT_PAND_GATE, "g", 0, {t.event("A", 1, kA), t.event("B", 2, kB)}); },
         chain({{0, 1, 1}, {0, 4, 2}, {1, 2, 2}, {2, 3, 0}, {4, 4, 1}, {4, 4, 2}}, {}, {3})},
        {"PAND gate of three",
         [](Tree& t) {
             return t.gate(DFT_PAND_GATE, "g", 0, {t.event("A", 1, kA), t.event("B", 2, kB), t.event("C", 3, kC)});
         },
         chain({{0, 1, 1}, {0, 5, 2}, {0, 5, 3}, {1, 2, 2}, {1, 5, 3}, {2, 3, 3}, {3, 4, 0}, {5, 5, 1}, {5, 5, 2},
                {5, 5, 3}},
               {}, {4})},
        {"PAND gate without inputs", [](Tree& t) { return t.gate(DFT_PAND_GATE, "g", 0, {}); },
         chain({{0, 1, 0}}, {}, {1})},
        {"AND gate without inputs", [](Tree& t) { return t.gate(DFT_AND_GATE, "g", 0, {}); },
         chain({{0, 1, 0}}, {}, {1})},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        const DftElement* element = c.build(tree);
        Steps steps({{"g", kFailed}, {"A", 7}});
        const unsigned maximalId = Dft2Imc::getMaximalEventId(*element);
        steps.createFactory(maximalId);
        const Chain imc = steps.createImcForDftElement(*element);
        EXPECT_EQ(imc->getInternalAction(), big_int(maximalId + 1));
                ExplicitChain expected = c.expected;
        expected.capacity = imc->getStateSpaceSize().get_ui();
        expected.actionCapacity = imc->getNumberOfActions().get_ui();
        expected.internalAction = maximalId + 1;
        // Only the element's own name labels its chain.
        sevrintest::expectSameChain(readChain(*imc), expected);
    }
}

// The chain of an AND gate is the minimised composition of one chain per
// input, so its state numbers are those of the minimisation: it is followed
// by its actions instead.
TEST(Dft2ImcTest, AndGateFailsOnceEveryInputHasFailed) {
    Tree tree;
    const DftElement* gate = tree.gate(DFT_AND_GATE, "g", 0, {tree.event("A", 1, kA), tree.event("B", 2, kB)});
    Steps steps({{"g", kFailed}});
    steps.createFactory(2);
    const Chain imc = steps.createImcForDftElement(*gate);
    const ExplicitChain c = readChain(*imc);
    ASSERT_EQ(c.initial.size(), 1u);
    EXPECT_TRUE(c.rates.empty());

    const auto after = [&c](unsigned long from, std::vector<unsigned long> path) {
        for (const unsigned long action : path) {
            std::set<unsigned long> targets;
            for (const Triple& t : c.transitions) {
                if (std::get<0>(t) == from && std::get<2>(t) == action) targets.insert(std::get<1>(t));
            }
            if (targets.size() != 1) return std::numeric_limits<unsigned long>::max();
            from = *targets.begin();
        }
        return from;
    };
    const unsigned long start = *c.initial.begin();
    const unsigned long none = std::numeric_limits<unsigned long>::max();
    const unsigned long bothFailed = after(start, {1, 2});
    ASSERT_NE(bothFailed, none);
    EXPECT_EQ(after(start, {2, 1}), bothFailed);
    EXPECT_EQ(after(start, {0}), none);
    EXPECT_EQ(after(start, {1, 0}), none);
    EXPECT_EQ(after(start, {2, 0}), none);
    const unsigned long failed = after(bothFailed, {0});
    ASSERT_NE(failed, none);
    EXPECT_EQ(c.transitions.size(), 5u);
    EXPECT_EQ(c.labels.at(kFailed), std::set<unsigned long>{failed});
}

// ---- The order of composition ----

TEST(Dft2ImcTest, OrGateOfTwoEventsComposesTheGateWithItsLastInputFirst) {
    Tree tree;
    DftElement* a = tree.event("A", 1, kA);
    DftElement* b = tree.event("B", 2, kB);
    const DftElement* top = tree.gate(DFT_OR_GATE, "top", 0, {a, b});
    Steps steps({{"top", kFailed}});
    steps.createFactory(Dft2Imc::getMaximalEventId(*top));
    const std::vector<Chain> chains = steps.createImcsForDft(*top);
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[0]->getInternalAction(), big_int(3));
    // Gate, B, A.
    std::vector<ImcAndSynchActions> work;
    for (const Chain& imc : chains) work.push_back(entryFor(*imc));
    EXPECT_EQ(work[0].synchActions, actions({0, 1, 2}));
    EXPECT_EQ(work[1].synchActions, actions({2}));
    EXPECT_EQ(work[2].synchActions, actions({1}));

    // (gate, B) and (gate, A) let equal shares be hidden, (B, A) none.
    const std::vector<ImcAndSynchActions> pair = Dft2Imc::getTwoImcsWithMaximalNsrd(work);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], work[0]);
    EXPECT_EQ(pair[1], work[1]);
    // In the opposite order A comes before B, and the tie goes to (A, gate).
    const std::vector<ImcAndSynchActions> reversed{work[2], work[1], work[0]};
    const std::vector<ImcAndSynchActions> reversedPair = Dft2Imc::getTwoImcsWithMaximalNsrd(reversed);
    EXPECT_EQ(reversedPair[0], work[2]);
    EXPECT_EQ(reversedPair[1], work[0]);

    // Composition: the gate with B over 2, hiding 0 and 2; A with that over
    // 1. Minimised after each step, the last composition keeps no internal
    // step either.
    for (const bool minimiseEachStep : {false, true}) {
        SCOPED_TRACE(minimiseEachStep);
        const Chain result =
            Dft2Imc::composeAndAbstractImcs({chains[0].get(), chains[1].get(), chains[2].get()}, minimiseEachStep);
        EXPECT_EQ(result->getInternalAction(), big_int(3));
        EXPECT_EQ(Dft2Imc::getActiveActionsInImc(*result), minimiseEachStep ? ActionSet{} : actions({3}));
        // The element chains are left as they were.
        EXPECT_EQ(entryFor(*chains[0]).synchActions, actions({0, 1, 2}));
        EXPECT_EQ(entryFor(*chains[2]).synchActions, actions({1}));
        for (const double t : {0.2, 1.0}) {
            EXPECT_NEAR(transientLabelProbability(readChain(*result), kFailed, t), 1.0 - std::exp(-(kA + kB) * t),
                        1e-9);
        }
    }
}

TEST(Dft2ImcTest, PairWithoutTransitionsIsTakenAtOnce) {
    Tree tree;
    const DftElement* top = tree.gate(DFT_OR_GATE, "top", 0, {tree.event("A", 1, kA), tree.event("B", 2, kB)});
    Steps steps(std::map<std::string, unsigned>{});
    steps.createFactory(3);
    const std::vector<Chain> chains = steps.createImcsForDft(*top);
    // A gate without inputs keeps no transition once its unreachable part
    // is gone.
    const Chain never = steps.createImcForDftElement(*tree.gate(DFT_OR_GATE, "never", 3, {}));
    never->removeUnreachableParts();
    const Chain neverAgain(never->clone());
    ASSERT_EQ(never->getNumberOfActionTransitions() + never->getNumberOfMarkovianTransitions(), 0);

    const std::vector<ImcAndSynchActions> work{entryFor(*chains[0]), entryFor(*chains[1]), entryFor(*chains[2]),
                                               entryFor(*never), entryFor(*neverAgain)};
    const std::vector<ImcAndSynchActions> pair = Dft2Imc::getTwoImcsWithMaximalNsrd(work);
    EXPECT_EQ(pair[0].imc, never.get());
    EXPECT_EQ(pair[1].imc, neverAgain.get());
}

// ---- Whole translations ----

struct ClosedFormCase {
    const char* name;
    std::function<const DftElement*(Tree&, DftInput&)> build;  // the top element is named "top"
    std::function<double(double)> unreliability;
};

TEST(Dft2ImcTest, UnreliabilityOfMinimisedChainsMeetsClosedForms) {
    const std::vector<ClosedFormCase> cases{
        {"one event", [](Tree& t, DftInput&) { return t.event("top", 0, kA); },
         [](double t) { return 1.0 - std::exp(-kA * t); }},
        {"OR of three",
         [](Tree& t, DftInput&) {
             return t.gate(DFT_OR_GATE, "top", 0, {t.event("A", 1, kA), t.event("B", 2, kB), t.event("C", 3, kC)});
         },
         [](double t) { return 1.0 - std::exp(-(kA + kB + kC) * t); }},
        {"AND of two",
         [](Tree& t, DftInput&) {
             return t.gate(DFT_AND_GATE, "top", 0, {t.event("A", 1, kA), t.event("B", 2, kB)});
         },
         [](double t) { return (1.0 - std::exp(-kA * t)) * (1.0 - std::exp(-kB * t)); }},
        {"PAND of two",
         [](Tree& t, DftInput&) {
             return t.gate(DFT_PAND_GATE, "top", 0, {t.event("A", 1, kA), t.event("B", 2, kB)});
         },
         [](double t) {
             return (1.0 - std::exp(-kB * t)) - kB / (kA + kB) * (1.0 - std::exp(-(kA + kB) * t));
         }},
        // Once B has failed first, A must still be able to fail.
        {"OR(PAND(A, B), A)",
         [](Tree& t, DftInput&) {
             DftElement* a = t.event("A", 1, kA);
             return t.gate(DFT_OR_GATE, "top", 0, {t.gate(DFT_PAND_GATE, "pand", 2, {a, t.event("B", 3, kB)}), a});
         },
         [](double t) { return 1.0 - std::exp(-kA * t); }},
        {"NULL over AND of one",
         [](Tree& t, DftInput&) {
             return t.gate(DFT_NULL_GATE, "top", 0, {t.gate(DFT_AND_GATE, "and", 1, {t.event("A", 2, kA)})});
         },
         [](double t) { return 1.0 - std::exp(-kA * t); }},
        // A feeds both inputs of the top gate; after B has failed A must
        // still be able to fail.
        {"AND(OR(A, B), AND(A, C)) read from files",
         [](Tree&, DftInput& input) {
             input.parse(fixture("abc.rates_map"), fixture("and_or_and.xml"));
             return input.getDftRootElement();
         },
         [](double t) { return (1.0 - std::exp(-kA * t)) * (1.0 - std::exp(-kC * t)); }},
    };
    for (const ClosedFormCase& c : cases) {
      for (const bool minimiseEachStep : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (minimiseEachStep ? ", minimised each step" : ""));
        Tree tree;
        DftInput input(0);
        const DftElement* top = c.build(tree, input);
        ASSERT_NE(top, nullptr);
        // The fixture's top element is "system".
        Dft2Imc translation({{"top", kFailed}, {"system", kFailed}}, minimiseEachStep);
        const Chain imc(translation.computeImcForDft(*top));
        // Every action is hidden; a composition minimised at its last step
        // keeps no internal step.
        const ActionSet internal = actions({Dft2Imc::getMaximalEventId(*top) + 1});
        const bool composed = !top->getChildren().empty();
        EXPECT_EQ(Dft2Imc::getActiveActionsInImc(*imc), minimiseEachStep && composed ? ActionSet{} : internal);
        imc->aggregate();
        const ExplicitChain minimised = readChain(*imc);
        // Labels spread over internal steps let minimisation remove them all.
        EXPECT_TRUE(minimised.transitions.empty());
        for (const double t : {0.0, 0.3, 1.0, 2.5}) {
            EXPECT_NEAR(transientLabelProbability(minimised, kFailed, t), c.unreliability(t), 1e-9) << "t = " << t;
        }
      }
    }
}

TEST(Dft2ImcTest, OneEventGivesRateThenInternalStepWithPropagatedLabel) {
    Tree tree;
    const DftElement* top = tree.event("pump", 0, kA);
    Dft2Imc translation({{"pump", 0}, {"valve", 1}});
    const Chain imc(translation.computeImcForDft(*top));
    ExplicitChain expected;
    expected.capacity = 4;
    expected.actionCapacity = 2;
    expected.internalAction = 1;
    expected.initial = {0};
    expected.rates = {{{0, 1}, kA}};
    expected.transitions = {{1, 2, 1}};
    expected.labels[0] = {1, 2};
    sevrintest::expectSameChain(readChain(*imc), expected);
}

TEST(Dft2ImcTest, UnlabelledElementsLabelNothing) {
    Tree tree;
    const DftElement* top = tree.gate(DFT_AND_GATE, "top", 0, {tree.event("A", 1, kA), tree.event("B", 2, kB)});
    Dft2Imc translation({{"other", 0}});
    const Chain imc(translation.computeImcForDft(*top));
    EXPECT_TRUE(imc->getOccurringLabels().empty());
}

TEST(Dft2ImcTest, InputLabelsOfInnerElementsLabelTheirFailures) {
    Tree tree;
    DftElement* a = tree.event("A", 1, kA);
    DftElement* b = tree.event("B", 2, kB);
    const DftElement* top = tree.gate(DFT_AND_GATE, "top", 0, {a, b});
    Dft2Imc translation({{"top", 0}, {"A", 5}});
    const Chain imc(translation.computeImcForDft(*top));
    imc->aggregate();
    const ExplicitChain c = readChain(*imc);
    for (const double t : {0.4, 1.5}) {
        EXPECT_NEAR(transientLabelProbability(c, 5, t), 1.0 - std::exp(-kA * t), 1e-9);
        EXPECT_NEAR(transientLabelProbability(c, 0, t), (1.0 - std::exp(-kA * t)) * (1.0 - std::exp(-kB * t)), 1e-9);
    }
}

// ---- Rates past the largest double ----

// Rates of a fault tree, and whether its chain, as the converter makes and
// minimises it, holds a rate that is not finite, which written would read
// "inf", or a state whose rates out add up past the largest double, whose
// total rate would be infinite for the tools that read the chain. The
// chain adds up the rates of events whose failures lead to states that it
// merges.
struct RateCase {
    const char* what;
    DftElementType gate;
    std::vector<double> rates;  // of the inputs, events A, B, ...
    std::map<std::string, unsigned> inputLabels;
    bool refused;
    double largest;  // rate of the minimised chain, when not refused
    // Whether the property keeps every input label, not the system's alone.
    bool keepsAllLabels = false;
};

const double kLargest = std::numeric_limits<double>::max();

std::vector<RateCase> rateCases() {
    const std::map<std::string, unsigned> system{{"system", 0}};
    const std::map<std::string, unsigned> systemAndA{{"system", 0}, {"A", 1}};
    const std::map<std::string, unsigned> systemAndB{{"system", 0}, {"B", 1}};
    return {
        // The failures of A and B lead to one failed state.
        {"largest twice and 1e308", DFT_OR_GATE, {kLargest, kLargest, 1e308}, system, true, 0},
        {"1e308 twice", DFT_OR_GATE, {1e308, 1e308}, system, true, 0},
        {"9e307 twice", DFT_OR_GATE, {9e307, 9e307}, system, true, 0},
        // The states where one of the two has failed are alike.
        {"largest twice into an and gate", DFT_AND_GATE, {kLargest, kLargest}, system, true, 0},
        // A's label keeps the failures apart in the chain, not in the
        // minimisation for a property on the system alone.
        {"largest twice, one labelled", DFT_OR_GATE, {kLargest, kLargest}, systemAndA, true, 0},
        // Their sum rounds to the largest double.
        {"largest and 1e-300", DFT_OR_GATE, {kLargest, 1e-300}, system, false, kLargest},
        {"8e307 twice and 1", DFT_OR_GATE, {8e307, 8e307, 1.0}, system, false, 8e307 + 8e307 + 1.0},
        {"largest alone", DFT_OR_GATE, {kLargest, 0.0}, system, false, kLargest},
        // Kept apart to the end, the failures of A and B both leave the
        // state where neither has failed.
        {"largest and 1.7e308, kept apart", DFT_OR_GATE, {kLargest, 1.7e308}, systemAndB, true, 0, true},
        {"largest and 1.7e308 into an and gate, kept apart", DFT_AND_GATE, {kLargest, 1.7e308}, systemAndA, true, 0,
         true},
        {"8e307 twice, kept apart", DFT_OR_GATE, {8e307, 8e307}, systemAndA, false, 8e307, true},
    };
}

// Translates and minimises the tree of the case, the rates file named
// "tree.rates_map".
Chain translateAndMinimise(const RateCase& c, Tree& tree) {
    std::vector<DftElement*> inputs;
    for (std::size_t i = 0; i < c.rates.size(); ++i) {
        inputs.push_back(tree.event(std::string(1, char('A' + i)), unsigned(i + 1), c.rates[i]));
    }
    const DftElement* top = tree.gate(c.gate, "system", 0, inputs);
    Chain chain = translateFaultTree(*top, c.inputLabels, "job/tree.rates_map");
    boost::dynamic_bitset<> kept(c.inputLabels.size());
    if (c.keepsAllLabels) kept.set();
    kept.set(0);
    chain->labelsetBasedSimplification(kept);
    return chain;
}

TEST(Dft2ImcTest, RatesThatStayFiniteAreKept) {
    for (const RateCase& c : rateCases()) {
        if (c.refused) continue;
        SCOPED_TRACE(c.what);
        Tree tree;
        testing::internal::CaptureStdout();
        const Chain chain = translateAndMinimise(c, tree);
        testing::internal::GetCapturedStdout();
        double largest = 0;
        for (const auto& rate : readChain(*chain).rates) largest = std::max(largest, rate.second);
        EXPECT_EQ(largest, c.largest);
    }
}

TEST(Dft2ImcDeathTest, RatesPastTheLargestDoubleEndTheProcessNamingTheRatesFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const RateCase& c : rateCases()) {
        if (!c.refused) continue;
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                // The message goes to standard output, which a death test
                // does not see.
                std::cout.rdbuf(std::cerr.rdbuf());
                Tree tree;
                translateAndMinimise(c, tree);
            },
            testing::ExitedWithCode(1),
            "\nThe rates in the rates-input-file add up past the largest double \\(about 1\\.8e308\\): "
            "job/tree\\.rates_map\n$");
    }
}

// Once the chain is made, files of other properties may be written: a rate
// that an operation on the chain or on a copy would make infinite is raised
// as the rates file's error, so that the caller can still record them.
TEST(Dft2ImcTest, LaterRatesPastTheLargestDoubleAreRaisedNamingTheRatesFile) {
    Tree tree;
    const DftElement* top =
        tree.gate(DFT_OR_GATE, "system", 0, {tree.event("A", 1, kLargest), tree.event("B", 2, 1.0)});
    testing::internal::CaptureStdout();
    const Chain chain = translateFaultTree(*top, {{"system", 0}, {"A", 1}}, "tree.rates_map");
    testing::internal::GetCapturedStdout();
    const Chain copy(chain->clone());
    // A's failure, at the largest rate.
    auto failure = chain->getMarkovianTransitionsIteratorBegin();
    while (failure != chain->getMarkovianTransitionsIteratorEnd() && failure->rate != kLargest) ++failure;
    ASSERT_NE(failure, chain->getMarkovianTransitionsIteratorEnd());
    for (ImcInterface* c : {chain.get(), copy.get()}) {
        const ExplicitChain before = readChain(*c);
        try {
            c->addMarkovianTransition(failure->source, failure->target, kLargest);
            ADD_FAILURE() << "nothing raised";
        } catch (const DftInputError& e) {
            EXPECT_STREQ(e.what(),
                         "The rates in the rates-input-file add up past the largest double (about 1.8e308): "
                         "tree.rates_map");
        }
        EXPECT_EQ(readChain(*c).rates, before.rates);
    }
}

// ---- Graphs the reader refuses ----

TEST(Dft2ImcTest, GraphsWithCyclesAreTranslatedAndTheTranslationEnds) {
    Tree tree;
    DftElement* a = tree.event("A", 1, kA);
    DftElement* self = tree.gate(DFT_OR_GATE, "self", 0, {a});
    self->addChild(self);
    DftElement* outer = tree.gate(DFT_AND_GATE, "outer", 2, {a});
    DftElement* inner = tree.gate(DFT_OR_GATE, "inner", 3, {outer});
    outer->addChild(inner);
    for (const DftElement* top : {static_cast<const DftElement*>(self), static_cast<const DftElement*>(outer)}) {
        SCOPED_TRACE(top->getName());
        Dft2Imc translation({{top->getName(), 0}});
        const Chain imc(translation.computeImcForDft(*top));
        EXPECT_EQ(imc->getInternalAction(), big_int(Dft2Imc::getMaximalEventId(*top) + 1));
        EXPECT_TRUE(imc->getNumberOfActiveActions() <= 1);
    }
}

TEST(Dft2ImcTest, LargestIdGivesInternalActionBeyondUnsigned) {
    Tree tree;
    const unsigned largest = std::numeric_limits<unsigned>::max();
    const DftElement* top = tree.event("top", largest, kB);
    Dft2Imc translation({{"top", 0}});
    const Chain imc(translation.computeImcForDft(*top));
    EXPECT_EQ(imc->getInternalAction(), big_int(largest) + 1);
    imc->aggregate();
    EXPECT_NEAR(transientLabelProbability(readChain(*imc), 0, 0.7), 1.0 - std::exp(-kB * 0.7), 1e-9);
}

TEST(Dft2ImcTest, ElementsReachedTwiceGetOneChain) {
    Tree tree;
    DftElement* a = tree.event("A", 1, kA);
    DftElement* either = tree.gate(DFT_OR_GATE, "either", 2, {a});
    const DftElement* top = tree.gate(DFT_AND_GATE, "top", 0, {a, either, a});
    Steps steps(std::map<std::string, unsigned>{});
    steps.createFactory(Dft2Imc::getMaximalEventId(*top));
    EXPECT_EQ(Dft2Imc::getMaximalEventId(*top), 2u);
    EXPECT_EQ(steps.createImcsForDft(*top).size(), 3u);
}

// ---- Work-list helpers ----

TEST(Dft2ImcTest, WorkListHelpers) {
    Tree tree;
    Steps steps(std::map<std::string, unsigned>{});
    steps.createFactory(1);
    const Chain x = steps.createImcForDftElement(*tree.event("x", 0, 1.0));
    const Chain y = steps.createImcForDftElement(*tree.event("y", 1, 1.0));
    const ImcAndSynchActions x0{x.get(), actions({0})}, x01{x.get(), actions({0, 1})}, y0{y.get(), actions({0})};
    EXPECT_NE(x0, x01);
    EXPECT_NE(x0, y0);
    std::vector<ImcAndSynchActions> list{x0, y0, x01, x0};
    removeItemFromVector(list, x0);
    EXPECT_EQ(list, (std::vector<ImcAndSynchActions>{y0, x01}));
    EXPECT_EQ(computeVectorDifference({x0, y0, x01}, {x01, x0}), std::vector<ImcAndSynchActions>{y0});
    EXPECT_EQ(computeSetDifference(actions({1, 2, 5, 9}), actions({2, 9, 11})), actions({1, 5}));
}

}  // namespace
