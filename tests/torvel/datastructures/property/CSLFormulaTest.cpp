/*
 * Tests temporal logic formulas whose answers are true, false or undecided. Leaves with scripted
 * answers take the place of real operands and note each evaluation in a shared log, so a test can
 * check a result and also which operands were asked, in what order and in which pass. Further
 * tests cover printed text, cloning and refused null operands. The temporal operators run on a
 * simulator whose trace is written by hand, since their answers depend on elapsed time and
 * discrete steps. Formulas own their operands, so each tree is built from fresh nodes.
 */
#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/datastructures/property/CSLConnectives.h"
#include "torvel/datastructures/property/CSLPathFormulas.h"
#include "torvel/datastructures/property/CSLStateFormulas.h"

#include "TestFormulas.h"
#include "TestNetwork.h"

#include "PrintedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace testformula;
using testsupport::printed;

constexpr CSLResult T = CSLResult::TRUE;
constexpr CSLResult F = CSLResult::FALSE;
constexpr CSLResult U = CSLResult::UNDECIDED;

using Log = std::shared_ptr<std::vector<std::string>>;

// A state formula whose answers in the quick and in the full pass the test
// sets; it notes each evaluation ("l quick", "r full") in a shared log.
class Scripted : public CSLStateFormula {
public:
    Scripted(std::string name, CSLResult quick, CSLResult full, Log log)
        : name(std::move(name)), quickAnswer(quick), fullAnswer(full), log(std::move(log)) {}

    // The simulator is ignored, so null may be passed. The method is const and can still write,
    // because the log pointer is constant but the vector behind it is not.
    CSLResult evaluate(Simulator*, bool quick) const override {
        log->push_back(name + (quick ? " quick" : " full"));
        return quick ? quickAnswer : fullAnswer;
    }
    Scripted* clone() const override { return new Scripted(name, quickAnswer, fullAnswer, log); }
    std::ostream& printFormula(std::ostream& stream) const override { return stream << name; }
    CSLFormula* accept(PropertyVisitor&) const override { throw std::logic_error("not visited"); }

    const std::string name;
    const CSLResult quickAnswer;
    const CSLResult fullAnswer;
    const Log log;
};

// Answers the same in both passes.
Scripted* answer(const std::string& name, CSLResult result, const Log& log) {
    // The raw pointer passes to the formula built around it, which is why each formula in a test
    // asks for operands of its own.
    return new Scripted(name, result, result, log);
}

Log newLog() {
    return std::make_shared<std::vector<std::string>>();
}

using Strings = std::vector<std::string>;

TEST(CSLConnectiveTest, TruthTablesOfTheConnectives) {
    struct Row {
        CSLResult left, right, conjunction, disjunction, implication, equivalence;
    };
    // All nine pairs of the three answers. Undecided gives way when the other operand settles the
    // matter: false && undecided is false, true || undecided is true, and false -> undecided is
    // true. An equivalence needs both sides, so one undecided operand leaves it undecided.
    const Row rows[] = {
        {T, T, T, T, T, T}, {T, F, F, T, F, F}, {T, U, U, T, U, U},  //
        {F, T, F, T, T, F}, {F, F, F, F, T, T}, {F, U, F, U, T, U},  //
        {U, T, U, T, T, U}, {U, F, F, U, U, U}, {U, U, U, U, U, U},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.left << " op " << row.right);
        const Log log = newLog();
        const std::unique_ptr<CSLStateFormula> formulas[] = {
            std::unique_ptr<CSLStateFormula>(binary<CSLAnd>(answer("l", row.left, log), answer("r", row.right, log))),
            std::unique_ptr<CSLStateFormula>(binary<CSLOr>(answer("l", row.left, log), answer("r", row.right, log))),
            std::unique_ptr<CSLStateFormula>(binary<CSLImp>(answer("l", row.left, log), answer("r", row.right, log))),
            std::unique_ptr<CSLStateFormula>(binary<CSLIff>(answer("l", row.left, log), answer("r", row.right, log))),
        };
        const CSLResult expected[] = {row.conjunction, row.disjunction, row.implication, row.equivalence};
        for (int i = 0; i < 4; ++i) {
            log->clear();
            EXPECT_EQ(formulas[i]->evaluate(nullptr, false), expected[i]) << printed(*formulas[i]);
            // Both operands, left first, whatever the left one answered.
            EXPECT_EQ(*log, (Strings{"l full", "r full"})) << printed(*formulas[i]);
        }
    }
    const std::pair<CSLResult, CSLResult> negations[] = {{T, F}, {F, T}, {U, U}};
    for (const auto& [operand, expected] : negations) {
        const Log log = newLog();
        const Formula formula(negation(answer("a", operand, log)));
        EXPECT_EQ(formula->evaluate(nullptr, true), expected) << operand;
        EXPECT_EQ(*log, Strings{"a quick"});
    }
}

