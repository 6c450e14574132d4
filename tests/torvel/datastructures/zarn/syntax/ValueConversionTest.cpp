/*
 * Checks convertToType for every ordered pair of the eight value types against a hand-written
 * table. Tags known only at run time are turned into template arguments by dispatchOnTag, after
 * which a sample value of the source type is converted and the result is compared with the rule in
 * the table. A refused pair has to throw with an exact message, while an allowed one has to yield
 * a new value of the target type that prints like its source. Further tests count the accepted
 * pairs without the table and cover exact doubles, tags out of range and the lifetime of copied
 * modes.
 */
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "PrintedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

using namespace torvel;

namespace {

// The language's conversion table, rows: from, columns: to, in tag order
// bool, real, int, continuous, clock, enum, interval, mode.
// 'c' keeps the raw value, 'd' turns a whole number into a double, '-' is refused.
const char* const kTable[NumZarnDataTypes] = {
    "c-------",  // bool
    "-c-cc---",  // real
    "-dcdd-c-",  // int
    "-c-cc---",  // continuous
    "-c-cc---",  // clock
    "-----c--",  // enum
    "-dcdd-c-",  // interval
    "-------c",  // mode
};
// Indexed by tag like the table, so the two arrays must keep the same order. The words also go
// into the expected refusal messages.
const char* const kKeyword[NumZarnDataTypes] = {"bool",  "real", "int",      "continuous",
                                                "clock", "enum", "interval", "mode"};

// Takes the base class so that results known only as ZarnValue can be printed as well.
std::string printed(const ZarnExpressionTree& tree) {
    std::ostringstream text;
    tree.printExpression(text);
    return text.str();
}

// One sample value per type, and the text a refusal message gives for it.
template <class T>
std::unique_ptr<TypedZarnValue<T>> sample() {
    // Only the branch for T is compiled. With plain ifs, each instantiation would also have to
    // accept the raw values meant for the other types, such as a string for a bool.
    if constexpr (std::is_same_v<T, ZarnBool>) return std::make_unique<TypedZarnValue<T>>(true);
    if constexpr (std::is_same_v<T, ZarnReal>) return std::make_unique<TypedZarnValue<T>>(2.5);
    if constexpr (std::is_same_v<T, ZarnInt>) return std::make_unique<TypedZarnValue<T>>(7);
    if constexpr (std::is_same_v<T, ZarnContinuous>) return std::make_unique<TypedZarnValue<T>>(-0.25);
    if constexpr (std::is_same_v<T, ZarnClock>) return std::make_unique<TypedZarnValue<T>>(1e-07);
    if constexpr (std::is_same_v<T, ZarnEnum>) return std::make_unique<TypedZarnValue<T>>("on");
    if constexpr (std::is_same_v<T, ZarnInterval>) return std::make_unique<TypedZarnValue<T>>(-3);
    if constexpr (std::is_same_v<T, ZarnModeVal>) {
        // The sample owns this placeholder, which lets the mode to mode case check that the result
        // has received one of its own.
        return std::make_unique<TypedZarnValue<T>>(
            new RealisedMode(RealisedMode::DUMMY_ID, "idle", NORMAL));
    }
}

template <class T>
std::string refusalText(const TypedZarnValue<T>& value) {
    std::ostringstream text;
    if constexpr (std::is_same_v<T, ZarnModeVal>) {
        // A refusal message shows the address of a mode, not its name, so this differs from what
        // printed() gives for the same value.
        text << static_cast<const void*>(value.value());
    } else {
        text << value.value();
    }
    return text.str();
}

template <class From, class To>
void checkPair() {
    // Adds the pair to each failure message, since all the pairs run through the same lines.
    SCOPED_TRACE(std::string(kKeyword[From::tag]) + " to " + kKeyword[To::tag]);
    const auto source = sample<From>();
    const std::string sourceText = printed(*source);
    const char rule = kTable[From::tag][To::tag];

    if (rule == '-') {
        const std::string expected = std::string("Requested invalid conversion from ") +
                                     kKeyword[From::tag] + " to " + kKeyword[To::tag] +
                                     " (value=" + refusalText(*source) + ")";
        try {
            // The smart pointer frees the result in case the conversion wrongly succeeds and the
            // failure below is recorded.
            std::unique_ptr<ZarnValue> result(source->convertToType(To::tag));
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), expected);
        }
        // A refused conversion must leave its source as it was.
        EXPECT_EQ(printed(*source), sourceText);
        return;
    }

    std::unique_ptr<ZarnValue> result(source->convertToType(To::tag));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type(), To::tag);
    // The tag alone does not prove the class of the object, so the cast checks that too before the
    // raw value is read.
    const auto* typed = dynamic_cast<const TypedZarnValue<To>*>(result.get());
    ASSERT_NE(typed, nullptr);
    // The text survives even a change of raw type: 7 as an int and 7.0 as a real both print as 7.
    EXPECT_EQ(printed(*typed), sourceText);
    if constexpr (std::is_same_v<From, To>) {
        // Converting to the same type still gives a separate object, which the caller can delete
        // independently of the source.
        EXPECT_NE(typed, source.get());
        EXPECT_EQ(typed->ownsMode(), source->ownsMode());
        if (source->ownsMode()) {
            EXPECT_NE(typed->value(), source->value());  // own placeholder
        }
    } else if constexpr (isIntegerValued<From> && isDoubleValued<To>) {
        // Reached for six pairs, namely int and interval each to real, continuous and clock.
        EXPECT_EQ(rule, 'd');
        EXPECT_EQ(typed->value(), static_cast<double>(source->value()));
    } else if constexpr (std::is_same_v<typename From::AssociatedDataType,
                                        typename To::AssociatedDataType>) {
        // Covers pairs of different types with the same raw type, for example real to clock or int
        // to interval.
        EXPECT_EQ(typed->value(), source->value());
    } else {
        // Catches a table entry that allows a pair such as bool to real, for which no rule on the
        // raw value exists here.
        ADD_FAILURE() << "allowed pair with unrelated raw values";
    }
}

