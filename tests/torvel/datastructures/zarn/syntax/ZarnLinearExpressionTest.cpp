/*
 * Exercises linear guards: constraints over variables that change at a constant rate are turned
 * into the intervals of future time during which they hold. Small helpers build constraints,
 * clauses and expressions from variables held by the tests, so a test can change a value or rate
 * and ask again. Constraints within a clause intersect, clauses unite, and each clause caches its
 * constraint interval until invalidated, while its boolean condition is read on every request.
 * Fixed cases cover printing, logging, errors and caching, and a randomised test compares the
 * intervals with direct evaluation on a time grid.
 */
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/IdentifierEvaluation.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "GuardTestParts.h"
#include "LogCapture.h"
#include "PrintedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace torvel;
using testparts::addSlotTerm;
using testparts::SlotVariable;
using testparts::slotGuard;
using testparts::TestSlot;
using testsupport::printed;

namespace {

using Op = parser::OperatorType;

// Holds a pointer, not a copy: the terms built from it read the variable's current value and rate,
// so the variable must outlive the expression.
struct TermShape {
    const SlotVariable* variable;
    long factor;
};

// `factor1 * v1 + ... op constant` over the variables' slots.
LinExp* constraint(std::initializer_list<TermShape> terms, Op op, double constant) {
    // The unique_ptr owns the constraint while terms are added, so an exception there does not
    // leak it; release then hands ownership to the caller.
    auto result = std::make_unique<LinExp>(new TypedZarnValue<ZarnReal>(constant), op);
    for (const TermShape& term : terms) {
        addSlotTerm(*result, *term.variable, term.factor);
    }
    return result.release();
}

// The clause takes over the condition and the constraints. The condition may be null, in which
// case the constraints alone decide.
Clause* clause(TypedZarnExpressionTree<ZarnBool>* condition, std::initializer_list<LinExp*> constraints) {
    auto result = std::make_unique<Clause>(condition);
    for (LinExp* expression : constraints) {
        result->addExpr(expression);
    }
    return result.release();
}

// The boolean tree always holds: holdsWhile of an expression with
// constraints does not look at it.
std::unique_ptr<ZarnLinearExpression> guard(std::vector<Clause*> clauses) {
    return std::make_unique<ZarnLinearExpression>(new TypedZarnValue<ZarnBool>(true), clauses);
}

TEST(GetDoubleValueTest, ReadsRealsAndConvertsWholeNumbers) {
    // The temporary unique_ptr lives until the end of the full expression, so the raw pointer
    // stays valid during the call.
    EXPECT_EQ(getDoubleValue(std::make_unique<TypedZarnValue<ZarnReal>>(1.5).get()), 1.5);
    EXPECT_EQ(getDoubleValue(std::make_unique<TypedZarnValue<ZarnInt>>(-3).get()), -3.0);
    EXPECT_EQ(getDoubleValue(std::make_unique<TypedZarnValue<ZarnContinuous>>(2.25).get()), 2.25);
    EXPECT_EQ(getDoubleValue(std::make_unique<TypedZarnValue<ZarnClock>>(4.5).get()), 4.5);
    EXPECT_EQ(getDoubleValue(std::make_unique<TypedZarnValue<ZarnInterval>>(7).get()), 7.0);
}

// Returns the message of the std::invalid_argument that the call throws, or the text "(nothing
// thrown)" if it completes, so one comparison checks both the type and the wording.
template <class Call>
std::string invalidArgument(const Call& call) {
    return testsupport::thrownMessage<std::invalid_argument>(call);
}

TEST(GetDoubleValueTest, RefusedConversionsAndSyntaxVariablesThrow) {
    const auto truth = std::make_unique<TypedZarnValue<ZarnBool>>(true);
    EXPECT_EQ(invalidArgument([&] { getDoubleValue(truth.get()); }),
              "Requested invalid conversion from bool to real (value=1)");
    const auto colour = std::make_unique<TypedZarnValue<ZarnEnum>>(std::string("red"));
    EXPECT_EQ(invalidArgument([&] { getDoubleValue(colour.get()); }),
              "Requested invalid conversion from enum to real (value=red)");
    const RealisedMode mode(1, "idle", NORMAL);
    // The mode is a local object, so the value is told not to own it; otherwise it would be
    // deleted although it lives on the stack.
    const auto modeValue = std::make_unique<TypedZarnValue<ZarnModeVal>>(&mode, modeNotOwned);
    // Only the fact that it throws is checked here, not the wording of the message.
    EXPECT_NE(invalidArgument([&] { getDoubleValue(modeValue.get()); }), "(nothing thrown)");

    // A variable that is still plain syntax has no storage to read, so it throws a different
    // exception type from the refused conversions above.
    const auto variable = std::make_unique<TypedZarnVariable<ZarnClock>>("x");
    EXPECT_THROW(getDoubleValue(variable.get()), IdentifierEvaluation);
}

TEST(LinExpTest, RejectsOperatorsThatAreNotComparisons) {
    // Includes 6, the first code after the comparisons, and -1, so both ends of the accepted range
    // 0 to 5 are tested.
    for (int code : {6, 10, 11, 15, 19, 20, -1}) {
        // The constant is handed over even when construction fails; the
        // sanitizer build would report it if it leaked.
        EXPECT_EQ(invalidArgument([code] {
                      LinExp(new TypedZarnValue<ZarnReal>(5.0), static_cast<Op>(code));
                  }),
                  "Linear constraints need a comparison operator (codes 0 to 5), got code " +
                      std::to_string(code));
    }
    for (int code = 0; code <= 5; ++code) {
        EXPECT_NO_THROW(LinExp(new TypedZarnValue<ZarnReal>(5.0), static_cast<Op>(code)));
    }
}

TEST(LinExpTest, PrintsTermsOperatorAndConstant) {
    const SlotVariable x{"x", 0, 0};
    const SlotVariable y{"y", 0, 0};
    const std::unique_ptr<LinExp> twoTerms(constraint({{&x, 2}, {&y, 1}}, parser::LessOrEqual, 5));
    EXPECT_EQ(printed(*twoTerms), "x * 2 + y * 1 <= 5");
    EXPECT_EQ(printed(twoTerms->terms.front()), "x * 2");

    // Without terms the left side prints as nothing, which leaves the space before the operator at
    // the front of each text.
    const char* const texts[] = {" < 1.5", " <= 1.5", " > 1.5", " >= 1.5", " = 1.5", " != 1.5"};
    for (int code = 0; code <= 5; ++code) {
        EXPECT_EQ(printed(LinExp(new TypedZarnValue<ZarnReal>(1.5), static_cast<Op>(code))), texts[code]);
    }
}

TEST(ClauseTest, PrintsConstraintsThenCondition) {
    const SlotVariable x{"x", 0, 0};
    const SlotVariable y{"y", 0, 0};
    const std::unique_ptr<Clause> full(clause(new TypedZarnVariable<ZarnBool>("ready"),
                                              {constraint({{&x, 1}}, parser::LessOrEqual, 5),
                                               constraint({{&y, 1}}, parser::GreaterThan, 0)}));
    EXPECT_EQ(printed(*full), "x * 1 <= 5 and y * 1 > 0 and ready");
    // The " and " belongs to the condition and is printed even when no constraint comes before it,
    // hence the leading space.
    const std::unique_ptr<Clause> conditionOnly(clause(new TypedZarnVariable<ZarnBool>("ready"), {}));
    EXPECT_EQ(printed(*conditionOnly), " and ready");
    // A null condition adds no text, not even the " and ".
    const std::unique_ptr<Clause> constraintOnly(clause(nullptr, {constraint({{&x, 1}}, parser::Equal, 2)}));
    EXPECT_EQ(printed(*constraintOnly), "x * 1 = 2");

    const std::unique_ptr<ZarnLinearExpression> expression(slotGuard<ZarnEq>(x, 2));
    std::ostringstream text;
    // Unlike the constraint form above, this output shows no factor: "x = 2" and not "x * 1 = 2".
    expression->printZarn(text);
    EXPECT_EQ(text.str(), "x = 2");
}

// One row of the table below: x starts at value and changes by rate per time unit. The expected
// text lists the ranges in ascending order, with "[-]" for no moment at all.
struct GuardCase {
    double value;
    double rate;
    Op op;
    double constant;
    const char* expected;
};

// One constraint x op constant, factor 1, answered as printed intervals.
TEST(ZarnLinearExpressionTest, SingleConstraintIntervals) {
    // The bound is the crossing time (constant - value) / rate. For value 2, rate 1 and constant 5
    // it is 3. Non-strict comparisons include the crossing, while strict ones stay 0.000001 away
    // from it, giving 2.999999 or 3.000001. NotEqual leaves out just the crossing and so yields
    // two ranges. A negative rate swaps the sides: falling from 2 to 0, "less than" holds after t
    // = 2 and not before it.
    const GuardCase cases[] = {
        {2, 1, parser::LessThan, 5, "[0.000000, 2.999999]"},
        {2, 1, parser::LessOrEqual, 5, "[0.000000, 3.000000]"},
        {2, 1, parser::GreaterThan, 5, "[3.000001, INFTY]"},
        {2, 1, parser::GreaterOrEqual, 5, "[3.000000, INFTY]"},
        {2, 1, parser::Equal, 5, "[3.000000, 3.000000]"},
        {2, 1, parser::NotEqual, 5, "[0.000000, 2.999999][3.000001, INFTY]"},
        // Falling towards 0, crossing it at t = 2.
        {2, -1, parser::LessThan, 0, "[2.000001, INFTY]"},
        {2, -1, parser::LessOrEqual, 0, "[2.000000, INFTY]"},
        {2, -1, parser::GreaterThan, 0, "[0.000000, 1.999999]"},
        {2, -1, parser::GreaterOrEqual, 0, "[0.000000, 2.000000]"},
        {2, -1, parser::Equal, 0, "[2.000000, 2.000000]"},
        {2, -1, parser::NotEqual, 0, "[0.000000, 1.999999][2.000001, INFTY]"},
        // Falling away from 5: the crossing lies in the past.
        {2, -1, parser::LessThan, 5, "[0.000000, INFTY]"},
        {2, -1, parser::GreaterOrEqual, 5, "[-]"},
        {2, -1, parser::Equal, 5, "[-]"},
        {2, -1, parser::NotEqual, 5, "[0.000000, INFTY]"},
        // Standing still: now and forever, or never.
        {2, 0, parser::LessThan, 5, "[0.000000, INFTY]"},
        {2, 0, parser::LessOrEqual, 5, "[0.000000, INFTY]"},
        {2, 0, parser::GreaterThan, 5, "[-]"},
        {2, 0, parser::GreaterOrEqual, 5, "[-]"},
        {2, 0, parser::Equal, 5, "[-]"},
        {2, 0, parser::NotEqual, 5, "[0.000000, INFTY]"},
        {5, 0, parser::Equal, 5, "[0.000000, INFTY]"},
        {5, 0, parser::LessThan, 5, "[-]"},
        {5, 0, parser::LessOrEqual, 5, "[0.000000, INFTY]"},
        // Crossings before now are cut at 0.
        {7, 1, parser::LessOrEqual, 5, "[-]"},
        {7, 1, parser::GreaterOrEqual, 5, "[0.000000, INFTY]"},
        {7, -1, parser::LessOrEqual, 5, "[2.000000, INFTY]"},
        {7, -1, parser::GreaterOrEqual, 5, "[0.000000, 2.000000]"},
        {5, 1, parser::NotEqual, 5, "[0.000001, INFTY]"},
    };
    for (const GuardCase& c : cases) {
        const SlotVariable x{"x", c.value, c.rate};
        // A new expression is built for every row, so no answer can come from the cache of an
        // earlier one.
        const auto expression = guard({clause(nullptr, {constraint({{&x, 1}}, c.op, c.constant)})});
        EXPECT_EQ(printed(expression->holdsWhile()), c.expected)
            << "x = " << c.value << ", rate " << c.rate << ", operator " << c.op << ", constant " << c.constant;
    }
}

TEST(ZarnLinearExpressionTest, ConstraintsOfAClauseIntersectAndClausesUnite) {
    const SlotVariable x{"x", 0, 1};
    const SlotVariable y{"y", 10, -2};
    // x >= 1 and y >= 2 (y falls to 2 at t = 4), or 2x + y < 10, which
    // stays at 10 and so never holds.
    const auto expression = guard({
        clause(nullptr, {constraint({{&x, 1}}, parser::GreaterOrEqual, 1),
                         constraint({{&y, 1}}, parser::GreaterOrEqual, 2)}),
        clause(nullptr, {constraint({{&x, 2}, {&y, 1}}, parser::LessThan, 10)}),
    });
    // x >= 1 holds on [1, INFTY] and y >= 2 on [0, 4], which intersect to [1, 4]. The second
    // clause adds nothing to the union.
    EXPECT_EQ(printed(expression->holdsWhile()), "[1.000000, 4.000000]");

    const SlotVariable a{"a", 0, 1};
    // The first clause gives [0, 2] and the second [1, 5]. They overlap, so the union must come
    // out as the single range [0, 5] and not as two.
    const auto twoClauses = guard({clause(nullptr, {constraint({{&a, 1}}, parser::LessOrEqual, 2)}),
                                   clause(nullptr, {constraint({{&a, 1}}, parser::GreaterOrEqual, 1),
                                                    constraint({{&a, 1}}, parser::LessOrEqual, 5)})});
    EXPECT_FALSE(twoClauses->isSimple());
    EXPECT_EQ(printed(twoClauses->holdsWhile()), "[0.000000, 5.000000]");
}

TEST(ZarnLinearExpressionTest, SimpleExpressionsFollowTheBooleanTreeEveryTime) {
    bool flag = true;
    // The slot keeps the address of flag, so assigning to flag later changes what the tree
    // evaluates to without rebuilding anything.
    const auto withoutClauses =
        std::make_unique<ZarnLinearExpression>(new TestSlot<ZarnBool>("ready", &flag), std::vector<Clause*>{});
    // A clause without constraints still counts as simple, so both expressions must give the same
    // answers.
    const auto withEmptyClause = std::make_unique<ZarnLinearExpression>(
        new TestSlot<ZarnBool>("ready", &flag), std::vector<Clause*>{clause(nullptr, {})});
    for (const ZarnLinearExpression* expression : {withoutClauses.get(), withEmptyClause.get()}) {
        EXPECT_TRUE(expression->isSimple());
        flag = true;
        EXPECT_TRUE(expression->holds());
        EXPECT_EQ(printed(expression->holdsWhile()), "[0.000000, INFTY]");
        flag = false;
        EXPECT_FALSE(expression->holds());
        EXPECT_EQ(printed(expression->holdsWhile()), "[-]");
    }
    // A simple expression answers from the tree without computing its clause, so that clause's
    // cache stays invalid.
    EXPECT_FALSE(withEmptyClause->clauses.front()->cacheValid);

    // holds() looks at the boolean tree only, never at the clauses.
    const SlotVariable x{"x", 9, 0};
    const auto contradicting = guard({clause(nullptr, {constraint({{&x, 1}}, parser::LessOrEqual, 5)})});
    EXPECT_TRUE(contradicting->holds());
    EXPECT_EQ(printed(contradicting->holdsWhile()), "[-]");
}

TEST(ZarnLinearExpressionTest, LogsTheComputationAtTrace) {
    // Both the flag and the variable are read through their addresses, so the three requests below
    // can use the same expression in different states.
    bool ready = true;
    const SlotVariable x{"x", 2, 1};
    const auto expression = guard(
        {clause(new TestSlot<ZarnBool>("ready", &ready), {constraint({{&x, 1}}, parser::LessOrEqual, 5)})});
    testsupport::LogCapture log("root.expr.linear");

    expression->holdsWhile();
    // The first request finds no valid cache, so it logs the constraint it evaluates.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"TRACE Clause: x * 1 <= 5 and ready",
                                                     "TRACE  Linexp: x * 1 <= 5"}));
    log.clear();
    expression->holdsWhile();
    // The second request takes the interval from the cache: the line for the constraint is gone.
    // With x at 2 and rate 1, the bound 5 is reached at t = 3.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"TRACE Clause: x * 1 <= 5 and ready",
                                                     "TRACE Cached clause interval: [0.000000, 3.000000]"}));
    log.clear();
    ready = false;
    expression->holdsWhile();
    // The cache is still valid here, yet the condition is tested first and ends the clause before
    // the cache is used.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"TRACE Clause: x * 1 <= 5 and ready", "TRACE Condition negative"}));

    log.clear();
    bool flag = false;
    ZarnLinearExpression simple(new TestSlot<ZarnBool>("ready", &flag), {});
    simple.holdsWhile();
    flag = true;
    simple.holdsWhile();
    // Two requests log two different answers, because a simple expression has no cached result to
    // fall back on.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"TRACE Simple invariant holds: 0",
                                                     "TRACE Simple invariant holds: 1"}));
}

