// Minimisation (initial blocks from the labels, the quotient, labels mapped
// onto it, progress lines), the simplifications for a property and the
// states that satisfy a state formula. Random lumpable chains are checked
// to keep the transient probabilities of their labels.

#include "sevrin/Formula.h"
#include "sevrin/ImcFactoryInterface.h"
#include "sevrin/RateOverflow.h"
#include "sevrin/internal/NiceImc.h"

#include "ExplicitChain.h"
#include "Uniformisation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace sevrin;
using namespace sevrintest;
using sevrin::internal::NiceImc;

namespace {

typedef std::unique_ptr<ImcInterface> Chain;

const unsigned long kA = 1, kTau = 0;

// What an operation writes to standard output.
std::string printedBy(const std::function<void()>& operation) {
    testing::internal::CaptureStdout();
    operation();
    return testing::internal::GetCapturedStdout();
}

const trelkin::IMC& system(const ImcInterface& c) { return dynamic_cast<const NiceImc&>(c).getWrappedImc(); }

std::vector<double> sortedRates(const ExplicitChain& c) {
    std::vector<double> rates;
    for (const auto& r : c.rates) rates.push_back(r.second);
    std::sort(rates.begin(), rates.end());
    return rates;
}

class NiceImcMinimisationTest : public testing::Test {
protected:
    // Four actions, internal action 0, labels 0 to 3.
    NiceImcMinimisationTest() : factory(createImcFactory(4, 4, kTau)) {}

    Chain chain(unsigned long states) { return Chain(factory->createImc(states)); }