// Counted on the values themselves, independently of the table above.
TEST(ValueConversionTest, ValuesAcceptExactlyTwentyTwoOfTheSixtyFourConversions) {
    int accepted = 0;
    for (unsigned int from = 0; from < NumZarnDataTypes; ++from) {
        dispatchOnTag(static_cast<ZarnDataTypeTag>(from), [&](auto fromType) {
            // The argument is only a carrier for a type, and its nested type name gives the
            // template argument for the sample.
            const auto source = sample<typename decltype(fromType)::type>();
            for (unsigned int to = 0; to < NumZarnDataTypes; ++to) {
                try {
                    // The temporary smart pointer deletes the result at the end of the statement.
                    // A throw skips the increment, so only conversions that return are counted.
                    std::unique_ptr<ZarnValue>(source->convertToType(static_cast<ZarnDataTypeTag>(to)));
                    ++accepted;
                } catch (const std::invalid_argument&) {
                }
            }
        });
    }
    // Row by row in tag order the sum is 1 + 3 + 5 + 3 + 3 + 1 + 5 + 1.
    EXPECT_EQ(accepted, 22);
}

TEST(ValueConversionTest, AllSixtyFourPairsFollowTheTable) {
    int checked = 0;
    for (unsigned int from = 0; from < NumZarnDataTypes; ++from) {
        for (unsigned int to = 0; to < NumZarnDataTypes; ++to) {
            dispatchOnTag(static_cast<ZarnDataTypeTag>(from), [&](auto fromType) {
                dispatchOnTag(static_cast<ZarnDataTypeTag>(to), [&](auto toType) {
                    checkPair<typename decltype(fromType)::type, typename decltype(toType)::type>();
                    // Counts callbacks that really ran, so a dispatch that silently skipped a tag
                    // could not let the test pass. A failed assertion inside checkPair leaves only
                    // that function, and the pair is still counted.
                    ++checked;
                });
            });
        }
    }
    EXPECT_EQ(checked, 64);
}

