/*
 * Checks that the flat form of a Boolean expression behaves exactly like the expression tree it
 * was compiled from. The fixture owns one value store and draws random trees from two generators,
 * condition for Boolean nodes and whole for the numbers below them. The main test fills the store
 * with random values, evaluates both forms and compares the results as text, so failures have to
 * agree as well as values. Two smaller tests fix a typical sum and an expression that has no flat
 * form.
 */
#include "torvel/datastructures/zarn/realisation/FlatCondition.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnOperators.h"

#include "RealisationTestParts.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using namespace torvel;
using testparts::TestPart;

// Random expressions over three whole-number slots, two Boolean slots and a
// mode slot of one store, evaluated through their trees and flat.
class FlatConditionTest : public ::testing::Test {
protected:
    FlatConditionTest() {
        // Slots are numbered from 1 separately for each type, in the order of these calls: a, b
        // and c are whole-number slots 1 to 3, p and q Boolean slots 1 and 2, and m is mode slot
        // 1. The generators and randomValues rely on these numbers.
        for (const TestPart* part : {&a, &b, &c}) {
            store->addValue<ZarnInt>(part, 0L);
        }
        store->addValue<ZarnBool>(&p, false);
        store->addValue<ZarnBool>(&q, false);
        store->addValue<ZarnModeVal>(&m);
    }

    // Half of the draws lie between -3 and 3. The other half lie within 2 of the largest or the
    // smallest long, so that sums, products and negations often reach the ends of the range.
    long number() {
        switch (random() % 4) {
            case 0: return LONG_MAX - static_cast<long>(random() % 3);
            case 1: return LONG_MIN + static_cast<long>(random() % 3);
            default: return static_cast<long>(random() % 7) - 3;
        }
    }

    TypedZarnExpressionTree<ZarnInt>* whole(int depth) {
        // At depth 0 only the first two choices remain, a constant or a slot, which ends the
        // recursion. The caller owns the returned node, and an operator node is handed its
        // operands.
        const unsigned int choice = random() % (depth > 0 ? 9 : 2);
        switch (choice) {
            case 0: return new TypedZarnValue<ZarnInt>(number());
            case 1: {
                const ValueRef slot = 1 + random() % 3;
                // All three slots are given the part a; the slot number alone decides which value
                // is read.
                return new TypedRealisedVariable<ZarnInt>(store, slot, &a);
            }
            case 2: return new BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 3: return new BinaryOperatorNode<ZarnMinus, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 4:
                return new BinaryOperatorNode<ZarnMultiply, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 5: return new UnaryOperatorNode<ZarnInvert, ZarnInt>(whole(depth - 1));
            // Read through the tree, and may fail: a zero divisor.
            case 6: return new BinaryOperatorNode<ZarnDivide, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            // A missing operand fails too.
            case 7: return new BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>(whole(depth - 1), nullptr);
            default: {
                // A slot that the store does not have.
                return new TypedRealisedVariable<ZarnInt>(store, 9, &a);
            }
        }
    }

    TypedZarnExpressionTree<ZarnBool>* condition(int depth) {
        // At depth 0 the choice is among the three leaf forms. Above that there are 16, with 15
        // falling to the default.
        const unsigned int choice = random() % (depth > 0 ? 16 : 3);
        switch (choice) {
            case 0: return new TypedZarnValue<ZarnBool>(random() % 2 == 0);
            case 1: return new TypedRealisedVariable<ZarnBool>(store, 1 + random() % 2, &p);
            case 2: {
                const RealisedMode* mode = random() % 2 == 0 ? &up : &down;
                auto* slot = new TypedRealisedVariable<ZarnModeVal>(store, 1, &m);
                // The modes up and down are members of the fixture, so the tree must not delete
                // them.
                auto* literal = new TypedZarnValue<ZarnModeVal>(mode, modeNotOwned);
                // Equality has the slot on the left and inequality has it on the right, so both
                // operand orders occur.
                if (random() % 2 == 0) {
                    return new BinaryOperatorNode<ZarnEq, ZarnModeVal, ZarnModeVal>(slot, literal);
                }
                return new BinaryOperatorNode<ZarnNEq, ZarnModeVal, ZarnModeVal>(literal, slot);
            }
            case 3: return new BinaryOperatorNode<ZarnLt, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 4: return new BinaryOperatorNode<ZarnLEq, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 5: return new BinaryOperatorNode<ZarnGt, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 6: return new BinaryOperatorNode<ZarnGEq, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 7: return new BinaryOperatorNode<ZarnEq, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 8: return new BinaryOperatorNode<ZarnNEq, ZarnInt, ZarnInt>(whole(depth - 1), whole(depth - 1));
            case 9:
                return new BinaryOperatorNode<ZarnAnd, ZarnBool, ZarnBool>(condition(depth - 1), condition(depth - 1));
            case 10:
                return new BinaryOperatorNode<ZarnOr, ZarnBool, ZarnBool>(condition(depth - 1), condition(depth - 1));
            case 11:
                return new BinaryOperatorNode<ZarnImp, ZarnBool, ZarnBool>(condition(depth - 1), condition(depth - 1));
            case 12:
                return new BinaryOperatorNode<ZarnIff, ZarnBool, ZarnBool>(condition(depth - 1), condition(depth - 1));
            case 13: return new UnaryOperatorNode<ZarnNot, ZarnBool>(condition(depth - 1));
            // Through the tree: Boolean equality, and reals against whole
            // numbers.
            case 14:
                return new BinaryOperatorNode<ZarnEq, ZarnBool, ZarnBool>(condition(depth - 1), condition(depth - 1));
            default:
                // Compares 0.5 with a whole number, which is true for 0 and below and false from 1
                // on.
                return new BinaryOperatorNode<ZarnGEq, ZarnReal, ZarnInt>(new TypedZarnValue<ZarnReal>(0.5),
                                                                          whole(depth - 1));
        }
    }

