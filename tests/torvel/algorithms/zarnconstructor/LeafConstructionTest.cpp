/*
 * Checks how the constant and variable leaves of an expression tree are built from a value type
 * tag. The typed suites run one test body for each type in a list and confirm tag, concrete class
 * and content; the plain tests then cross tags with holders of other raw types and go beyond the
 * last tag. The constructor returns raw pointers, which the tests put into a unique_ptr or delete
 * at once. For constants, the exact C++ type inside the hold_any decides between a leaf and
 * bad_any_cast.
 */
#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "ConstructorTestParts.h"
#include "tests/torvel/datastructures/zarn/syntax/ValueTypeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace torvel;
using boost::spirit::bad_any_cast;
using boost::spirit::hold_any;
using testparts::printed;
using testparts::TreePtr;
using C = ZarnExpressionConstructor;

// A literal of each value type as the reader hands it over.
// clang-format off
template <class T> const typename T::AssociatedDataType kSample;
template <> const bool kSample<ZarnBool> = true;
template <> const double kSample<ZarnReal> = 2.5;
// The declared type long matters more than the digit: the holder takes over the type of the
// sample, and a holder with a plain int is refused even for the int tag, as hold_any(3) shows
// further down.
template <> const long kSample<ZarnInt> = 3;
template <> const double kSample<ZarnContinuous> = -0.25;
template <> const double kSample<ZarnClock> = 7.0;
template <> const std::string kSample<ZarnEnum> = "red";
template <> const long kSample<ZarnInterval> = -4;
// clang-format on

// The value types whose literals a holder can carry (see below for modes).
using HeldValueTypes = ::testing::Types<ZarnBool, ZarnReal, ZarnInt, ZarnContinuous, ZarnClock,
                                        ZarnEnum, ZarnInterval>;

template <class T>
class ConstantLeafOfTypeTest : public ::testing::Test {};
TYPED_TEST_SUITE(ConstantLeafOfTypeTest, HeldValueTypes);

TYPED_TEST(ConstantLeafOfTypeTest, TakesTheTypeFromTheTagAndCopiesTheValue) {
    using T = TypeParam;
    const hold_any literal(kSample<T>);
    std::unique_ptr<ZarnValue> leaf(C::expressionTree(T::tag, literal));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->type(), T::tag);
    // Real, continuous and clock all have double as raw type, so the value cannot tell them apart;
    // the cast checks that the concrete class fits the tag as well.
    auto* typed = dynamic_cast<TypedZarnValue<T>*>(leaf.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->value(), kSample<T>);
}

template <class T>
class VariableLeafOfTypeTest : public ::testing::Test {};
TYPED_TEST_SUITE(VariableLeafOfTypeTest, testparts::AllValueTypes);

TYPED_TEST(VariableLeafOfTypeTest, TakesTheTypeFromTheTagAndTheNameUnchanged) {
    using T = TypeParam;
    std::unique_ptr<ZarnVariable> first(C::expressionVariable(T::tag, "sub.x"));
    // Asking twice for the same tag and name must give two nodes, because each unique_ptr deletes
    // the one it holds.
    std::unique_ptr<ZarnVariable> second(C::expressionVariable(T::tag, "sub.x"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type(), T::tag);
    EXPECT_NE(dynamic_cast<TypedZarnVariable<T>*>(first.get()), nullptr);
    EXPECT_EQ(printed(*first), "sub.x");
    EXPECT_NE(first, second);
}

// The raw type each tag's constant takes, in tag order.
const std::type_info* const kRawTypes[8] = {
    &typeid(bool),   &typeid(double),      &typeid(long), &typeid(double),
    &typeid(double), &typeid(std::string), &typeid(long), &typeid(const RealisedMode*)};

// A holder cannot carry a mode pointer: hold_any needs stream operators for
// what it holds and cannot store a pointer to const. The mode row therefore
// refuses every holder.
TEST(ConstantLeafTest, TakesOnlyExactlyTheRawTypeOfTheTag) {
    // The int 3 and the float 2.5f match no entry of kRawTypes, so each tag refuses them; nothing
    // is widened to long or double. Of the 48 pairs 7 give a leaf, for example the double 2.5 for
    // tags 1, 3 and 4, and the other 41 throw.
    const std::vector<hold_any> literals = {
        hold_any(true), hold_any(2.5),  hold_any(3L),
        hold_any(3),    hold_any(2.5f), hold_any(std::string("red")),
    };
    for (unsigned int tag = 0; tag < 8; ++tag) {
        for (const hold_any& literal : literals) {
            SCOPED_TRACE(std::to_string(tag) + " from " + literal.type().name());
            if (literal.type() == *kRawTypes[tag]) {
                std::unique_ptr<ZarnValue> leaf(C::expressionTree(testparts::tagOf(tag), literal));
                EXPECT_EQ(leaf->type(), testparts::tagOf(tag));
            } else {
                EXPECT_THROW(C::expressionTree(testparts::tagOf(tag), literal), bad_any_cast);
            }
        }
    }
}

TEST(ConstantLeafTest, KeepsItsOwnCopyOfAnEnumerationLiteral) {
    hold_any literal(std::string("red"));
    std::unique_ptr<ZarnValue> leaf(C::expressionTree(ZarnEnumTag, literal));
    // The holder changes after the leaf is built. A leaf that merely referred to the holder's
    // string would no longer read "red".
    literal = std::string("blue");
    EXPECT_EQ(dynamic_cast<TypedZarnValue<ZarnEnum>&>(*leaf).value(), "red");
    EXPECT_EQ(printed(*leaf), "red");
}

TEST(LeavesTest, AreRefusedForATagAboveSeven) {
    for (unsigned int tag : {8u, 255u}) {
        // The unary plus turns each captureless lambda into a plain function pointer, which gives
        // both list entries one type; without it the list would not compile.
        for (auto make : {+[](ZarnDataTypeTag t) { delete C::expressionTree(t, hold_any(true)); },
                          +[](ZarnDataTypeTag t) { delete C::expressionVariable(t, "x"); }}) {
            // EXPECT_THROW cannot compare the message, hence the try block. ADD_FAILURE does not
            // end the test, so the remaining tags and makers still run.
            try {
                make(testparts::tagOf(tag));
                ADD_FAILURE() << "tag " << tag << " accepted";
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "Expression leaf of an unknown value type");
            }
        }
    }
}

}  // namespace