TEST(ZarnLinearExpressionTest, FailingStillConstraintEndsTheClauseAndIsCached) {
    // x stands still at 7, so x <= 5 fails for all time and the intersection is empty whatever y
    // does.
    const SlotVariable x{"x", 7, 0};
    const SlotVariable y{"y", 0, 1};
    const auto expression = guard({clause(nullptr, {constraint({{&x, 1}}, parser::LessOrEqual, 5),
                                                    constraint({{&y, 1}}, parser::LessOrEqual, 5)})});
    testsupport::LogCapture log("root.expr.linear");
    EXPECT_EQ(printed(expression->holdsWhile()), "[-]");
    // There is no line for the constraint on y, which shows that evaluation stopped after the
    // first one.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"TRACE Clause: x * 1 <= 5 and y * 1 <= 5",
                                                     "TRACE  Linexp: x * 1 <= 5"}));
    const Clause& only = *expression->clauses.front();
    // The empty interval is a complete result in spite of the early stop, so it is stored as valid
    // and the next request need not evaluate it again.
    EXPECT_TRUE(only.cacheValid);
    EXPECT_EQ(printed(only.cache), "[-]");
}

TEST(ZarnLinearExpressionTest, CachesAreShiftedUntilInvalidated) {
    // Not const, because the test moves the variable on and later changes its rate.
    SlotVariable x{"x", 0, 1};
    const auto expression = guard({clause(nullptr, {constraint({{&x, 1}}, parser::LessOrEqual, 2)}),
                                   clause(nullptr, {constraint({{&x, 1}}, parser::GreaterOrEqual, 3)})});
    EXPECT_EQ(printed(expression->holdsWhile()), "[0.000000, 2.000000][3.000000, INFTY]");

    // The variable moves on as time passes; the answers come from the caches.
    x.value = 1.5;
    // Shifting subtracts the elapsed time and cuts at 0: [0, 2] becomes [0, 0.5] and [3, INFTY]
    // becomes [1.5, INFTY]. The caller must pass exactly the time by which the variables have
    // advanced, or caches and values drift apart.
    expression->offsetCache(1.5);
    EXPECT_EQ(printed(expression->holdsWhile()), "[0.000000, 0.500000][1.500000, INFTY]");
    // Two time units have now passed in total, so the first clause holds at the present moment
    // only, as the range [0, 0].
    expression->offsetCache(0.5);
    EXPECT_EQ(printed(expression->clauses[0]->cache), "[0.000000, 0.000000]");
    EXPECT_EQ(printed(expression->holdsWhile()), "[0.000000, 0.000000][1.000000, INFTY]");
    // Another 0.5 pushes the first range wholly into the past. An empty cache remains valid,
    // because validity says that the interval is known and not that it contains anything.
    expression->offsetCache(0.5);
    EXPECT_EQ(printed(expression->clauses[0]->cache), "[-]");
    EXPECT_TRUE(expression->clauses[0]->cacheValid);

    // After a discrete step the constraints are evaluated again.
    x.value = 1;
    x.rate = 2;
    // Needed because a changed value or rate makes the shifted intervals meaningless; without it
    // the next request would still answer from the old ones.
    expression->invalidateCache();
    EXPECT_FALSE(expression->clauses[0]->cacheValid);
    EXPECT_FALSE(expression->clauses[1]->cacheValid);
    // From x = 1 at rate 2, the bound 2 is reached at (2 - 1) / 2 = 0.5 and the bound 3 at (3 - 1)
    // / 2 = 1.
    EXPECT_EQ(printed(expression->holdsWhile()), "[0.000000, 0.500000][1.000000, INFTY]");
}