TEST(CSLConnectiveTest, TheQuickPassLeavesProbabilityOperatorsUndecided) {
    // A null simulator: the quick pass must not touch it.
    auto estimate = [] { return probability(CSLProbabilityStateFormula::GreaterOrEqual, 0.5, until(tt(), tt(), 0, 1)); };
    EXPECT_EQ(Formula(estimate())->evaluate(nullptr, true), U);
    // A connective can be decided while the estimate is still open: false && undecided is false.
    // With two estimates, or the negation of one, nothing settles the answer.
    EXPECT_EQ(Formula(binary<CSLAnd>(ff(), estimate()))->evaluate(nullptr, true), F);
    EXPECT_EQ(Formula(binary<CSLOr>(tt(), estimate()))->evaluate(nullptr, true), T);
    EXPECT_EQ(Formula(binary<CSLIff>(estimate(), estimate()))->evaluate(nullptr, true), U);
    EXPECT_EQ(Formula(negation(estimate()))->evaluate(nullptr, true), U);
}

TEST(CSLProbabilityTest, EstimatesWithinTheMarginOfTheBound) {
    using P = CSLProbabilityStateFormula;
    struct Case {
        P::Operator comparison;
        double estimate;
        bool holds;
    };
    // The margin lies between 4e-7 and 6e-7, and an estimate within it counts as equal to the
    // bound. So 0.4999996 passes >= 0.5 and 0.5000004 fails > 0.5, while 0.5000006 is far enough
    // away to count as greater.
    const Case cases[] = {
        {P::GreaterOrEqual, 0.4999996, true}, {P::GreaterOrEqual, 0.4999994, false},
        {P::Greater, 0.5000004, false},       {P::Greater, 0.5000006, true},
        {P::LessOrEqual, 0.5000004, true},    {P::LessOrEqual, 0.5000006, false},
        {P::Less, 0.4999996, false},          {P::Less, 0.4999994, true},
        {P::GreaterOrEqual, 0.5, true},       {P::Greater, 0.5, false},
        {P::LessOrEqual, 0.5, true},          {P::Less, 0.5, false},
        // No comparison of that number: never.
        {static_cast<P::Operator>(4), 0.5, false}, {static_cast<P::Operator>(-1), 0.0, false},
    };
    for (const Case& c : cases) {
        const P formula(until(tt(), tt(), 0, 1), 0.5, c.comparison);
        EXPECT_EQ(formula.accepts(c.estimate), c.holds) << printed(formula) << " at " << c.estimate;
    }
}

