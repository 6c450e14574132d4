/*
 * Checks typed variables of the expression tree: evaluating one throws, cloning gives a separate
 * leaf, and printing returns the text it was made from. The first two tests run once for each type
 * in testparts::AllValueTypes, the printing test for ZarnReal alone. Outcomes are compared as
 * text, either a thrown message or a printed tree, through the two helpers at the top.
 */
#include "torvel/datastructures/zarn/syntax/expressions/IdentifierEvaluation.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "PrintedText.h"
#include "ValueTypeList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <memory>
#include <sstream>
#include <string>

using namespace torvel;

namespace {

std::string printed(const ZarnExpressionTree& tree) {
    std::ostringstream text;
    tree.printExpression(text);
    return text.str();
}

template <class T>
class SyntaxVariableTest : public ::testing::Test {};

TYPED_TEST_SUITE(SyntaxVariableTest, testparts::AllValueTypes);

template <class Call>
std::string thrownText(const Call& call) {
    return testsupport::thrownMessage<IdentifierEvaluation>(call);
}

TYPED_TEST(SyntaxVariableTest, CannotBeEvaluatedInAnyForm) {
    const TypedZarnVariable<TypeParam> variable("sub.x");
    const ZarnExpressionTree& tree = variable;
    const char* const expected = "Identifiers cannot be evaluated";
    EXPECT_EQ(thrownText([&] { variable.evaluateDirect(); }), expected);
    // The unique_ptr takes a result that comes back instead of an exception, so a failing
    // expectation leaks nothing.
    EXPECT_EQ(thrownText([&] { std::unique_ptr<ZarnValue>(tree.evaluationResult()); }), expected);
    EXPECT_EQ(thrownText([&] {
                  std::unique_ptr<TypedZarnValue<TypeParam>>(variable.evaluationResultTyped());
              }),
              expected);
}

TYPED_TEST(SyntaxVariableTest, ClonesAreLeavesOfTheSameTypeAndName) {
    const TypedZarnVariable<TypeParam> variable("a.b.c");
    auto child = std::make_unique<TypedZarnValue<ZarnInt>>(3);
    const std::list<ZarnExpressionTree*> children{child.get()};

    const std::unique_ptr<ZarnExpressionTree> plain(static_cast<const ZarnExpressionTree&>(variable).clone());
    // The list must have no influence on a leaf: copies made over one child, over none and without
    // a list all have to print a.b.c.
    const std::unique_ptr<TypedZarnVariable<TypeParam>> overChildren(variable.clone(children));
    const std::unique_ptr<TypedZarnVariable<TypeParam>> overNothing(variable.clone({}));
    for (const ZarnExpressionTree* copy : std::initializer_list<const ZarnExpressionTree*>{
             plain.get(), overChildren.get(), overNothing.get()}) {
        EXPECT_NE(copy, static_cast<const ZarnExpressionTree*>(&variable));
        EXPECT_EQ(copy->type(), TypeParam::tag);
        EXPECT_NE(dynamic_cast<const TypedZarnVariable<TypeParam>*>(copy), nullptr);
        EXPECT_EQ(printed(*copy), "a.b.c");
    }
    // The name splits at the first dot only, so the second dot stays inside rest.
    EXPECT_EQ(overChildren->head, "a");
    EXPECT_EQ(overChildren->rest, "b.c");
    EXPECT_TRUE(overChildren->dotted);
    EXPECT_EQ(printed(*child), "3");  // the list's tree stays ours
}

// The last two texts are the edge cases: nothing before the dot, and no text at all.
TEST(SyntaxVariableTest, PrintsTheReferenceAsWritten) {
    for (const char* text : {"sub.x", "x", "a.b.c", ".x", ""}) {
        EXPECT_EQ(printed(TypedZarnVariable<ZarnReal>(text)), text);
    }
}

}  // namespace