TEST(ZarnLinearExpressionTest, ConditionIsEvaluatedOnEveryRequestAndInvalidCachesStayAlone) {
    bool first = true;
    bool second = false;
    const SlotVariable x{"x", 0, 1};
    const auto expression = guard(
        {clause(new TestSlot<ZarnBool>("first", &first), {constraint({{&x, 1}}, parser::LessOrEqual, 2)}),
         clause(new TestSlot<ZarnBool>("second", &second), {constraint({{&x, 1}}, parser::GreaterOrEqual, 3)})});
    EXPECT_EQ(printed(expression->holdsWhile()), "[0.000000, 2.000000]");
    const Clause& secondClause = *expression->clauses[1];
    // The second condition was false, so its constraint was not evaluated and nothing was stored.
    EXPECT_FALSE(secondClause.cacheValid);

    // An invalid cache is not shifted; a negative condition leaves a valid
    // cache as it was.
    expression->offsetCache(1);
    EXPECT_FALSE(secondClause.cacheValid);
    EXPECT_EQ(printed(secondClause.cache), "[-]");
    first = false;
    second = true;
    // x itself was left at 0, so the second clause, computed only now, starts at 3. A start at 2
    // would mean that the earlier shift had been applied to it.
    EXPECT_EQ(printed(expression->holdsWhile()), "[3.000000, INFTY]");
    EXPECT_TRUE(expression->clauses[0]->cacheValid);
    EXPECT_EQ(printed(expression->clauses[0]->cache), "[0.000000, 1.000000]");
    first = true;
    // With its condition true again, the first clause answers from the shifted cache [0, 1]; a new
    // evaluation at x = 0 would have given [0, 2].
    EXPECT_EQ(printed(expression->holdsWhile()), "[0.000000, 1.000000][3.000000, INFTY]");
}

