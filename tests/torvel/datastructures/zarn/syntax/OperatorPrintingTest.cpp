/*
 * Pins down the text of operator nodes: a binary node writes left child, token and right child
 * with single blanks between them, a unary node writes token, blank and operand. Small factories
 * build the trees, and text() prints each one by both printing methods, compares the results and
 * frees the tree. No parentheses are written, so different trees can share one text.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "OperatorTestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace torvel;
using testparts::constant;
using testparts::printed;

namespace {

template <class T>
TypedZarnVariable<T>* var(const char* name) {
    return new TypedZarnVariable<T>(name);
}

// Just the operator is named at the call; L and R are deduced from the children. Deduction accepts
// pointers to derived classes, so an inner operator node contributes its result type: a < b goes
// into an equality as a bool.
template <class Op, class L, class R>
BinaryOperatorNode<Op, L, R>* binary(TypedZarnExpressionTree<L>* l, TypedZarnExpressionTree<R>* r) {
    return new BinaryOperatorNode<Op, L, R>(l, r);
}

template <class Op, class A>
UnaryOperatorNode<Op, A>* unary(TypedZarnExpressionTree<A>* operand) {
    return new UnaryOperatorNode<Op, A>(operand);
}

// Printed text of a tree, which the test then deletes.
std::string text(ZarnExpressionTree* tree) {
    // Takes ownership at once, so the tree is freed on return, including whatever the factories
    // nested inside it.
    const std::unique_ptr<ZarnExpressionTree> owner(tree);
    std::ostringstream viaZarn;
    // printZarn has to return the stream it was given, so that output can be chained.
    EXPECT_EQ(&owner->printZarn(viaZarn), &viaZarn);
    EXPECT_EQ(viaZarn.str(), printed(*owner));
    return viaZarn.str();
}

TEST(OperatorPrintingTest, BinaryNodesWriteTheTokenBetweenSingleBlanks) {
    EXPECT_EQ(text(binary<ZarnMinus>(var<ZarnReal>("a"), var<ZarnInt>("b"))), "a - b");
    EXPECT_EQ(text(binary<ZarnMod>(var<ZarnInterval>("a"), var<ZarnInt>("sub.b"))), "a mod sub.b");
    EXPECT_EQ(text(binary<ZarnImp>(var<ZarnBool>("p"), var<ZarnBool>("q"))), "p imp q");
    EXPECT_EQ(text(binary<ZarnNEq>(var<ZarnEnum>("e"), var<ZarnEnum>("f"))), "e != f");
    // Bool constants appear as 1 and 0, the default stream format for bool.
    EXPECT_EQ(text(binary<ZarnEq>(constant<ZarnBool>(true), constant<ZarnBool>(false))), "1 = 0");
    EXPECT_EQ(text(binary<ZarnGEq>(constant<ZarnClock>(0.5), constant<ZarnInterval>(-2))),
              "0.5 >= -2");
}

// a + (b * c) and (a + b) * c give the same text, so printed text cannot be used to tell two trees
// apart or to recover their structure.
TEST(OperatorPrintingTest, GroupingIsNotShown) {
    const char* expected = "a + b * c";
    EXPECT_EQ(text(binary<ZarnPlus>(var<ZarnInt>("a"),
                                    binary<ZarnMultiply>(var<ZarnInt>("b"), var<ZarnInt>("c")))),
              expected);
    EXPECT_EQ(text(binary<ZarnMultiply>(binary<ZarnPlus>(var<ZarnInt>("a"), var<ZarnInt>("b")),
                                        var<ZarnInt>("c"))),
              expected);

    // -(a - b) and (-a) - b: a leading minus does not show how far it reaches.
    EXPECT_EQ(text(unary<ZarnInvert>(binary<ZarnMinus>(var<ZarnReal>("a"), var<ZarnReal>("b")))),
              "- a - b");
    EXPECT_EQ(text(binary<ZarnMinus>(unary<ZarnInvert>(var<ZarnReal>("a")), var<ZarnReal>("b"))),
              "- a - b");
    EXPECT_EQ(text(unary<ZarnNot>(binary<ZarnAnd>(var<ZarnBool>("p"), var<ZarnBool>("q")))),
              "not p and q");
    EXPECT_EQ(text(binary<ZarnAnd>(unary<ZarnNot>(var<ZarnBool>("p")), var<ZarnBool>("q"))),
              "not p and q");
    // An equality of two comparisons, (a < b) = (c < d), which cannot be read off the text either.
    EXPECT_EQ(text(binary<ZarnEq>(binary<ZarnLt>(var<ZarnInt>("a"), var<ZarnInt>("b")),
                                  binary<ZarnLt>(var<ZarnReal>("c"), var<ZarnClock>("d")))),
              "a < b = c < d");
}

TEST(OperatorPrintingTest, UnaryNodesWriteTheTokenAndOneBlank) {
    EXPECT_EQ(text(unary<ZarnInvert>(unary<ZarnInvert>(var<ZarnInt>("x")))), "- - x");
    EXPECT_EQ(text(unary<ZarnNot>(unary<ZarnNot>(var<ZarnBool>("p")))), "not not p");
    // The first minus is the operator token, the second the sign of the constant; the blank keeps
    // them apart.
    EXPECT_EQ(text(unary<ZarnInvert>(constant<ZarnInt>(-3))), "- -3");
}

}  // namespace