    // Overwrites all six slots, so nothing is left from the round before.
    void randomValues() {
        for (ValueRef slot = 1; slot <= 3; ++slot) {
            store->setValue<ZarnInt>(slot, number());
        }
        for (ValueRef slot = 1; slot <= 2; ++slot) {
            store->setValue<ZarnBool>(slot, random() % 2 == 0);
        }
        store->setValue<ZarnModeVal>(1, random() % 2 == 0 ? &up : &down);
    }

    // The value, or the failure's type and text.
    template <class Evaluate>
    static std::string outcome(const Evaluate& evaluate) {
        // An out_of_range is also a std::exception, so its handler has to come first, or the two
        // kinds of failure would look alike. The text is kept too, which makes the flat form fail
        // with the same message as the tree.
        try {
            return evaluate() ? "true" : "false";
        } catch (const std::out_of_range& e) {
            return std::string("out of range: ") + e.what();
        } catch (const std::exception& e) {
            return std::string("failed: ") + e.what();
        }
    }

    // A fixed seed, so that a failing tree number can be found again by running the test once
    // more.
    std::mt19937 random{2024};
    const TestPart a{"a", ZarnIntTag};
    const TestPart p{"p", ZarnBoolTag};
    const TestPart m{"m", ZarnModeValTag};
    const TestPart b{"b", ZarnIntTag};
    const TestPart c{"c", ZarnIntTag};
    const TestPart q{"q", ZarnBoolTag};
    const RealisedMode up{1, "up", INITIAL};
    const RealisedMode down{2, "down", NORMAL};
    // Declared after the parts whose addresses it receives, so it is destroyed before them.
    ValuationPtr store = std::make_shared<GlobalValuation>();
};

TEST_F(FlatConditionTest, GivesWhatTheTreeGivesAndFailsAsItFails) {
    int flattened = 0;
    for (int tree = 0; tree < 3000; ++tree) {
        const std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> expression(condition(4));
        const std::unique_ptr<FlatCondition> flat = FlatCondition::compile(*expression);
        // Not every expression has a flat form, and null says so. Those trees are passed over and
        // not counted.
        if (flat == nullptr) {
            continue;
        }
        ++flattened;
        for (int values = 0; values < 8; ++values) {
            randomValues();
            // The flat form is compiled once and then evaluated on eight sets of values, so it has
            // to read the store afresh each time.
            const std::string expected = outcome([&] { return expression->evaluateDirect(); });
            ASSERT_EQ(outcome([&] { return flat->evaluate(); }), expected) << "tree " << tree;
            // Through a temporary layer as well.
            store->pushTemporaryValuation();
            // One slot gets a new value on top of the layer, while the others were last written
            // below it.
            store->setValue<ZarnInt>(1 + random() % 3, number());
            const std::string layered = outcome([&] { return expression->evaluateDirect(); });
            const std::string flatLayered = outcome([&] { return flat->evaluate(); });
            // Both outcomes are taken before the pop and compared after it, because ASSERT_EQ
            // leaves the test on a failure and would skip a later pop.
            store->popTemporaryValuation();
            ASSERT_EQ(flatLayered, layered) << "tree " << tree;
        }
    }
    // Without this bound the test would also pass if compile turned every tree down.
    EXPECT_GT(flattened, 1000);
}

// A sum of many slots compared with a constant, the form of "at least three
// components down".
TEST_F(FlatConditionTest, ASumOfSlotsAgainstAConstant) {
    auto* sum = new BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>(
        new BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>(new TypedRealisedVariable<ZarnInt>(store, 1, &a),
                                                           new TypedRealisedVariable<ZarnInt>(store, 2, &b)),
        new TypedRealisedVariable<ZarnInt>(store, 3, &c));
    // The comparison takes over sum, so this one pointer frees the whole tree.
    const std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> atLeastTwo(
        new BinaryOperatorNode<ZarnGEq, ZarnInt, ZarnInt>(sum, new TypedZarnValue<ZarnInt>(2)));
    const std::unique_ptr<FlatCondition> flat = FlatCondition::compile(*atLeastTwo);
    ASSERT_NE(flat, nullptr);
    // The slots now add up to 1 + 0 + 0 = 1, which is below 2. Raising the third to 1 further down
    // gives 2, and since the comparison includes equality the condition turns true.
    store->setValue<ZarnInt>(1, 1L);
    store->setValue<ZarnInt>(2, 0L);
    store->setValue<ZarnInt>(3, 0L);
    EXPECT_FALSE(flat->evaluate());
    store->setValue<ZarnInt>(3, 1L);
    EXPECT_TRUE(flat->evaluate());
}

// Without any slot there is nothing to gain.
TEST_F(FlatConditionTest, NoFlatFormWithoutSlots) {
    const std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> constant(
        new BinaryOperatorNode<ZarnLt, ZarnInt, ZarnInt>(new TypedZarnValue<ZarnInt>(1), new TypedZarnValue<ZarnInt>(2)));
    // The answer is null and not an error, so a caller has to be ready to go on with the tree.
    EXPECT_EQ(FlatCondition::compile(*constant), nullptr);
}

}  // namespace