TEST(ZarnLinearExpressionTest, FailingEvaluationLeavesTheCacheAsItWas) {
    const SlotVariable x{"x", 0, 1};
    // A boolean constant is accepted at construction and refused only when it is converted to a
    // number during evaluation.
    auto badConstant = std::make_unique<LinExp>(new TypedZarnValue<ZarnBool>(true), parser::LessThan);
    addSlotTerm(*badConstant, x, 1);
    // The good constraint comes first, so an interval has already been worked out when the second
    // one throws. That partial result must not reach the cache, where it would pass for the whole
    // clause.
    const auto expression = guard({clause(nullptr, {constraint({{&x, 1}}, parser::LessOrEqual, 2),
                                                    badConstant.release()})});
    EXPECT_EQ(invalidArgument([&] { expression->holdsWhile(); }),
              "Requested invalid conversion from bool to real (value=1)");
    EXPECT_FALSE(expression->clauses[0]->cacheValid);
    EXPECT_EQ(printed(expression->clauses[0]->cache), "[-]");

    auto syntaxTerm = std::make_unique<LinExp>(new TypedZarnValue<ZarnReal>(1.0), parser::LessThan);
    // These variables are plain syntax, so the failure comes from reading a term this time and not
    // from the constant.
    syntaxTerm->addTerm(new TypedZarnVariable<ZarnClock>("c"), new TypedZarnVariable<ZarnClock>("c"),
                        new TypedZarnValue<ZarnInt>(1));
    const auto unrealised = guard({clause(nullptr, {syntaxTerm.release()})});
    EXPECT_THROW(unrealised->holdsWhile(), IdentifierEvaluation);
    EXPECT_FALSE(unrealised->clauses[0]->cacheValid);
}