TEST(CSLFormulaTest, PrintedForms) {
    const Formula proposition(prop(testmodel::boolVar("ready")));
    const std::string ready = printed(*dynamic_cast<const CSLPropositionStateFormula&>(*proposition).expression);
    EXPECT_EQ(printed(*proposition), ready);

    using P = CSLProbabilityStateFormula;
    // Bounds print with two significant digits, so 0.999 appears as 1 and 0.125 as 0.12. The
    // formulas stay raw pointers until the loop below takes them over, which must happen exactly
    // once for each case.
    const struct {
        CSLFormula* formula;
        std::string text;
    } cases[] = {
        {probability(P::GreaterOrEqual, 0.95, until(tt(), prop(testmodel::boolVar("ready")), 0, 10)),
         "P[>=0.95]trueU[0,10]" + ready},
        {probability(P::Less, 0.999, next(ff(), 0.5, 2)), "P[<1]X[0.5,2]false"},
        {probability(P::Greater, 0.25, until(ff(), tt(), 1.5, 3)), "P[>0.25]falseU[1.5,3]true"},
        {probability(P::LessOrEqual, 0.125, next(tt(), 0, 0)), "P[<=0.12]X[0,0]true"},
        {probability(static_cast<P::Operator>(7), 0.5, next(tt(), 0, 1)), "P[??0.5]X[0,1]true"},
        {binary<CSLAnd>(tt(), ff()), "(true && false)"},
        {binary<CSLOr>(tt(), ff()), "(true || false)"},
        {binary<CSLImp>(tt(), binary<CSLIff>(ff(), tt())), "(true -> (false <-> true))"},
        {negation(tt()), "(! true)"},
    };
    for (const auto& c : cases) {
        const Formula formula(c.formula);
        std::ostringstream stream;
        // A plain number follows the formula: the default six significant digits give 0.123457,
        // whereas a precision of two left behind by the bound would give 0.12.
        stream << *formula << ' ' << 0.123456789;
        // The bound's precision does not stay with the stream.
        EXPECT_EQ(stream.str(), c.text + " 0.123457");
    }
}

TEST(CSLFormulaTest, ACloneSharesNoNodeAndOutlivesTheOriginal) {
    using P = CSLProbabilityStateFormula;
    auto original = std::make_unique<P>(
        until(binary<CSLImp>(prop(testmodel::boolVar("a")), negation(tt())),
              binary<CSLIff>(probability(P::Less, 0.3, next(prop(testmodel::intVar("n") > 2), 1, 2)), ff()), 0.5, 4),
        0.9, P::Greater);
    const std::string text = printed(*original);
    const Formula copy(original->clone());
    // The shape shows operator numbers, bounds and windows but reduces a proposition to AP; the
    // printed text compared at the end covers the expressions as well.
    EXPECT_EQ(shape(copy.get()), shape(original.get()));
    EXPECT_EQ(shape(copy.get()), "P2:0.9(U[0.5,4](->(AP,!(true)),<->(P0:0.3(X[1,2](AP)),false)))");
    EXPECT_TRUE(shareNoNode(copy.get(), original.get()));
    original.reset();
    EXPECT_EQ(printed(*copy), text);
}

TEST(CSLFormulaTest, CloneWithOperandsKeepsConnectiveBoundsAndWindow) {
    using P = CSLProbabilityStateFormula;
    const Formula implication(binary<CSLImp>(tt(), tt()));
    // This clone takes its connective from the original and its operands from the arguments, so
    // the arrow stays while both sides change.
    const Formula rebuiltImplication(
        dynamic_cast<const CSLAbstractBinaryStateFormula&>(*implication).clone(ff(), negation(ff())));
    EXPECT_EQ(printed(*rebuiltImplication), "(false -> (! false))");
    const CSLUntilPathFormula window(tt(), tt(), 1.5, 7);
    EXPECT_EQ(printed(*Formula(window.clone(ff(), ff()))), "falseU[1.5,7]false");
    const CSLNextPathFormula step(tt(), 0.25, 3);
    EXPECT_EQ(printed(*Formula(step.clone(ff()))), "X[0.25,3]false");
    const P bound(next(tt(), 0, 1), 0.75, P::LessOrEqual);
    // The bound and its comparison are kept, but the window belongs to the path formula: [0,1] of
    // the old operand gives way to [2,3] of the new one.
    EXPECT_EQ(printed(*Formula(bound.clone(until(tt(), ff(), 2, 3)))), "P[<=0.75]trueU[2,3]false");
    const Formula negated(negation(tt()));
    EXPECT_EQ(printed(*Formula(negated->clone())), "(! true)");
}