    std::unique_ptr<ImcFactoryInterface> factory;
};

TEST_F(NiceImcMinimisationTest, InitialBlocksFollowTheLabelsInOrder) {
    // Four states on a cycle, told apart by their labels alone: state 2
    // carries both labels, 1 only label 0, 3 only label 1, 0 none. The
    // blocks are numbered as they were split off, and a block of one state
    // keeps its number, so the quotient's states show the order of the
    // initial blocks: {2}, {1}, {3}, then everything else.
    const Chain c = chain(8);
    c->addInitialState(0);
    c->addMarkovianTransition(0, 1, 1.0);
    c->addMarkovianTransition(1, 2, 2.0);
    c->addMarkovianTransition(2, 3, 3.0);
    c->addMarkovianTransition(3, 0, 4.0);
    c->attachLabelToState(0, 1);
    c->attachLabelToState(0, 2);
    c->attachLabelToState(1, 2);
    c->attachLabelToState(1, 3);

    // The active states {0, 1, 2, 3} of eight are "top bit clear": one
    // decision node and the constant.
    EXPECT_EQ(printedBy([&] { c->aggregate(); }),
              "Initial partitition size4\nStart weak stoch bisim with 2 nodes.\nEnd weak stoch bisim\n");

    ExplicitChain expected;
    expected.capacity = 8;
    expected.actionCapacity = 4;
    expected.initial = {3};
    expected.rates = {{{3, 1}, 1.0}, {{1, 0}, 2.0}, {{0, 2}, 3.0}, {{2, 3}, 4.0}};
    expected.labels = {{0, {0, 1}}, {1, {0, 2}}, {2, {}}, {3, {}}};
    expectSameChain(readChain(*c), expected);
    // The bisimulation's state set follows: the active states of the quotient.
    EXPECT_EQ(system(*c).states, ~system(*c).varS[2]);
}

TEST_F(NiceImcMinimisationTest, InitialBlockCountIsTheNumberOfLabelCombinations) {
    const struct {
        const char* name;
        std::vector<std::pair<label_type, std::vector<unsigned long>>> labels;
        bool labelsFromFactory;
        unsigned blocks;
    } cases[] = {
        // Labels split the whole encoding, non-states included.
        {"no labels", {}, false, 1},
        {"empty label sets", {}, true, 1},
        {"one label", {{0, {1}}}, true, 2},
        {"two equal label sets", {{0, {1, 2}}, {1, {1, 2}}}, true, 2},
        {"overlapping sets", {{0, {1, 2}}, {1, {2, 3}}}, true, 4},
        {"label on every encoding", {{0, {0, 1, 2, 3}}}, false, 1},
        {"nested sets", {{0, {1, 2, 3}}, {1, {2, 3}}, {2, {3}}}, false, 4},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Chain c(test.labelsFromFactory ? factory->createImc(4)
                                             : std::unique_ptr<ImcFactoryInterface>(createImcFactory(4, 0, kTau))
                                                   ->createImc(4));
        c->addInitialState(0);
        c->addActionTransition(0, 1, kA);
        for (const auto& label : test.labels) {
            for (const unsigned long s : label.second) c->attachLabelToState(label.first, s);
        }
        const std::string printed = printedBy([&] { c->aggregate(); });
        EXPECT_EQ(printed.substr(0, printed.find('\n')), "Initial partitition size" + std::to_string(test.blocks));
    }
}

TEST_F(NiceImcMinimisationTest, QuotientMergesWeaklyBisimilarStatesAndDropsInternalSelfLoops) {
    // 0 moves at once to 1 or 2, which both fail at rate 2 into 3 and 4;
    // only 3 and 4 are labelled. 0, 1 and 2 become one state, whose
    // internal step to itself goes, and 3 and 4 another.
    const Chain c = chain(8);
    c->addInitialState(0);
    c->addActionTransition(0, 1, kTau);
    c->addActionTransition(0, 2, kTau);
    c->addMarkovianTransition(1, 3, 2.0);
    c->addMarkovianTransition(2, 4, 2.0);
    c->attachLabelToState(0, 3);
    c->attachLabelToState(0, 4);
    const unsigned id = c->getId();
    const ExplicitChain before = readChain(*c);

    EXPECT_THAT(printedBy([&] { c->aggregate(); }),
                testing::MatchesRegex("Initial partitition size2\nStart weak stoch bisim with [0-9]+ nodes\\.\n"
                                      "End weak stoch bisim\n"));
    const ExplicitChain after = readChain(*c);
    EXPECT_EQ(after.active().size(), 2u);
    EXPECT_TRUE(after.transitions.empty());
    ASSERT_EQ(after.initial.size(), 1u);
    ASSERT_EQ(after.rates.size(), 1u);
    const unsigned long start = *after.initial.begin();
    EXPECT_EQ(after.rates.begin()->first.first, start);
    EXPECT_EQ(after.rates.begin()->second, 2.0);
    EXPECT_EQ(after.labels.at(0), std::set<unsigned long>{after.rates.begin()->first.second});
    for (label_type l = 1; l < 4; ++l) EXPECT_TRUE(after.labels.at(l).empty());
    // Same chain object, same domains.
    EXPECT_EQ(c->getId(), id);
    EXPECT_EQ(after.capacity, before.capacity);

    // Internal steps that stay inside a block leave no self-loop.
    const Chain loop = chain(4);
    loop->addInitialState(0);
    loop->addActionTransition(0, 1, kTau);
    loop->addActionTransition(1, 0, kTau);
    loop->addActionTransition(1, 2, kA);
    printedBy([&] { loop->aggregate(); });
    // 0 and 1 diverge and become one state; their cycle goes, a stays.
    const std::set<Triple> transitions = readChain(*loop).transitions;
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_NE(std::get<0>(*transitions.begin()), std::get<1>(*transitions.begin()));
    EXPECT_EQ(std::get<2>(*transitions.begin()), kA);
}

// 0 goes at the largest rate to 1 and to 2, which are alike: a chain built
// whole from its system, as a reader builds one, in a manager of its own.
Chain forkedAtTheLargestRate() {
    const double largest = std::numeric_limits<double>::max();
    const boost::shared_ptr<Cudd> manager(new Cudd(0, 0, 256, 262144, 0));
    const sevrin::internal::BddDomainManager domains(manager.get());
    const sevrin::internal::BddDomain actions = domains.createBddDomain(4, -1);
    trelkin::IMC forked = NiceImc(manager, actions, 4, 0, kTau).getWrappedImc();
    const auto pair = [&](unsigned long source, unsigned long target) {
        return (domains.getBddForNumber(forked.varS, source) & domains.getBddForNumber(forked.varT, target)).Add();
    };
    forked.markovTransitions = (pair(0, 1) + pair(0, 2)) * manager->constant(largest);
    forked.initialStates = domains.getBddForNumber(forked.varS, 0);
    return std::make_unique<NiceImc>(manager, forked, std::map<unsigned, BDD>());
}

// Written, a rate past the largest double would read "inf", and so would the
// total rate out of a state for the tools that read the chain. Every
// operation that gives a chain rates refuses them: it calls the chain's
// handler, then raises RateOverflow, and the chain keeps the rates it had.
TEST_F(NiceImcMinimisationTest, RatesPastTheLargestDoubleAreRefused) {
    const double largest = std::numeric_limits<double>::max();
    // 0 goes at the given rate to 1.
    const auto delay = [&](double rate) {
        Chain c = chain(4);
        c->addInitialState(0);
        c->addMarkovianTransition(0, 1, rate);
        return c;
    };
    const auto largestDelay = [&] { return delay(largest); };
    // 0 goes to 1, 2 and 3, each at 0.3 times the largest double.
    const auto threeDelays = [&] {
        Chain c = delay(0.3 * largest);
        c->addMarkovianTransition(0, 2, 0.3 * largest);
        c->addMarkovianTransition(0, 3, 0.3 * largest);
        return c;
    };
    // A delay at the largest rate that leads back to where it started.
    const auto selfLoop = [&] {
        Chain c = chain(2);
        c->addInitialState(0);
        c->addMarkovianTransition(0, 0, largest);
        return c;
    };
    // Minimises, its progress lines dropped also when it raises.
    const auto minimise = [](ImcInterface& c) {
        testing::internal::CaptureStdout();
        try {
            c.aggregate();
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
    };
    const struct {
        const char* what;
        std::function<Chain()> make;
        std::function<void(ImcInterface&)> operation;
        unsigned handlerCalls;
    } cases[] = {
        {"adding a rate to one", largestDelay, [&](ImcInterface& c) { c.addMarkovianTransition(0, 1, largest); }, 1},
        {"adding an infinite rate", largestDelay,
         [](ImcInterface& c) { c.addMarkovianTransition(3, 0, std::numeric_limits<double>::infinity()); }, 1},
        // Each rate is finite, the two out of state 0 together are not.
        {"adding a rate out of the same state", largestDelay,
         [](ImcInterface& c) { c.addMarkovianTransition(0, 2, 1.7e308); }, 1},
        // No one of the four rates is near the largest double.
        {"adding a fourth rate out of the same state", threeDelays,
         [&](ImcInterface& c) { c.addMarkovianTransition(0, 0, 0.3 * largest); }, 1},
        // The pair stays where it is when either delay ends.
        {"composing", selfLoop, [&](ImcInterface& c) { delete c.composeWith(*selfLoop(), nullptr); }, 1},
        // The pair (0, 0) is left by the delays of both.
        {"composing delays out of one pair", largestDelay,
         [&](ImcInterface& c) { delete c.composeWith(*delay(1.7e308), nullptr); }, 1},
        {"minimising", forkedAtTheLargestRate, minimise, 1},
        {"minimising a clone", forkedAtTheLargestRate, [&](ImcInterface& c) { minimise(*Chain(c.clone())); }, 1},
        // The composition is a new chain, without the handler.
        {"adding a rate to a composition", largestDelay,
         [&](ImcInterface& c) {
             Chain idle = chain(2);
             idle->addInitialState(0);
             Chain(c.composeWith(*idle, nullptr))->addMarkovianTransition(0, 1, largest);
         },
         0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const Chain c = test.make();
        unsigned calls = 0;
        c->setRateOverflowHandler([&calls] { ++calls; });
        const std::map<Pair, double> rates = readChain(*c).rates;
        try {
            test.operation(*c);
            ADD_FAILURE() << "no RateOverflow";
        } catch (const RateOverflow& e) {
            EXPECT_STREQ(e.what(), "A rate of the chain passes the largest double (about 1.8e308)");
        }
        EXPECT_EQ(calls, test.handlerCalls);
        EXPECT_EQ(readChain(*c).rates, rates);
    }

    // Rates that add up to the largest double, into one state or out of
    // one, are kept.
    const Chain c = chain(4);
    c->addInitialState(0);
    c->addMarkovianTransition(0, 1, largest);
    c->addMarkovianTransition(0, 2, 1e-300);
    c->addMarkovianTransition(0, 2, 1e-300);
    c->addMarkovianTransition(0, 3, 1e-300);
    printedBy([&] { c->aggregate(); });
    ASSERT_EQ(readChain(*c).rates.size(), 1u);
    EXPECT_EQ(readChain(*c).rates.begin()->second, largest);
    // And so are rates out of one state whose sum stays below it: the pair
    // (0, 0) is left at 8e307 + 8e307 + 1.5e307.
    const Chain twice = delay(8e307);
    twice->addMarkovianTransition(0, 2, 8e307);
    const Chain product(twice->composeWith(*delay(1.5e307), nullptr));
    EXPECT_EQ(sortedRates(readChain(*product)),
              (std::vector<double>{1.5e307, 1.5e307, 1.5e307, 8e307, 8e307, 8e307, 8e307}));
}

TEST_F(NiceImcMinimisationTest, ChainOfOneStateStaysAsItIs) {
    const Chain c = chain(1);
    c->addInitialState(0);
    c->addMarkovianTransition(0, 0, 1.5);
    c->attachLabelToState(2, 0);
    printedBy([&] { c->aggregate(); });
    ExplicitChain expected;
    expected.actionCapacity = 4;
    expected.initial = {0};
    expected.rates = {{{0, 0}, 1.5}};
    expected.labels = {{0, {}}, {1, {}}, {2, {0}}, {3, {}}};
    expectSameChain(readChain(*c), expected);
}

// ---- Transient probabilities ----

// The probability of each label at time t. A state with an internal
// transition is left at once (the test chains give it one successor
// without internal transitions and no other transition), so the delays
// that enter it lead to its successor.
std::map<label_type, double> labelProbabilities(const ExplicitChain& c, double t) {
    std::map<unsigned long, unsigned long> next;
    for (const Triple& tr : c.transitions) {
        EXPECT_EQ(std::get<2>(tr), c.internalAction);
        const auto inserted = next.emplace(std::get<0>(tr), std::get<1>(tr));
        EXPECT_EQ(inserted.first->second, std::get<1>(tr)) << "two internal successors of " << std::get<0>(tr);
    }
    const auto settle = [&next](unsigned long s) {
        const auto entry = next.find(s);
        if (entry == next.end()) return s;
        EXPECT_EQ(next.count(entry->second), 0u) << "internal steps in a row from " << s;
        return entry->second;
    };
    std::vector<std::vector<double>> rates(c.capacity, std::vector<double>(c.capacity, 0.0));
    for (const auto& r : c.rates) {
        if (next.count(r.first.first) == 0) rates[r.first.first][settle(r.first.second)] += r.second;
    }
    std::vector<double> start(c.capacity, 0.0);
    EXPECT_EQ(c.initial.size(), 1u);
    start[settle(*c.initial.begin())] = 1.0;
    const std::vector<double> p = testsupport::transientDistribution(rates, start, t);
    std::map<label_type, double> result;
    for (const auto& l : c.labels) {
        for (const unsigned long s : l.second) result[l.first] += p[s];
        result[l.first] += 0.0;
    }
    return result;
}

// A chain built from a small abstract one so that it can be lumped: every
// abstract state gets one to three copies, and each whole-number abstract
// rate is shared out in quarters among the copies of its target, so that
// every copy has the abstract rate into the copies of each state (quarters
// add up exactly, whatever the order). Some copies are entered through a
// state of their own that moves on by an internal transition; it carries
// the copy's labels or labels of its own.
Chain lumpableChain(ImcFactoryInterface& factory, std::mt19937& rng, unsigned& abstractStates) {
    const auto below = [&rng](unsigned n) { return unsigned(std::uniform_int_distribution<unsigned>(0, n - 1)(rng)); };
    abstractStates = 2 + below(3);
    std::vector<std::vector<unsigned>> abstractRates(abstractStates, std::vector<unsigned>(abstractStates, 0));
    for (auto& row : abstractRates) {
        for (unsigned& r : row) r = below(3) == 0 ? 1 + below(4) : 0;
    }
    std::vector<unsigned> abstractLabels(abstractStates);
    for (unsigned& l : abstractLabels) l = below(4);

    struct Copy {
        unsigned long state, entry;
    };
    std::vector<std::vector<Copy>> copies(abstractStates);
    unsigned long nextState = 0;
    for (auto& list : copies) {
        for (unsigned i = 0, n = 1 + below(3); i < n; ++i) {
            const unsigned long s = nextState++;
            list.push_back({s, s});
        }
    }
    for (auto& list : copies) {
        for (Copy& copy : list) {
            if (below(3) == 0 && copy.state != 0) copy.entry = nextState++;
        }
    }

    Chain c(factory.createImc(nextState));
    c->addInitialState(0);
    const auto label = [&c](unsigned long s, unsigned labels) {
        for (label_type l = 0; l < 2; ++l) {
            if (labels >> l & 1) c->attachLabelToState(l, s);
        }
    };
    for (unsigned a = 0; a < abstractStates; ++a) {
        for (const Copy& copy : copies[a]) {
            label(copy.state, abstractLabels[a]);
            if (copy.entry != copy.state) {
                c->addActionTransition(copy.entry, copy.state, factory.getInternalAction());
                label(copy.entry, below(2) == 0 ? abstractLabels[a] : below(4));
            }
            for (unsigned b = 0; b < abstractStates; ++b) {
                std::vector<unsigned> quarters(copies[b].size(), 0);
                for (unsigned q = 0; q < 4 * abstractRates[a][b]; ++q) ++quarters[below(unsigned(quarters.size()))];
                for (std::size_t i = 0; i < quarters.size(); ++i) {
                    if (quarters[i] > 0) c->addMarkovianTransition(copy.state, copies[b][i].entry, 0.25 * quarters[i]);
                }
            }
        }
    }
    return c;
}

TEST_F(NiceImcMinimisationTest, MinimisedChainsKeepTransientProbabilitiesOfTheirLabels) {
    std::mt19937 rng(4711);
    unsigned merged = 0, withInternal = 0;
    for (int round = 0; round < 80; ++round) {
        // Every other chain lets minimisation number its states freely.
        const bool freely = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << (freely ? ", numbered freely" : ""));
        const std::unique_ptr<ImcFactoryInterface> f(createImcFactory(2, 2, 1));
        unsigned abstractStates = 0;
        const Chain c = lumpableChain(*f, rng, abstractStates);
        if (freely) c->numberStatesFreely();
        const ExplicitChain original = readChain(*c);
        printedBy([&] { c->aggregate(); });
        const ExplicitChain quotient = readChain(*c);

        EXPECT_LE(quotient.active().size(), original.active().size());
        if (quotient.active().size() < original.active().size()) ++merged;
        if (!original.transitions.empty()) ++withInternal;
        for (const double t : {0.2, 1.0, 3.0}) {
            const std::map<label_type, double> expected = labelProbabilities(original, t);
            const std::map<label_type, double> actual = labelProbabilities(quotient, t);
            ASSERT_EQ(actual.size(), expected.size());
            for (const auto& l : expected) EXPECT_NEAR(actual.at(l.first), l.second, 1e-12) << "label " << l.first;
        }

        // The quotient is minimal: a second minimisation merges nothing.
        const std::size_t size = quotient.active().size();
        printedBy([&] { c->aggregate(); });
        EXPECT_EQ(readChain(*c).active().size(), size);
        if (HasFailure()) break;
    }
    // The chains are not all trivial.
    EXPECT_GT(merged, 50u);
    EXPECT_GT(withInternal, 30u);
}

TEST_F(NiceImcMinimisationTest, ChainNumberedFreelyIsMinimisedAgainOnlyOnceChanged) {
    // 1 and 2 differ by their labels alone.
    const Chain c = chain(4);
    c->numberStatesFreely();
    c->addInitialState(0);
    c->addMarkovianTransition(0, 1, 1.0);
    c->addMarkovianTransition(0, 2, 1.0);
    c->attachLabelToState(0, 1);
    c->attachLabelToState(1, 2);
    printedBy([&] { c->aggregate(); });
    const ExplicitChain minimised = readChain(*c);
    ASSERT_EQ(minimised.active().size(), 3u);

    // Every label kept: nothing to minimise.
    boost::dynamic_bitset<> all(4);
    all.set();
    EXPECT_THAT(printedBy([&] { c->labelsetBasedSimplification(all); }),
                testing::Not(testing::HasSubstr("Start weak stoch bisim")));
    expectSameChain(readChain(*c), minimised);

    // Without label 1, states 1 and 2 go together.
    boost::dynamic_bitset<> first(4);
    first.set(0);
    first.set(2);
    first.set(3);
    EXPECT_THAT(printedBy([&] { c->labelsetBasedSimplification(first); }), testing::HasSubstr("Start weak stoch bisim"));
    // Still 1 and 2 apart: 1 has label 0. Then no labels at all.
    EXPECT_EQ(readChain(*c).active().size(), 3u);
    EXPECT_THAT(printedBy([&] { c->labelsetBasedSimplification(boost::dynamic_bitset<>(4)); }),
                testing::HasSubstr("Start weak stoch bisim"));
    const ExplicitChain merged = readChain(*c);
    EXPECT_EQ(merged.active().size(), 2u);
    EXPECT_EQ(sortedRates(merged), std::vector<double>{2.0});
}

// ---- Simplification for a property ----

TEST_F(NiceImcMinimisationTest, LabelsetSimplificationKeepsTheLabelsOfTheSet) {
    const auto bits = [](std::size_t size, std::vector<std::size_t> set) {
        boost::dynamic_bitset<> b(size);
        for (const std::size_t i : set) b.set(i);
        return b;
    };
    const struct {
        const char* name;
        boost::dynamic_bitset<> labels;
        std::vector<label_type> kept;
        unsigned blocks;
        std::vector<double> rates;  // of the minimised chain, sorted
    } cases[] = {
        // 1 and 2 differ only by label 0.
        {"label 3 of four", bits(4, {3}), {3}, 2, {2.0}},
        {"two bits, none set", bits(2, {}), {2, 3}, 2, {2.0}},
        {"label 0 of four", bits(4, {0}), {0}, 2, {1.0, 1.0}},
        {"all four", bits(4, {0, 1, 2, 3}), {0, 1, 2, 3}, 3, {1.0, 1.0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Chain c = chain(8);
        c->addInitialState(0);
        c->addMarkovianTransition(0, 1, 1.0);
        c->addMarkovianTransition(0, 2, 1.0);
        c->addMarkovianTransition(5, 6, 3.0);  // unreachable
        c->attachLabelToState(3, 1);
        c->attachLabelToState(3, 2);
        c->attachLabelToState(0, 1);
        c->attachLabelToState(1, 6);
        const std::string printed = printedBy([&] { c->labelsetBasedSimplification(test.labels); });
        EXPECT_EQ(printed.substr(0, printed.find('\n')), "Initial partitition size" + std::to_string(test.blocks));
        EXPECT_EQ(c->getOccurringLabels(), test.kept);
        const ExplicitChain after = readChain(*c);
        EXPECT_EQ(sortedRates(after), test.rates);
        EXPECT_EQ(after.active().size(), test.rates.size() + 1);
    }
}

// Labels "safe" 0, "goal" 1; "phantom" 8 and "ghost" 9 have no state set.
const std::map<std::string, unsigned> kLabelIds = {{"safe", 0}, {"goal", 1}, {"phantom", 8}, {"ghost", 9}};

Formula formula(const std::string& text) {
    Formula f(text, kLabelIds);
    EXPECT_FALSE(f.empty()) << text;
    return f;
}

class FormulaSimplificationTest : public testing::Test {
protected:
    // 0 -2-> 1 -3-> 2 -1-> 0, 1 -a-> 3, 2 -1-> 4 -1-> 5, and apart from
    // them 6 -1-> 7. Safe: 0, 1, 3 (and 7); goal: 2.
    FormulaSimplificationTest() : factory(createImcFactory(4, 2, kTau)), c(factory->createImc(8)) {
        c->addInitialState(0);
        c->addMarkovianTransition(0, 1, 2.0);
        c->addMarkovianTransition(1, 2, 3.0);
        c->addMarkovianTransition(2, 0, 1.0);
        c->addActionTransition(1, 3, kA);
        c->addMarkovianTransition(2, 4, 1.0);
        c->addMarkovianTransition(4, 5, 1.0);
        c->addMarkovianTransition(6, 7, 1.0);
        for (const unsigned long s : {0, 1, 3, 7}) c->attachLabelToState(0, s);
        c->attachLabelToState(1, 2);
    }

    // The chain with these rates; both simplifications below leave state 7
    // unreached, so it loses label "safe".
    static ExplicitChain expected(std::map<Pair, double> rates) {
        ExplicitChain e;
        e.capacity = 8;
        e.actionCapacity = 4;
        e.initial = {0};
        e.transitions = {{1, 3, kA}};
        e.rates = std::move(rates);
        e.labels = {{0, {0, 1, 3}}, {1, {2}}};
        return e;
    }

    std::unique_ptr<ImcFactoryInterface> factory;
    Chain c;
};

const char* const kRemovalLines =
    "now remove transitions\naction transitions\nmarkov transitions\nremove unreachable parts\n";

TEST_F(FormulaSimplificationTest, UntilMakesTheStatesOutsideItsLeftOperandAbsorbing) {
    // The goal state 2 is not safe: it loses its delays, and 4 and 5 are no
    // longer reached.
    EXPECT_EQ(printedBy([&] { c->formulaBasedSimplification(formula("((PU [0, 10]) (safe) (goal))")); }),
              kRemovalLines);
    expectSameChain(readChain(*c), expected({{{0, 1}, 2.0}, {{1, 2}, 3.0}}));
}

TEST_F(FormulaSimplificationTest, UntilFromTrueOnlyRemovesUnreachableParts) {
    EXPECT_EQ(printedBy([&] { c->formulaBasedSimplification(formula("((PU [0, 10]) (tt) (goal))")); }),
              kRemovalLines);
    expectSameChain(readChain(*c),
                    expected({{{0, 1}, 2.0}, {{1, 2}, 3.0}, {{2, 0}, 1.0}, {{2, 4}, 1.0}, {{4, 5}, 1.0}}));
}

TEST_F(FormulaSimplificationTest, OtherFormulasChangeNothing) {
    const ExplicitChain before = readChain(*c);
    for (const char* text : {"((ET) (goal))", "((LRA) (! (safe)))"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(printedBy([&] { c->formulaBasedSimplification(formula(text)); }), "");
        expectSameChain(readChain(*c), before);
    }
}

TEST_F(FormulaSimplificationTest, RemovingOutgoingTransitionsMakesStatesAbsorbing) {
    NiceImc& nice = dynamic_cast<NiceImc&>(*c);
    const trelkin::IMC& s = nice.getWrappedImc();
    // States 1 and 6: 1 keeps its labels, 6 and 7 fall away.
    const BDD one = ~s.varS[2] & ~s.varS[1] & s.varS[0];
    const BDD six = s.varS[2] & s.varS[1] & ~s.varS[0];
    EXPECT_EQ(printedBy([&] { nice.removeOutgoingTransitionsFromSourceStates(one | six); }),
              "action transitions\nmarkov transitions\nremove unreachable parts\n");
    ExplicitChain e;
    e.capacity = 8;
    e.actionCapacity = 4;
    e.initial = {0};
    e.rates = {{{0, 1}, 2.0}};
    e.labels = {{0, {0, 1}}, {1, {}}};
    expectSameChain(readChain(*c), e);
}

TEST_F(FormulaSimplificationTest, StatesSatisfyingAFormula) {
    // Active states: 0 to 7. "safe" holds on 0, 1, 3 and 7.
    const struct {
        const char* text;
        std::vector<unsigned long> states;
        const char* printed;
    } cases[] = {
        {"((PU [0, 10]) (safe) (goal))", {2}, ""},
        {"((ET) (safe))", {0, 1, 3, 7}, ""},
        {"((LRA) (! (safe)))", {2, 4, 5, 6}, ""},
        {"((ET) (&& (safe) (! (goal))))", {0, 1, 3, 7}, ""},
        {"((ET) (|| (goal) (ff)))", {2}, ""},
        {"((ET) (|| (goal) (safe)))", {0, 1, 2, 3, 7}, ""},
        {"((ET) (tt))", {0, 1, 2, 3, 4, 5, 6, 7}, ""},
        {"((ET) (ff))", {}, ""},
        {"((ET) (ghost))", {}, "label9 not found.\n"},
        {"((ET) (! (ghost)))", {0, 1, 2, 3, 4, 5, 6, 7}, "label9 not found.\n"},
        // The second operand first.
        {"((ET) (&& (phantom) (ghost)))", {}, "label9 not found.\nlabel8 not found.\n"},
        {"((PU [1, 2]) (phantom) (|| (ghost) (goal)))", {2}, "label9 not found.\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        std::vector<big_int> found;
        EXPECT_EQ(printedBy([&] { found = c->getStatesSatisfyingFormula(formula(test.text)); }), test.printed);
        EXPECT_EQ(std::vector<big_int>(test.states.begin(), test.states.end()), found);
    }

    // Negation and truth are relative to the active states.
    const Chain sparse(factory->createImc(8));
    sparse->addInitialState(5);
    sparse->addActionTransition(5, 2, kA);
    sparse->attachLabelToState(0, 2);
    sparse->attachLabelToState(0, 6);
    EXPECT_EQ(sparse->getStatesSatisfyingFormula(formula("((ET) (! (safe)))")), std::vector<big_int>{5});
    EXPECT_EQ(sparse->getStatesSatisfyingFormula(formula("((ET) (tt))")), (std::vector<big_int>{2, 5}));
    EXPECT_EQ(sparse->getStatesSatisfyingFormula(formula("((ET) (safe))")), (std::vector<big_int>{2, 6}));
}

}  // namespace