// Brute force: the answer must contain exactly the grid moments t at which
// the constraints, evaluated on x + rate * t, hold; moments within 2e-6 of a
// crossing are skipped, since strict comparisons keep a margin there.
bool compare(Op op, double lhs, double rhs) {
    switch (op) {
        case parser::LessThan: return lhs < rhs;
        case parser::LessOrEqual: return lhs <= rhs;
        case parser::GreaterThan: return lhs > rhs;
        case parser::GreaterOrEqual: return lhs >= rhs;
        case parser::Equal: return lhs == rhs;
        // Stands for NotEqual, the only code from 0 to 5 without a case of its own.
        default: return lhs != rhs;
    }
}

bool contains(const TimeInterval& interval, double t) {
    for (const TimeRange& range : interval.ranges) {
        // Both ends belong to the range. Strict comparisons are already expressed by ends moved
        // slightly away from the crossing.
        if (range.start <= t && t <= range.end) {
            return true;
        }
    }
    return false;
}

// A plain description of one constraint, kept beside the built expression so that the check can
// evaluate it without using the code under test. The same variable may occur twice, and a factor
// may be 0.
struct ConstraintShape {
    std::vector<std::pair<int, long>> terms;  // variable index, factor
    Op op;
    double constant;
};

TEST(ZarnLinearExpressionTest, HoldsWhileAgreesWithPointwiseEvaluation) {
    // The fixed seed repeats the same cases on every run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> valueDraw(-8, 8);
    std::uniform_int_distribution<int> rateDraw(-4, 4);
    std::uniform_int_distribution<int> factorDraw(-2, 2);
    std::uniform_int_distribution<int> opDraw(0, 5);
    std::uniform_int_distribution<int> countDraw(1, 2);
    std::uniform_int_distribution<int> variableDraw(0, 1);

    for (int round = 0; round < 400; ++round) {
        // Values lie between -4 and 4 and rates between -2 and 2, in steps of 0.5. Such numbers
        // and their small sums are exact in binary, so the equality tests on variables that stand
        // still are reliable.
        SlotVariable variables[2] = {{"x", valueDraw(random) * 0.5, rateDraw(random) * 0.5},
                                 {"y", valueDraw(random) * 0.5, rateDraw(random) * 0.5}};
        std::vector<std::vector<ConstraintShape>> clauseShapes(countDraw(random));
        for (auto& constraints : clauseShapes) {
            constraints.resize(countDraw(random));
            for (ConstraintShape& shape : constraints) {
                // The number of terms is drawn once, when the loop starts.
                for (int i = countDraw(random); i > 0; --i) {
                    shape.terms.emplace_back(variableDraw(random), factorDraw(random));
                }
                shape.op = static_cast<Op>(opDraw(random));
                shape.constant = valueDraw(random) * 0.5;
            }
        }

        std::vector<Clause*> clauses;
        std::vector<double> crossings;
        std::ostringstream description;
        for (const auto& constraints : clauseShapes) {
            // No condition is given, so the constraints alone decide when the clause holds.
            auto built = std::make_unique<Clause>(nullptr);
            for (const ConstraintShape& shape : constraints) {
                auto linear = std::make_unique<LinExp>(new TypedZarnValue<ZarnReal>(shape.constant), shape.op);
                double start = 0;
                double rate = 0;
                for (const auto& [index, factor] : shape.terms) {
                    const SlotVariable& v = variables[index];
                    addSlotTerm(*linear, v, factor);
                    start += factor * v.value;
                    rate += factor * v.rate;
                }
                // A left side that stands still has no crossing, and the test also avoids dividing
                // by zero. Otherwise the crossing follows from start + rate * t = constant; start
                // 2, rate 1 and constant 5 give 3. Negative crossings may be kept, since they do
                // not come near a grid moment at or after 0.
                if (rate != 0) {
                    crossings.push_back((shape.constant - start) / rate);
                }
                // Printed before ownership passes to the clause, because linear is null after the
                // release.
                linear->print(description);
                description << "; ";
                built->addExpr(linear.release());
            }
            description << "| ";
            clauses.push_back(built.release());
        }
        description << "x = " << variables[0].value << "+" << variables[0].rate << "t, y = "
                    << variables[1].value << "+" << variables[1].rate << "t";
        const ZarnLinearExpression expression(new TypedZarnValue<ZarnBool>(true), clauses);
        const TimeInterval answer = expression.holdsWhile();
        // The trace attaches the drawn constraints, the variables and the answer to a failure
        // within this round; the seed alone would not show which case failed.
        SCOPED_TRACE(description.str() + " gives " + printed(answer));

        // Covers t from 0 to 20. Each moment is computed from its step number, so rounding errors
        // do not add up along the grid.
        for (int step = 0; step <= 2000; ++step) {
            const double t = step * 0.01;
            bool nearCrossing = false;
            for (double crossing : crossings) {
                // Crossings of all constraints are considered together, so a moment is skipped
                // even if the crossing near it does not affect the final answer.
                nearCrossing = nearCrossing || std::fabs(t - crossing) < 2e-6;
            }
            if (nearCrossing) {
                continue;
            }
            // Repeats the logic of the expression at a single moment: some clause must have all of
            // its constraints true. Starting from false for the clauses and true for the
            // constraints gives the right result for each combination.
            bool holds = false;
            for (const auto& constraints : clauseShapes) {
                bool all = true;
                for (const ConstraintShape& shape : constraints) {
                    double lhs = 0;
                    double rate = 0;
                    for (const auto& [index, factor] : shape.terms) {
                        lhs += factor * variables[index].value;
                        rate += factor * variables[index].rate;
                    }
                    all = all && compare(shape.op, lhs + rate * t, shape.constant);
                }
                holds = holds || all;
            }
            // Both directions are checked: a moment missing from the answer fails just as one
            // wrongly included does. The assertion ends the test at the first mismatch, so one
            // wrong interval does not report hundreds of moments.
            ASSERT_EQ(contains(answer, t), holds) << "t = " << t;
        }
    }
}

}  // namespace
