/*
 * Checks which pairs of values the comparison nodes accept, for each kind of operand. Whether a
 * tolerance applies depends on both the operator and the operand types: strict orderings and
 * Interval operands compare exactly, while the other comparisons of doubles, or of an Int with a
 * double, allow a small distance. Every case goes through one helper that builds a node over two
 * constants and evaluates it; the last test uses journalling operands to observe the order of
 * evaluation.
 */
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"

#include "OperatorTestParts.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

using namespace torvel;
using testparts::constant;

namespace {

// Returns whether `l Op r` holds. The node must report the Bool tag whatever its operand types
// are.
template <class Op, class L, class R>
bool holds(typename L::AssociatedDataType l, typename R::AssociatedDataType r) {
    const auto tree =
        std::make_unique<BinaryOperatorNode<Op, L, R>>(constant<L>(l), constant<R>(r));
    EXPECT_EQ(tree->type(), ZarnBoolTag);
    return tree->evaluateDirect();
}

TEST(ComparisonEvaluationTest, RealsCompareWithinTheToleranceExceptStrictOrderings) {
    // A distance of 5e-7 counts as equal and one of 2e-6 does not; != gives the opposite answer
    // for both pairs.
    EXPECT_TRUE((holds<ZarnEq, ZarnReal, ZarnReal>(1.0, 1.0000005)));
    EXPECT_FALSE((holds<ZarnEq, ZarnReal, ZarnReal>(1.0, 1.000002)));
    EXPECT_FALSE((holds<ZarnNEq, ZarnReal, ZarnReal>(1.0, 1.0000005)));
    EXPECT_TRUE((holds<ZarnNEq, ZarnReal, ZarnReal>(1.0, 1.000002)));
    // The double nearest to 1.000001 lies less than 1e-6 above 1.0.
    EXPECT_TRUE((holds<ZarnEq, ZarnReal, ZarnReal>(1.0, 1.000001)));
    // 1.0000005 is above 1.0 by less than the tolerance, so <= accepts it while the strict < goes
    // by the exact values and rejects it.
    EXPECT_TRUE((holds<ZarnLEq, ZarnReal, ZarnReal>(1.0000005, 1.0)));
    EXPECT_FALSE((holds<ZarnLt, ZarnReal, ZarnReal>(1.0000005, 1.0)));
    EXPECT_TRUE((holds<ZarnGEq, ZarnReal, ZarnReal>(1.0, 1.0000005)));
    EXPECT_FALSE((holds<ZarnGt, ZarnReal, ZarnReal>(1.0, 1.0000005)));
    // Just above: >, <=, >= and = all hold; only < and != fail.
    EXPECT_TRUE((holds<ZarnGt, ZarnClock, ZarnContinuous>(1.0000005, 1.0)));
    EXPECT_TRUE((holds<ZarnGEq, ZarnClock, ZarnContinuous>(1.0000005, 1.0)));
    EXPECT_TRUE((holds<ZarnEq, ZarnClock, ZarnContinuous>(1.0000005, 1.0)));
    EXPECT_FALSE((holds<ZarnNEq, ZarnClock, ZarnContinuous>(1.0000005, 1.0)));
}

TEST(ComparisonEvaluationTest, IntUsesTheToleranceAgainstRealsButIntervalDoesNot) {
    // The distance is 1e-7 in both cases. Int accepts it as equal, Interval demands the exact
    // value, and the != pair below mirrors this.
    EXPECT_TRUE((holds<ZarnEq, ZarnInt, ZarnReal>(1, 1.0000001)));
    EXPECT_FALSE((holds<ZarnEq, ZarnInterval, ZarnReal>(1, 1.0000001)));
    EXPECT_FALSE((holds<ZarnNEq, ZarnInt, ZarnReal>(1, 1.0000001)));
    EXPECT_TRUE((holds<ZarnNEq, ZarnInterval, ZarnReal>(1, 1.0000001)));
    // 3 exceeds 2.9999995 by 5e-7, which only the Int comparison forgives. The >= cases repeat
    // this with the operands swapped, so the rule must not depend on which side the whole number
    // stands.
    EXPECT_TRUE((holds<ZarnLEq, ZarnInt, ZarnContinuous>(3, 2.9999995)));
    EXPECT_FALSE((holds<ZarnLEq, ZarnInterval, ZarnContinuous>(3, 2.9999995)));
    EXPECT_TRUE((holds<ZarnGEq, ZarnContinuous, ZarnInt>(2.9999995, 3)));
    EXPECT_FALSE((holds<ZarnGEq, ZarnContinuous, ZarnInterval>(2.9999995, 3)));
    // Next to zero the tolerance still covers 5e-7, so it cannot be purely relative to the size of
    // the operands.
    EXPECT_TRUE((holds<ZarnEq, ZarnClock, ZarnInt>(0.0000005, 0)));
    EXPECT_FALSE((holds<ZarnEq, ZarnClock, ZarnInterval>(0.0000005, 0)));
    // Strict orderings still convert the whole number to double: truncating 2.5 to 2 would make 2
    // < 2.5 fail.
    EXPECT_TRUE((holds<ZarnLt, ZarnInterval, ZarnReal>(2, 2.5)));
    EXPECT_FALSE((holds<ZarnGt, ZarnInt, ZarnClock>(2, 2.0000001)));
}

TEST(ComparisonEvaluationTest, WholeNumbersCompareExactly) {
    EXPECT_TRUE((holds<ZarnLt, ZarnInt, ZarnInterval>(2, 3)));
    EXPECT_TRUE((holds<ZarnEq, ZarnInterval, ZarnInt>(3, 3)));
    EXPECT_FALSE((holds<ZarnGEq, ZarnInt, ZarnInt>(2, 3)));
    EXPECT_TRUE((holds<ZarnLEq, ZarnInterval, ZarnInterval>(3, 3)));
    // With a 64-bit long, big and big + 1 are one double (2^63); with a
    // 32-bit long they are two.
    const long big = std::numeric_limits<long>::max() - 1;
    EXPECT_FALSE((holds<ZarnEq, ZarnInt, ZarnInt>(big, big + 1)));
    EXPECT_TRUE((holds<ZarnNEq, ZarnInterval, ZarnInt>(big + 1, big)));
}

TEST(ComparisonEvaluationTest, NotANumberFailsEveryComparisonButExactInequality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE((holds<ZarnLEq, ZarnReal, ZarnReal>(nan, 1.0)));
    EXPECT_FALSE((holds<ZarnGEq, ZarnInt, ZarnReal>(1, nan)));
    // NaN is not within the tolerance even of itself.
    EXPECT_FALSE((holds<ZarnEq, ZarnReal, ZarnReal>(nan, nan)));
    // The tolerant != is false for NaN just as = is, so it is not the plain negation of =. The
    // exact != used with Interval does hold, as the last two checks show.
    EXPECT_FALSE((holds<ZarnNEq, ZarnReal, ZarnInt>(nan, 1)));
    EXPECT_FALSE((holds<ZarnEq, ZarnInterval, ZarnReal>(1, nan)));
    EXPECT_TRUE((holds<ZarnNEq, ZarnInterval, ZarnReal>(1, nan)));
}

TEST(ComparisonEvaluationTest, NonNumericValuesCompareExactly) {
    EXPECT_TRUE((holds<ZarnNEq, ZarnBool, ZarnBool>(true, false)));
    EXPECT_TRUE((holds<ZarnEq, ZarnBool, ZarnBool>(false, false)));
    EXPECT_FALSE((holds<ZarnEq, ZarnBool, ZarnBool>(true, false)));
    EXPECT_TRUE((holds<ZarnEq, ZarnEnum, ZarnEnum>("red", "red")));
    // Enum values compare by their exact text, so a difference in case makes them different.
    EXPECT_FALSE((holds<ZarnEq, ZarnEnum, ZarnEnum>("Red", "red")));
    EXPECT_TRUE((holds<ZarnNEq, ZarnEnum, ZarnEnum>("Red", "red")));
    EXPECT_TRUE((holds<ZarnEq, ZarnEnum, ZarnEnum>("", "")));

    const RealisedMode on(1, "on", NORMAL);
    // Shares its name with the other mode but is a separate object with another id, so an equal
    // name alone must not make two modes equal.
    const RealisedMode alsoOn(2, "on", NORMAL);
    EXPECT_TRUE((holds<ZarnEq, ZarnModeVal, ZarnModeVal>(&on, &on)));
    EXPECT_FALSE((holds<ZarnEq, ZarnModeVal, ZarnModeVal>(&on, &alsoOn)));
    EXPECT_TRUE((holds<ZarnNEq, ZarnModeVal, ZarnModeVal>(&on, &alsoOn)));
    // Null is an allowed mode value: it equals itself and differs from an existing mode.
    EXPECT_TRUE((holds<ZarnEq, ZarnModeVal, ZarnModeVal>(nullptr, nullptr)));
    EXPECT_FALSE((holds<ZarnEq, ZarnModeVal, ZarnModeVal>(&on, nullptr)));
}

TEST(ComparisonEvaluationTest, BothOperandsAreEvaluatedLeftFirst) {
    testparts::Journal journal;
    const BinaryOperatorNode<ZarnLt, ZarnInt, ZarnClock> less(
        new testparts::Probe<ZarnInt>("a", 5, &journal),
        testparts::failing<ZarnClock>("b", &journal));
    // The left value 5 is recorded first, then the right operand records its own evaluation and
    // throws; the comparison lets the exception through.
    EXPECT_THROW(less.evaluateDirect(), std::runtime_error);
    EXPECT_EQ(journal, (testparts::Journal{"eval a", "eval b"}));
}

}  // namespace
