/*
 * Checks the results of the logical operator nodes and, just as important, which operands they
 * evaluate. Truth tables run over operands that log each evaluation in a journal, so a needless or
 * missing evaluation fails even when the result is right. A second test makes the right operand
 * throw, showing that skipping it is visible to callers.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"

#include "OperatorTestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace torvel;
using testparts::Journal;
using testparts::Probe;

namespace {

using Bool = TypedZarnExpressionTree<ZarnBool>;

// Logs "eval " and its name in the journal when evaluated. The journal must outlive the operand.
Bool* operand(const std::string& name, bool value, Journal& journal) {
    return new Probe<ZarnBool>(name, value, &journal);
}

struct Row {
    bool left;
    bool right;
    bool result;
    // There is no such field for the left operand because it is evaluated in every row.
    bool rightEvaluated;
};

// Evaluates `left Op right` for each row and checks the result and which
// operands were evaluated.
template <class Op>
void checkTable(const Row (&rows)[4]) {
    for (const Row& row : rows) {
        // A fresh journal for each row, so that entries of earlier rows cannot hide a missing
        // evaluation.
        Journal journal;
        const BinaryOperatorNode<Op, ZarnBool, ZarnBool> node(operand("l", row.left, journal),
                                                              operand("r", row.right, journal));
        EXPECT_EQ(node.evaluateDirect(), row.result)
            << Op::token << ' ' << row.left << ' ' << row.right;
        const Journal expected =
            row.rightEvaluated ? Journal{"eval l", "eval r"} : Journal{"eval l"};
        EXPECT_EQ(journal, expected) << Op::token << ' ' << row.left << ' ' << row.right;
    }
}

TEST(LogicalEvaluationTest, ConjunctionDisjunctionAndImplicationSkipTheRightOperandWhenDecided) {
    // A false left operand decides a conjunction, so the right one is evaluated only in the two
    // rows with a true left.
    checkTable<ZarnAnd>({{false, false, false, false},
                         {false, true, false, false},
                         {true, false, false, true},
                         {true, true, true, true}});
    checkTable<ZarnOr>({{false, false, false, true},
                        {false, true, true, true},
                        {true, false, true, false},
                        {true, true, true, false}});
    // A false left operand makes the implication true by itself; otherwise the result is that of
    // the right operand.
    checkTable<ZarnImp>({{false, false, true, false},
                         {false, true, true, false},
                         {true, false, false, true},
                         {true, true, true, true}});
    // Equivalence needs both values, so no row skips the right operand.
    checkTable<ZarnIff>({{false, false, true, true},
                         {false, true, false, true},
                         {true, false, false, true},
                         {true, true, true, true}});
}

TEST(LogicalEvaluationTest, ASkippedOperandCannotThrowAnEvaluatedOneDoes) {
    // The second argument is passed only for its type, which selects the operator of the node; its
    // value is not used.
    const auto withThrowingRight = [](bool left, auto op) {
        using Op = decltype(op);
        return std::make_unique<BinaryOperatorNode<Op, ZarnBool, ZarnBool>>(
            new Probe<ZarnBool>("l", left), testparts::failing<ZarnBool>("r"));
    };
    EXPECT_FALSE(withThrowingRight(false, ZarnAnd{})->evaluateDirect());
    EXPECT_TRUE(withThrowingRight(true, ZarnOr{})->evaluateDirect());
    EXPECT_TRUE(withThrowingRight(false, ZarnImp{})->evaluateDirect());
    // Here the left value leaves the result open, so the right operand must run and its exception
    // must come through. Equivalence does so for either left value.
    EXPECT_THROW(withThrowingRight(true, ZarnAnd{})->evaluateDirect(), std::runtime_error);
    EXPECT_THROW(withThrowingRight(false, ZarnOr{})->evaluateDirect(), std::runtime_error);
    EXPECT_THROW(withThrowingRight(true, ZarnIff{})->evaluateDirect(), std::runtime_error);
    EXPECT_THROW(withThrowingRight(false, ZarnIff{})->evaluateDirect(), std::runtime_error);
}

TEST(LogicalEvaluationTest, NegationInvertsItsOperand) {
    using Not = UnaryOperatorNode<ZarnNot, ZarnBool>;
    EXPECT_FALSE(Not(testparts::constant<ZarnBool>(true)).evaluateDirect());
    // The inner negation turns false into true and the outer one turns it back, so a negation node
    // also works as an operand.
    EXPECT_FALSE(Not(new Not(testparts::constant<ZarnBool>(false))).evaluateDirect());
    EXPECT_THROW(Not(testparts::failing<ZarnBool>("x")).evaluateDirect(), std::runtime_error);
}

}  // namespace
