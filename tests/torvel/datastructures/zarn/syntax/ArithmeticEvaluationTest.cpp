/*
 * Checks what arithmetic operator nodes and the negation node compute, which value type they
 * report and when they throw. The helpers build a small tree from constants, compare its runtime
 * tag with the expected type and hand back the directly evaluated result. Results depend on the
 * operand types: whole-number pairs are computed as long, with wraparound and exceptions on bad
 * divisions, while one double operand moves the operation to floating point. The last test swaps
 * the constants for journalling operands to pin the evaluation order.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"

#include "OperatorTestParts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>

using namespace torvel;
using testparts::constant;

namespace {

template <class Op, class L, class R>
std::unique_ptr<BinaryOperatorNode<Op, L, R>> node(typename L::AssociatedDataType l,
                                                   typename R::AssociatedDataType r) {
    return std::make_unique<BinaryOperatorNode<Op, L, R>>(constant<L>(l), constant<R>(r));
}

// The value of `l Op r`, after checking that the node reports `Expected`.
template <class Op, class L, class R, class Expected>
auto compute(typename L::AssociatedDataType l, typename R::AssociatedDataType r) {
    // The result type is checked twice: here at compile time through the type mapping, and below
    // through the tag of the built node, so the two cannot drift apart unnoticed.
    static_assert(std::is_same_v<typename BinaryResultType<Op, L, R>::type, Expected>);
    const auto tree = node<Op, L, R>(l, r);
    EXPECT_EQ(tree->type(), Expected::tag);
    return tree->evaluateDirect();
}

// Negation must keep its operand's type, so the tag is compared with that of T itself and no
// expected type is passed in.
template <class T>
auto negated(typename T::AssociatedDataType v) {
    const UnaryOperatorNode<ZarnInvert, T> tree(constant<T>(v));
    EXPECT_EQ(tree.type(), T::tag);
    return tree.evaluateDirect();
}

TEST(ArithmeticEvaluationTest, WholeNumbersTruncateTowardZeroAndRemaindersFollowTheLeftSign) {
    // 7 / 2 is 3.5 and becomes 3, while -7 / 2 is -3.5 and becomes -3; rounding down would give
    // -4.
    EXPECT_EQ((compute<ZarnDivide, ZarnInt, ZarnInt, ZarnInt>(7, 2)), 3);
    EXPECT_EQ((compute<ZarnDivide, ZarnInt, ZarnInt, ZarnInt>(-7, 2)), -3);
    EXPECT_EQ((compute<ZarnDivide, ZarnInt, ZarnInt, ZarnInt>(7, -2)), -3);
    EXPECT_EQ((compute<ZarnDivide, ZarnInterval, ZarnInterval, ZarnInterval>(7, 2)), 3);
    // The remainder fits the truncated quotient: -7 = -3 * 2 - 1 gives -1, and 7 = -3 * -2 + 1
    // gives 1.
    EXPECT_EQ((compute<ZarnMod, ZarnInt, ZarnInt, ZarnInt>(-7, 2)), -1);
    EXPECT_EQ((compute<ZarnMod, ZarnInt, ZarnInt, ZarnInt>(7, -2)), 1);
    // An Interval mixed with an Int yields an Int, in either operand order; only two Intervals
    // stay an Interval.
    EXPECT_EQ((compute<ZarnMod, ZarnInterval, ZarnInt, ZarnInt>(7, 3)), 1);
    EXPECT_EQ((compute<ZarnMod, ZarnInterval, ZarnInterval, ZarnInterval>(-9, 4)), -1);
    EXPECT_EQ((compute<ZarnMinus, ZarnInt, ZarnInterval, ZarnInt>(2, 5)), -3);
    EXPECT_EQ((compute<ZarnMultiply, ZarnInterval, ZarnInt, ZarnInt>(-4, 6)), -24);
}

TEST(ArithmeticEvaluationTest, WholeNumbersStayExactUpToTheLargestLong) {
    // Beyond double precision with a 64-bit long (the nearest double is
    // 2^63); every 32-bit long is exact as a double.
    const long big = std::numeric_limits<long>::max() - 1;
    // Adding 0 and multiplying by 1 leave the mathematical value alone, so a difference could only
    // come from a detour through double.
    EXPECT_EQ((compute<ZarnPlus, ZarnInt, ZarnInterval, ZarnInt>(big, 0)), big);
    EXPECT_EQ((compute<ZarnMultiply, ZarnInterval, ZarnInterval, ZarnInterval>(big, 1)), big);
}

TEST(ArithmeticEvaluationTest, WholeNumberOverflowWrapsAround) {
    EXPECT_EQ((compute<ZarnPlus, ZarnInt, ZarnInt, ZarnInt>(LONG_MAX, 1)), LONG_MIN);
    EXPECT_EQ((compute<ZarnMinus, ZarnInt, ZarnInt, ZarnInt>(LONG_MIN, 1)), LONG_MAX);
    // Doubling LONG_MAX gives two less than a full turn of the unsigned range, which reads as -2
    // when taken as signed.
    EXPECT_EQ((compute<ZarnMultiply, ZarnInterval, ZarnInterval, ZarnInterval>(LONG_MAX, 2)), -2);
    // The positive counterpart of LONG_MIN is one above LONG_MAX, so negation wraps back to
    // LONG_MIN.
    EXPECT_EQ(negated<ZarnInt>(LONG_MIN), LONG_MIN);
    EXPECT_EQ(negated<ZarnInterval>(5), -5);
}

TEST(ArithmeticEvaluationTest, DivisionByZeroThrowsInsteadOfKillingTheProcess) {
    // Building the node with a zero divisor must succeed; the error appears on evaluation. The
    // same node is used again at the end of the test.
    const auto quotient = node<ZarnDivide, ZarnInt, ZarnInt>(1, 0);
    EXPECT_THROW(
        {
            try {
                quotient->evaluateDirect();
            } catch (const std::domain_error& error) {
                EXPECT_STREQ(error.what(), "Division by zero");
                // EXPECT_THROW only looks at the type, so the text is checked in the handler and
                // the exception is then thrown on for the outer check.
                throw;
            }
        },
        std::domain_error);
    EXPECT_THROW((node<ZarnMod, ZarnInterval, ZarnInt>(1, 0)->evaluateDirect()), std::domain_error);
    // This quotient would be LONG_MAX + 1. Unlike sums and products it does not wrap but throws,
    // and with a different exception type than a zero divisor.
    EXPECT_THROW((node<ZarnDivide, ZarnInt, ZarnInterval>(LONG_MIN, -1)->evaluateDirect()),
                 std::overflow_error);
    // The remainder of that quotient is representable.
    EXPECT_EQ((compute<ZarnMod, ZarnInt, ZarnInt, ZarnInt>(LONG_MIN, -1)), 0);
    // evaluationResult allocates only after a successful evaluation.
    EXPECT_THROW(std::unique_ptr<ZarnValue>(quotient->evaluationResult()), std::domain_error);
}

TEST(ArithmeticEvaluationTest, MixedOperandsComputeInDoubleAndKeepThePromotedType) {
    // A single double operand is enough to avoid truncation: 7 / 2.0 is 3.5, not 3. The operands
    // and results here are exact in binary, so plain equality is sufficient.
    EXPECT_EQ((compute<ZarnDivide, ZarnInt, ZarnReal, ZarnReal>(7, 2.0)), 3.5);
    EXPECT_EQ((compute<ZarnDivide, ZarnReal, ZarnInterval, ZarnReal>(7.0, 2)), 3.5);
    EXPECT_EQ((compute<ZarnPlus, ZarnInt, ZarnClock, ZarnClock>(1, 0.5)), 1.5);
    EXPECT_EQ((compute<ZarnMinus, ZarnReal, ZarnContinuous, ZarnContinuous>(1.0, 0.25)), 0.75);
    EXPECT_EQ((compute<ZarnMinus, ZarnClock, ZarnReal, ZarnClock>(2.0, 0.5)), 1.5);
    EXPECT_EQ((compute<ZarnMultiply, ZarnContinuous, ZarnInt, ZarnContinuous>(0.5, 3)), 1.5);
    EXPECT_EQ((compute<ZarnPlus, ZarnInterval, ZarnReal, ZarnReal>(1, 0.25)), 1.25);
}

TEST(ArithmeticEvaluationTest, DoubleDivisionFollowsIeee) {
    EXPECT_EQ((compute<ZarnDivide, ZarnReal, ZarnReal, ZarnReal>(1.0, 0.0)),
              std::numeric_limits<double>::infinity());
    // The whole-number zero is converted to double before dividing, so the result is an infinity
    // and not the domain_error of two whole numbers.
    EXPECT_EQ((compute<ZarnDivide, ZarnClock, ZarnInt, ZarnClock>(-1.0, 0)),
              -std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(compute<ZarnDivide, ZarnReal, ZarnInt, ZarnReal>(0.0, 0)));
}

TEST(ArithmeticEvaluationTest, NegationFlipsTheSign) {
    const double zero = negated<ZarnReal>(0.0);
    EXPECT_EQ(zero, 0.0);
    // Since -0.0 == 0.0, only the sign bit shows that zero was negated. Computing 0.0 - v would
    // return +0.0 and fail here.
    EXPECT_TRUE(std::signbit(zero));
    EXPECT_EQ(negated<ZarnInt>(5), -5);
    EXPECT_EQ(negated<ZarnClock>(std::numeric_limits<double>::infinity()),
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(negated<ZarnContinuous>(-2.5), 2.5);
}

TEST(ArithmeticEvaluationTest, BothOperandsAreEvaluatedLeftFirst) {
    // Declared before the node so that it outlives the operands that were given its address.
    testparts::Journal journal;
    const BinaryOperatorNode<ZarnMultiply, ZarnInt, ZarnReal> product(
        new testparts::Probe<ZarnInt>("a", 0, &journal),
        testparts::failing<ZarnReal>("b", &journal));
    // The left operand is 0, yet the product must not be short-circuited: the right operand still
    // runs, and its exception reaches the caller.
    EXPECT_THROW(product.evaluateDirect(), std::runtime_error);
    EXPECT_EQ(journal, (testparts::Journal{"eval a", "eval b"}));
}

}  // namespace