TEST(CSLFormulaTest, MissingOperandsAreRefusedAndTheGivenOnesFreed) {
    // Null is tried in each operand position. Where an operator takes two operands the other one
    // is valid, so the refusal also has an operand to free.
    EXPECT_THROW(binary<CSLAnd>(tt(), nullptr), std::invalid_argument);
    EXPECT_THROW(binary<CSLOr>(nullptr, ff()), std::invalid_argument);
    EXPECT_THROW(negation(nullptr), std::invalid_argument);
    EXPECT_THROW(until(nullptr, tt(), 0, 1), std::invalid_argument);
    EXPECT_THROW(until(tt(), nullptr, 0, 1), std::invalid_argument);
    EXPECT_THROW(next(nullptr, 0, 1), std::invalid_argument);
    EXPECT_THROW(probability(CSLProbabilityStateFormula::Less, 0.5, nullptr), std::invalid_argument);
    // A proposition whose expression did not bind cannot be evaluated.
    const CSLPropositionStateFormula unbound(nullptr);
    // A null expression is accepted at construction and fails on evaluation, unlike the null
    // operands above, which are refused at once.
    EXPECT_THROW(unbound.evaluate(nullptr, false), std::logic_error);
}

// The time windows of the temporal operators, on a simulator whose trace
// the test writes (the steps are not applied to its network).
class TemporalOperatorTest : public testing::Test {
protected:
    TemporalOperatorTest() {
        model.component("Switch").initialMode("off").mode("on").transition("off", "on");
        simulator = std::make_unique<Simulator>(model.root(), &prototype);
        EDA* eda = simulator->network->rootEda;
        switchOn = {{eda, testnetwork::transitionOf(*eda, "off", "on")}};
    }

    // A fresh trace of the given steps: a delay alone, or "!" and the delay
    // of a step that also takes a transition.
    void traceOf(const std::vector<std::pair<bool, double>>& steps) {
        simulator->trace.clear();
        for (const auto& [discrete, delay] : steps) {
            // A set flag with a delay makes one combined step and a set flag alone a discrete one.
            // The rest become time steps, even of length 0, as at(0) produces.
            if (discrete && delay > 0) {
                simulator->trace.addStep(new CombinedSimulationStep(switchOn, delay));
            } else if (discrete) {
                simulator->trace.addStep(new DiscreteSimulationStep(switchOn));
            } else {
                simulator->trace.addStep(new TimeSimulationStep(delay));
            }
        }
    }
    void at(double time) { traceOf({{false, time}}); }

    // Members are destroyed from last to first, so this order lets the model and the strategy
    // outlive the simulator that was built from them.
    testmodel::ModelBuilder model;
    AsapStrat prototype;
    std::unique_ptr<Simulator> simulator;
    DiscreteSimulationStep::Selection switchOn;
};

