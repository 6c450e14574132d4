/*
 * Builds nested expressions through ZarnExpressionConstructor and checks how they print, which
 * type each node gets and what they evaluate to. Leaves come from two small helpers, operators are
 * stacked on them as bare pointers, and only the root is put in a TreePtr. Evaluation goes through
 * a cast to the typed tree, so a node of the wrong type fails there.
 */
#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnValue.h"

#include "ConstructorTestParts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace torvel;
using boost::spirit::hold_any;
using testparts::printed;
using testparts::TreePtr;
using C = ZarnExpressionConstructor;

template <class Raw>
ZarnExpressionTree* constant(ZarnDataTypeTag tag, Raw value) {
    // hold_any keeps the type of the argument as it is. Callers therefore pass 3L and not 3, and
    // wrap enum names in std::string, so that the held type suits the tag.
    return C::expressionTree(tag, hold_any(value));
}

ZarnExpressionTree* variable(ZarnDataTypeTag tag, const std::string& name) {
    return C::expressionVariable(tag, name);
}

// not (a < 3) imp (e != f), over the given leaves.
TreePtr implication(ZarnExpressionTree* a, ZarnExpressionTree* e, ZarnExpressionTree* f) {
    ZarnExpressionTree* less = C::expressionTree<ZarnLt>(a, constant(ZarnIntTag, 3L));
    return TreePtr(C::expressionTree<ZarnImp>(C::expressionTree<ZarnNot>(less),
                                              C::expressionTree<ZarnNEq>(e, f)));
}

bool truthOf(const ZarnExpressionTree& tree) {
    // The cast is to a reference, so a tree that is not of type bool throws std::bad_cast instead
    // of giving a wrong value.
    return dynamic_cast<const TypedZarnExpressionTree<ZarnBool>&>(tree).evaluateDirect();
}

TEST(ComposedExpressionTest, PrintsWithOperandsInArgumentOrder) {
    TreePtr tree = implication(variable(ZarnIntTag, "a"), variable(ZarnEnumTag, "e"),
                               variable(ZarnEnumTag, "f"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type(), ZarnBoolTag);
    EXPECT_EQ(printed(*tree), "not a < 3 imp e != f");
}

TEST(ComposedExpressionTest, EvaluatesImplicationOverComparisons) {
    struct Case {
        long a;
        const char* e;
        const char* f;
        bool expected;
    };
    // With a = 2 the comparison 2 < 3 holds, its negation is false and the implication is true
    // whatever e and f are. The last case sits on the boundary: 3 < 3 is false, so the premise is
    // true and the equal names make the result false.
    const Case cases[] = {
        {2, "red", "red", true},   // premise false
        {5, "red", "blue", true},  // premise and conclusion true
        {5, "red", "red", false},  // premise true, conclusion false
        {3, "green", "green", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + c.e + " " + c.f);
        TreePtr tree =
            implication(constant(ZarnIntTag, c.a), constant(ZarnEnumTag, std::string(c.e)),
                        constant(ZarnEnumTag, std::string(c.f)));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(truthOf(*tree), c.expected);
    }
}

TEST(ComposedExpressionTest, EvaluatesMixedArithmeticUnderAComparison) {
    // 7 mod 3 * - 2.5 >= x - 1, an int times a real compared with a clock.
    for (double x : {-1.5, 0.0}) {
        SCOPED_TRACE(x);
        ZarnExpressionTree* product = C::expressionTree<ZarnMultiply>(
            C::expressionTree<ZarnMod>(constant(ZarnIntTag, 7L), constant(ZarnIntTag, 3L)),
            C::expressionTree<ZarnInvert>(constant(ZarnRealTag, 2.5)));
        ZarnExpressionTree* difference =
            C::expressionTree<ZarnMinus>(constant(ZarnClockTag, x), constant(ZarnIntTag, 1L));
        ASSERT_EQ(product->type(), ZarnRealTag);
        ASSERT_EQ(difference->type(), ZarnClockTag);
        TreePtr tree(C::expressionTree<ZarnGEq>(product, difference));
        ASSERT_NE(tree, nullptr);
        // The left side is 1 * -2.5 = -2.5. For x = -1.5 the right side is also -2.5, so >= holds
        // by equality; for x = 0 it is -1 and the comparison fails.
        EXPECT_EQ(truthOf(*tree), x < 0);
        EXPECT_EQ(dynamic_cast<const TypedZarnExpressionTree<ZarnReal>&>(*product).evaluateDirect(),
                  -2.5);
    }
    TreePtr shown(C::expressionTree<ZarnInvert>(
        C::expressionTree<ZarnPlus>(variable(ZarnIntervalTag, "n"), constant(ZarnIntTag, 2L))));
    // The minus applies to the whole sum, but the text shows no brackets.
    EXPECT_EQ(printed(*shown), "- n + 2");
    EXPECT_EQ(shown->type(), ZarnIntTag);
}

}  // namespace
