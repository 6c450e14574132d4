/*
 * Checks that each value type class carries the tag, keyword, printed name and default value
 * listed for it here, and that its tag leads back to the class. The typed suite runs one test body
 * per type in the list and looks up the expected values through specialisations of a function
 * template. Two plain tests then work from raw tag numbers instead: numbers beyond the last tag
 * must behave as no type, and only three tags may report a double as their data type.
 */
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include "ValueTypeList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>

using namespace torvel;

namespace {

template <class T>
class ValueTypeClassTest : public ::testing::Test {};

TYPED_TEST_SUITE(ValueTypeClassTest, testparts::AllValueTypes);

struct Expected {
    unsigned int tag;
    const char* keyword;
    const char* tagText;
};

// The primary template has no body, so a type added to the list without its own specialisation
// fails to link instead of passing with made-up values.
template <class T>
Expected expectedFor();
template <> Expected expectedFor<ZarnBool>() { return {0, "bool", "ZarnBool"}; }
template <> Expected expectedFor<ZarnReal>() { return {1, "real", "ZarnReal"}; }
template <> Expected expectedFor<ZarnInt>() { return {2, "int", "ZarnInt"}; }
template <> Expected expectedFor<ZarnContinuous>() { return {3, "continuous", "ZarnContinuous"}; }
template <> Expected expectedFor<ZarnClock>() { return {4, "clock", "ZarnClock"}; }
template <> Expected expectedFor<ZarnEnum>() { return {5, "enum", "ZarnEnum"}; }
template <> Expected expectedFor<ZarnInterval>() { return {6, "interval", "ZarnInterval"}; }
template <> Expected expectedFor<ZarnModeVal>() { return {7, "mode", "ZarnMode"}; }

TYPED_TEST(ValueTypeClassTest, CarriesTagKeywordAndDefault) {
    using T = TypeParam;
    const Expected expected = expectedFor<T>();
    EXPECT_EQ(static_cast<unsigned int>(T::tag), expected.tag);
    EXPECT_EQ(T::op, expected.keyword);
    EXPECT_EQ(T::op.size(), std::string(expected.keyword).size());
    EXPECT_EQ(toString(T::tag), expected.tagText);

    // The default is compared with a value-initialised object, which for a number or bool means
    // zero or false.
    const typename T::AssociatedDataType defaultValue(T::DefaultValue);
    EXPECT_EQ(defaultValue, typename T::AssociatedDataType{});

    // The run-time tag leads back to this class, at compile time and at run time.
    static_assert(std::is_same_v<TagType<T::tag>, T>);
    // The callable receives a wrapper object and reads the class from its nested type, so no value
    // of the class is needed.
    const bool dispatchedHere = dispatchOnTag(
        T::tag, [](auto type) { return std::is_same_v<typename decltype(type)::type, T>; });
    EXPECT_TRUE(dispatchedHere);
}

TEST(ZarnDataTypeTagTest, NumbersAboveSevenAreNoType) {
    for (unsigned int number : {8u, 9u, 1000u}) {
        const auto tag = static_cast<ZarnDataTypeTag>(number);
        std::ostringstream text;
        // The brackets show that streaming such a tag writes nothing at all between them.
        text << "[" << tag << "]";
        EXPECT_EQ(text.str(), "[]");
        EXPECT_EQ(toString(tag), "");
        EXPECT_FALSE(hasDoubleAsAssociatedDataType(tag));

        // The callable would return a non-null address, so the null result below can only come
        // from the dispatcher itself.
        static const int marker = 1;
        bool called = false;
        const int* result = dispatchOnTag(tag, [&called](auto) -> const int* {
            called = true;
            return &marker;
        });
        EXPECT_FALSE(called);
        EXPECT_EQ(result, nullptr);
    }
}

TEST(ZarnDataTypeTagTest, OnlyRealContinuousAndClockHoldDoubles) {
    // The position in the array is the tag number: 1, 3 and 4 are true.
    const bool expected[NumZarnDataTypes] = {false, true, false, true, true, false, false, false};
    for (unsigned int number = 0; number < NumZarnDataTypes; ++number) {
        EXPECT_EQ(hasDoubleAsAssociatedDataType(static_cast<ZarnDataTypeTag>(number)),
                  expected[number])
            << "tag " << number;
    }
}

}  // namespace
