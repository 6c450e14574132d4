/*
 * Checks how typed values print, evaluate, copy and move, with most of the weight on who deletes
 * the mode a mode value points to. The printing helpers render a value into a string, and nearly
 * all expectations on text go through them. A mode value either owns a placeholder mode or borrows
 * a mode that lives elsewhere, and the second suite follows that ownership through construction,
 * evaluation, copying, assignment and moving. Several tests end the life of one value before
 * reading another, so a wrongly shared placeholder would be read after its deletion.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

using namespace torvel;

namespace {

using ModeValue = TypedZarnValue<ZarnModeVal>;

template <class T>
std::string printed(const TypedZarnValue<T>& value) {
    std::ostringstream text;
    value.printExpression(text);
    return text.str();
}

// T appears only inside a nested type name, so it cannot be deduced and callers have to write it,
// as in printedRaw<ZarnReal>(0.1).
template <class T>
std::string printedRaw(const typename T::AssociatedDataType& raw) {
    // The mode rows pass the address of a local object or null, so the temporary value must not
    // delete what it is given.
    return printed(TypedZarnValue<T>(raw, modeNotOwned));
}

// A placeholder for a mode literal, as the model reader makes it; the value
// it is handed to owns it.
const RealisedMode* placeholder(const std::string& name) {
    return new RealisedMode(RealisedMode::DUMMY_ID, name, NORMAL);
}

TEST(TypedZarnValueTest, PrintsRawValuesWithTheStreamsDefaultFormatting) {
    EXPECT_EQ(printedRaw<ZarnBool>(true), "1");
    EXPECT_EQ(printedRaw<ZarnBool>(false), "0");
    EXPECT_EQ(printedRaw<ZarnReal>(0.1), "0.1");
    // Default formatting keeps six significant digits and turns to scientific notation once the
    // exponent reaches six. That gives 1e+08 here, 1.23457e+06 for 1234567.0, and a plain 3
    // without a decimal point for 3.0.
    EXPECT_EQ(printedRaw<ZarnReal>(100000000.0), "1e+08");
    EXPECT_EQ(printedRaw<ZarnReal>(3.0), "3");
    EXPECT_EQ(printedRaw<ZarnReal>(-0.5), "-0.5");
    EXPECT_EQ(printedRaw<ZarnContinuous>(1234567.0), "1.23457e+06");
    EXPECT_EQ(printedRaw<ZarnClock>(0.0000001), "1e-07");
    EXPECT_EQ(printedRaw<ZarnInt>(-42), "-42");
    EXPECT_EQ(printedRaw<ZarnInterval>(5), "5");
    EXPECT_EQ(printedRaw<ZarnEnum>("red"), "red");
    EXPECT_EQ(printedRaw<ZarnEnum>(""), "");

    const RealisedMode idle(2, "idle", INITIAL);
    EXPECT_EQ(printedRaw<ZarnModeVal>(&idle), "idle");
    EXPECT_EQ(printedRaw<ZarnModeVal>(nullptr), "(null)");
}

TEST(TypedZarnValueTest, PrintingKeepsTheCallersStreamFormatting) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(2);
    text << std::boolalpha;
    // The chained output relies on printExpression returning the stream. 0.5 becomes 0.50 through
    // fixed notation with two digits, and the bool becomes a word through boolalpha.
    TypedZarnValue<ZarnReal>(0.5).printExpression(text) << ' ';
    TypedZarnValue<ZarnBool>(true).printExpression(text);
    EXPECT_EQ(text.str(), "0.50 true");
}

TEST(TypedZarnValueTest, EvaluationGivesAFreshValueEachTime) {
    const TypedZarnValue<ZarnInt> seven(7);
    EXPECT_EQ(seven.evaluateDirect(), 7);

    const std::unique_ptr<ZarnValue> first(seven.evaluationResult());
    const std::unique_ptr<TypedZarnValue<ZarnInt>> second(seven.evaluationResultTyped());
    ASSERT_NE(first, nullptr);
    // The two pointers have different static types, so both are converted to the same base before
    // their addresses are compared.
    EXPECT_NE(static_cast<const ZarnExpressionTree*>(first.get()),
              static_cast<const ZarnExpressionTree*>(second.get()));
    EXPECT_EQ(first->type(), ZarnIntTag);
    EXPECT_EQ(second->value(), 7);
    EXPECT_EQ(printed(seven), "7");

    const TypedZarnValue<ZarnEnum> red(std::string("red"));
    EXPECT_EQ(red.evaluateDirect(), "red");
}

TEST(TypedZarnValueTest, CloneOverChildrenIgnoresAndKeepsThem) {
    const TypedZarnValue<ZarnReal> constant(2.5);
    auto child = std::make_unique<TypedZarnValue<ZarnInt>>(1);
    // The list holds plain pointers while child keeps ownership, so a clone that deleted its
    // arguments would cause a second deletion at the end of the test.
    const std::list<ZarnExpressionTree*> children{child.get()};

    const std::unique_ptr<TypedZarnValue<ZarnReal>> copy(constant.clone(children));
    EXPECT_NE(copy.get(), &constant);
    EXPECT_EQ(copy->value(), 2.5);
    EXPECT_EQ(printed(*child), "1");  // still ours; freed by `child`
}

// A mode value owns its mode only when it holds a placeholder of its own.
TEST(ModeValueOwnershipTest, ConstructionTakesOverPlaceholdersOnly) {
    const ModeValue literal(placeholder("idle"));
    EXPECT_TRUE(literal.ownsMode());

    const RealisedMode busy(4, "busy", INITIAL);
    const ModeValue realised(&busy);
    EXPECT_FALSE(realised.ownsMode());
    EXPECT_FALSE(ModeValue(nullptr).ownsMode());
}

TEST(ModeValueOwnershipTest, EvaluationResultBorrowsTheTreesPlaceholder) {
    const ModeValue literal(placeholder("idle"));
    {
        // The inner scope destroys the results before the constant, which is what makes the reads
        // after the block meaningful.
        const std::unique_ptr<ModeValue> result(literal.evaluationResultTyped());
        EXPECT_EQ(result->value(), literal.value());
        EXPECT_FALSE(result->ownsMode());
        const std::unique_ptr<ZarnValue> untyped(literal.evaluationResult());
        EXPECT_EQ(untyped->type(), ZarnModeValTag);
    }
    // The results are gone; the placeholder is still the constant's.
    EXPECT_EQ(literal.evaluateDirect()->name, "idle");
    EXPECT_EQ(printed(literal), "idle");
}

TEST(ModeValueOwnershipTest, CopiesAndClonesMakeTheirOwnPlaceholder) {
    auto original = std::make_unique<ModeValue>(placeholder("idle"));
    const ModeValue copy(*original);
    const std::unique_ptr<ModeValue> clone(original->clone());

    // The copy constructor and clone() must give the same outcome: a new placeholder at another
    // address with equal id, name and type.
    for (const ModeValue* duplicate : std::initializer_list<const ModeValue*>{&copy, clone.get()}) {
        EXPECT_TRUE(duplicate->ownsMode());
        EXPECT_NE(duplicate->value(), original->value());
        EXPECT_EQ(duplicate->value()->id, RealisedMode::DUMMY_ID);
        EXPECT_EQ(duplicate->value()->name, "idle");
        EXPECT_EQ(duplicate->value()->type, NORMAL);
    }
    // With the original gone, a duplicate that only shared its pointer would now read a deleted
    // mode.
    original.reset();
    EXPECT_EQ(printed(copy), "idle");
    EXPECT_EQ(printed(*clone), "idle");
}

TEST(ModeValueOwnershipTest, CopiesOfRealModesShareThem) {
    // This mode is a local object with a real id, so a value that deleted it would free memory
    // that was never allocated with new.
    const RealisedMode busy(4, "busy", INITIAL);
    const ModeValue realised(&busy);
    {
        const std::unique_ptr<ModeValue> copy(realised.clone());
        EXPECT_EQ(copy->value(), &busy);
        EXPECT_FALSE(copy->ownsMode());
    }
    EXPECT_EQ(busy.name, "busy");  // the copy did not delete it
}

TEST(ModeValueOwnershipTest, AssignmentReplacesTheOwnedPlaceholder) {
    ModeValue target(placeholder("a"));
    const ModeValue source(placeholder("b"));
    // Both values own a placeholder afterwards. Copying only the pointer would leave two owners of
    // "b" and lose "a".
    target = source;
    EXPECT_TRUE(target.ownsMode());
    EXPECT_NE(target.value(), source.value());
    EXPECT_EQ(printed(target), "b");

    const RealisedMode busy(4, "busy", NORMAL);
    // The temporary borrows busy, so the target gives up ownership along with its placeholder and
    // then holds the very address it was given.
    target = ModeValue(&busy);
    EXPECT_FALSE(target.ownsMode());
    EXPECT_EQ(target.value(), &busy);
}

TEST(ModeValueOwnershipTest, AssigningFromAValueThatBorrowsOurPlaceholderCopiesFirst) {
    ModeValue literal(placeholder("idle"));
    const std::unique_ptr<ModeValue> borrowed(literal.evaluationResultTyped());
    // Assignment has to clone the incoming mode before deleting the old one. In the reverse order
    // the clone would be made from freed memory.
    literal = *borrowed;  // `borrowed` points into the placeholder being replaced
    EXPECT_TRUE(literal.ownsMode());
    EXPECT_EQ(printed(literal), "idle");
}

TEST(ModeValueOwnershipTest, SelfAssignmentChangesNothing) {
    ModeValue literal(placeholder("idle"));
    const RealisedMode* before = literal.value();
    ModeValue& self = literal;
    literal = self;
    // The address stays the same, so self-assignment neither deletes the placeholder nor swaps it
    // for a clone.
    EXPECT_EQ(literal.value(), before);
    EXPECT_TRUE(literal.ownsMode());
    EXPECT_EQ(printed(literal), "idle");
}

TEST(ModeValueOwnershipTest, MovingHandsThePlaceholderOver) {
    ModeValue source(placeholder("idle"));
    const RealisedMode* mode = source.value();
    const ModeValue moved(std::move(source));
    EXPECT_EQ(moved.value(), mode);
    EXPECT_TRUE(moved.ownsMode());
    // The source must let go of the pointer, otherwise both destructors would delete the same
    // placeholder.
    EXPECT_FALSE(source.ownsMode());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.value(), nullptr);
}

}  // namespace