template <class From>
std::string refusal(const typename From::AssociatedDataType& raw, ZarnDataTypeTag target) {
    // The smart pointer inside the lambda matters only if nothing is thrown, when it frees the
    // converted value.
    return testsupport::thrownMessage<std::invalid_argument>(
        [&] { std::unique_ptr<ZarnValue>(TypedZarnValue<From>(raw).convertToType(target)); });
}

TEST(ValueConversionTest, RefusalsNameBothKeywordsAndTheValue) {
    EXPECT_EQ(refusal<ZarnReal>(2.5, ZarnIntTag),
              "Requested invalid conversion from real to int (value=2.5)");
    EXPECT_EQ(refusal<ZarnReal>(0.1, ZarnIntTag),
              "Requested invalid conversion from real to int (value=0.1)");
    // The value in the message has default stream formatting, so 1234567.0 is rounded to six
    // significant digits.
    EXPECT_EQ(refusal<ZarnReal>(1234567.0, ZarnIntervalTag),
              "Requested invalid conversion from real to interval (value=1.23457e+06)");
    EXPECT_EQ(refusal<ZarnBool>(true, ZarnRealTag),
              "Requested invalid conversion from bool to real (value=1)");
    EXPECT_EQ(refusal<ZarnEnum>("on", ZarnBoolTag),
              "Requested invalid conversion from enum to bool (value=on)");
    EXPECT_EQ(refusal<ZarnInt>(-4, ZarnEnumTag),
              "Requested invalid conversion from int to enum (value=-4)");
}

TEST(ValueConversionTest, WholeNumbersBecomeExactDoubles) {
    const std::unique_ptr<ZarnValue> real(TypedZarnValue<ZarnInt>(7).convertToType(ZarnRealTag));
    EXPECT_EQ(dynamic_cast<TypedZarnValue<ZarnReal>&>(*real).value(), 7.0);
    EXPECT_EQ(printed(*real), "7");

    // The widest whole number with every bit set that a double holds
    // exactly: 2^53 - 1 with a 64-bit long, the largest long (2^31 - 1) with
    // a 32-bit one.
    constexpr int bits =
        std::min(std::numeric_limits<long>::digits, std::numeric_limits<double>::digits);
    // With a 64-bit long this shifts 63 one-bits right by 63 - 53 = 10 places, leaving 53 of them.
    // With a 32-bit long the shift is zero.
    const long big = std::numeric_limits<long>::max() >> (std::numeric_limits<long>::digits - bits);
    const std::unique_ptr<ZarnValue> clock(
        TypedZarnValue<ZarnInterval>(big).convertToType(ZarnClockTag));
    EXPECT_EQ(dynamic_cast<TypedZarnValue<ZarnClock>&>(*clock).value(),
              std::ldexp(1.0, bits) - 1.0);
}

TEST(ValueConversionTest, TagsAboveSevenGiveNull) {
    // Valid tags run from 0 to 7, so 8 is the first one outside. Such a number gives null, whereas
    // a known but disallowed target throws, and callers have to handle both.
    for (unsigned int number : {8u, 42u}) {
        EXPECT_EQ(TypedZarnValue<ZarnInt>(1).convertToType(static_cast<ZarnDataTypeTag>(number)),
                  nullptr);
        EXPECT_EQ(sample<ZarnModeVal>()->convertToType(static_cast<ZarnDataTypeTag>(number)),
                  nullptr);
    }
}

TEST(ValueConversionTest, OwnTypeCopyOutlivesThePlaceholderItCameFrom) {
    auto source = sample<ZarnModeVal>();
    const std::unique_ptr<ZarnValue> copy(source->convertToType(ZarnModeValTag));
    // Deletes the source's placeholder first, so the text below can only come from a mode that the
    // copy owns.
    source.reset();
    EXPECT_EQ(printed(*copy), "idle");
}

}  // namespace