TEST_F(TemporalOperatorTest, UntilBeforeInsideAndBeyondItsWindow) {
    struct Case {
        double time;
        CSLResult left, right, expected;
        Strings evaluated;
    };
    // These are the nearest doubles outside the window [2,5]. They show that its ends are exact,
    // with no margin like the one for probabilities.
    const double justBeyond = std::nextafter(5.0, 6.0);
    const double justBefore = std::nextafter(2.0, 1.0);
    // Inside the window the right operand is asked first, and the left one only if the right is
    // false. An undecided right operand leaves the formula undecided without a question to the
    // left, even where the left would be false.
    const Case cases[] = {
        // Before the window the left operand alone counts.
        {justBefore, T, T, U, {"l quick"}},
        {justBefore, F, T, F, {"l quick"}},
        {justBefore, U, T, U, {"l quick"}},
        {0, T, T, U, {"l quick"}},
        // Inside, both ends included: the right operand decides when it
        // holds; otherwise a failing left operand fails the formula.
        {2, T, T, T, {"r quick"}},
        {5, F, T, T, {"r quick"}},
        {3, T, F, U, {"r quick", "l quick"}},
        {3, F, F, F, {"r quick", "l quick"}},
        {5, F, F, F, {"r quick", "l quick"}},
        {3, U, F, U, {"r quick", "l quick"}},
        {3, F, U, U, {"r quick"}},
        // Beyond the window nothing is evaluated.
        {justBeyond, T, T, F, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.time << ", " << c.left << " U " << c.right);
        at(c.time);
        const Log log = newLog();
        const CSLUntilPathFormula formula(answer("l", c.left, log), answer("r", c.right, log), 2, 5);
        EXPECT_EQ(formula.evaluate(simulator.get(), true), c.expected);
        EXPECT_EQ(*log, c.evaluated);
    }
}

TEST_F(TemporalOperatorTest, UntilWithAnEmptyWindowNeverHolds) {
    const Log log = newLog();
    const CSLUntilPathFormula formula(answer("l", T, log), answer("r", T, log), 5, 2);
    // The window runs from 5 to 2. At 3, for instance, the time is before its start and already
    // past its end. Up to 5 the test demands no more than that the answer is not true; at 6, past
    // both ends, it must be false.
    for (double time : {0.0, 2.0, 3.0, 5.0, 6.0}) {
        at(time);
        EXPECT_NE(formula.evaluate(simulator.get(), false), T) << time;
    }
    at(6.0);
    EXPECT_EQ(formula.evaluate(simulator.get(), false), F);
}

TEST_F(TemporalOperatorTest, NextIsDecidedRightAfterTheFirstDiscreteStep) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, double>> steps;
        CSLResult operand, expected;
    };
    // The window is [1,3]. Time adds up over the steps, and a step's delay counts before its
    // transition: 0.5 and 0.5 reach the opening at 1. The operand counts only if the last step is
    // the first discrete one. A first event at 0.5 is too early, so a second at 1.5 cannot help.
    // Without an event the answer stays undecided up to 3 and is false at 3.5.
    const Case cases[] = {
        {"start, operand true", {}, T, U},
        {"time passed into the window", {{false, 2}}, T, U},
        {"time passed to the end of the window", {{false, 3}}, T, U},
        {"time passed beyond the window", {{false, 3.5}}, T, F},
        {"first event inside, operand true", {{true, 2}}, T, T},
        {"first event inside, operand false", {{true, 2}}, F, F},
        {"first event inside, operand undecided", {{true, 2}}, U, U},
        {"first event at the opening", {{false, 0.5}, {true, 0.5}}, T, T},
        {"first event at the close", {{false, 1}, {false, 1}, {true, 1}}, T, T},
        {"first event before the window", {{false, 0.5}, {true, 0}}, T, F},
        {"first event beyond the window", {{true, 3.25}}, T, F},
        {"time after the first event", {{true, 2}, {false, 0.1}}, T, F},
        {"second event inside", {{true, 0.5}, {true, 1}}, T, F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceOf(c.steps);
        const Log log = newLog();
        const CSLNextPathFormula formula(answer("a", c.operand, log), 1, 3);
        EXPECT_EQ(formula.evaluate(simulator.get(), false), c.expected);
    }
    // Decided at time 0 by an event step when the window starts there.
    traceOf({{true, 0}});
    const Log log = newLog();
    EXPECT_EQ(CSLNextPathFormula(answer("a", T, log), 0, 0).evaluate(simulator.get(), false), T);
}

}  // namespace
