/*
 * Checks how makeAssignment pairs, converts, evaluates and stores values, and where
 * truncateToInteger draws its limits. The tests register parts in a shared store, which numbers
 * slots from 1 separately for each value type; a target leaf names a slot, an expression tree
 * reads slots or constants, and applyAssignment evaluates the tree and writes the result to the
 * target's slot. A table of printed results drives the check of all 64 type pairs, and the
 * fixture's int slot x = 3 serves the tests of evaluation order, tentative layers, reference sets,
 * printing and failure. A slot has to be added to the store before an assignment that reads or
 * writes it is applied.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "LogCapture.h"
#include "RealisationTestParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using testparts::TestPart;
using testsupport::printed;

using IntVariable = TypedRealisedVariable<ZarnInt>;
using Plus = BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>;

// One sample expression per value type, in tag order; the numbers show
// truncation toward zero and conversion to double.
ZarnExpressionTree* sample(ZarnDataTypeTag tag, const RealisedMode* mode) {
    // The caller owns the returned tree. The negative samples tell truncation from rounding down:
    // -2.9 has to become -2 in an int slot, where rounding down would give -3.
    switch (tag) {
        case ZarnBoolTag: return new TypedZarnValue<ZarnBool>(true);
        case ZarnRealTag: return new TypedZarnValue<ZarnReal>(2.9);
        case ZarnIntTag: return new TypedZarnValue<ZarnInt>(7);
        case ZarnContinuousTag: return new TypedZarnValue<ZarnContinuous>(-2.9);
        case ZarnClockTag: return new TypedZarnValue<ZarnClock>(5.0);
        case ZarnEnumTag: return new TypedZarnValue<ZarnEnum>("on");
        case ZarnIntervalTag: return new TypedZarnValue<ZarnInterval>(-3);
        case ZarnModeValTag: return new TypedZarnValue<ZarnModeVal>(mode);
    }
    // Reached only for a tag outside the eight above; makeAssignment answers a null expression
    // with a null assignment.
    return nullptr;
}

// What a slot of the row's type holds after the assignment of the column's
// sample, as the value prints; empty where no assignment exists.
const char* const expected[8][8] = {
    // bool   real   int   cont    clock  enum  interval mode
    {"1", "", "", "", "", "", "", ""},                  // bool
    {"", "2.9", "7", "-2.9", "5", "", "-3", ""},        // real
    {"", "2", "7", "-2", "5", "", "-3", ""},            // int
    {"", "2.9", "7", "-2.9", "5", "", "-3", ""},        // continuous
    {"", "2.9", "7", "-2.9", "5", "", "-3", ""},        // clock
    {"", "", "", "", "", "on", "", ""},                 // enum
    {"", "2", "7", "-2", "5", "", "-3", ""},            // interval
    {"", "", "", "", "", "", "", "run"},                // mode
};

// Gives each test a fresh store in which x is int slot 1 and holds 3.
class RealisedAssignmentTest : public ::testing::Test {
protected:
    // The member initialisers of x and store have run before this body, so both can be used here.
    // As the first int added, x gets slot 1, the number that xLeaf and xValue have built in.
    RealisedAssignmentTest() { store->addValue<ZarnInt>(&x, 3L); }

    // Makes a new leaf on each call, because the assignment or operator node that receives it
    // takes ownership; one leaf cannot be handed to two of them.
    IntVariable* xLeaf() { return new IntVariable(store, 1, &x); }
    // x + constant
    Plus* xPlus(long constant) { return new Plus(xLeaf(), new TypedZarnValue<ZarnInt>(constant)); }
    // Reads through a tentative layer while one is pushed, so the same call serves for tentative
    // and real values.
    long xValue() const { return store->getValueDirect<ZarnInt>(1); }

    // Declared before store and therefore destroyed after it; the store is given the address of
    // this part.
    const TestPart x{"x", ZarnIntTag};
    ValuationPtr store = std::make_shared<GlobalValuation>();
};

// The 28 valid pairs are bool to bool, enum to enum, mode to mode, and the 5 x 5 combinations of
// real, int, continuous, clock and interval: 1 + 1 + 1 + 25 = 28. The other 36 have an empty entry
// in the table.
TEST(RealisedAssignmentPairsTest, ExactlyTheTwentyEightValidPairsAreBuiltAndConvert) {
    const ValuationPtr store = std::make_shared<GlobalValuation>();
    const RealisedMode run(2, "run", NORMAL);
    std::vector<std::unique_ptr<TestPart>> parts;
    // Slots are counted per type, so each of the eight parts gets slot 1 of its own type. The tag
    // also serves as the index into parts.
    for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
        parts.push_back(std::make_unique<TestPart>("v", static_cast<ZarnDataTypeTag>(tag)));
        store->addValue(parts.back().get());
    }
    int built = 0;
    for (unsigned int a = 0; a < NumZarnDataTypes; ++a) {
        for (unsigned int b = 0; b < NumZarnDataTypes; ++b) {
            const auto targetTag = static_cast<ZarnDataTypeTag>(a);
            SCOPED_TRACE(toString(targetTag) + " := " + toString(static_cast<ZarnDataTypeTag>(b)));
            // Target and expression stay in unique_ptrs until it is known whether makeAssignment
            // took them, so a refused pair is freed here without a leak.
            std::unique_ptr<RealisedVariable> target(makeValueReference(targetTag, store, 1, parts[a].get()));
            std::unique_ptr<ZarnExpressionTree> expression(sample(static_cast<ZarnDataTypeTag>(b), &run));
            const std::unique_ptr<RealisedAssignment> assignment(
                makeAssignment(target.get(), expression.get(), {}, store));
            // An empty entry means that the pair has no assignment. A valid result always prints
            // something, so the empty string cannot be mistaken for one.
            if (*expected[a][b] == '\0') {
                EXPECT_EQ(assignment, nullptr);
                // Still the caller's, and intact.
                EXPECT_EQ(target->index, 1u);
                // Reading the type goes through the object, as does reading the index above, so
                // both would be touching freed memory if the refused call had deleted its
                // arguments.
                EXPECT_EQ(expression->type(), b);
                continue;
            }
            // Leaves the test only when nothing was built, while the unique_ptrs are still the
            // sole owners of both nodes.
            ASSERT_NE(assignment, nullptr);
            ++built;
            // The assignment owns both nodes from its construction on. Without these two releases
            // they would be deleted twice at the end of the loop body.
            target.release();
            expression.release();
            EXPECT_EQ(assignment->target()->type(), a);
            EXPECT_EQ(assignment->assignment()->type(), b);
            assignment->applyAssignment();
            // The slot still holds the result of the previous valid pair in its row. Neighbouring
            // numeric results differ, as in 2, 7, -2, 5, -3 for int, so an assignment that wrote
            // nothing would be noticed.
            EXPECT_EQ(printed(*store->getValue(targetTag, 1)), expected[a][b]);
        }
    }
    EXPECT_EQ(built, 28);
}

// Compares the stored numbers themselves, where the table test compares their printed text. Both
// parts have slot number 1, n among the ints and r among the reals.
TEST(RealisedAssignmentPairsTest, RealsAreTruncatedTowardZeroAndIntegersBecomeDoubles) {
    const ValuationPtr store = std::make_shared<GlobalValuation>();
    const TestPart n("n", ZarnIntTag);
    const TestPart r("r", ZarnRealTag);
    store->addValue(&n);
    store->addValue(&r);
    // Both pointers pass to the assignment, which frees them when the lambda returns. The pair has
    // to be a valid one, since the result is used without a null check.
    const auto assign = [&](RealisedVariable* target, ZarnExpressionTree* expression) {
        const std::unique_ptr<RealisedAssignment> assignment(makeAssignment(target, expression, {}, store));
        assignment->applyAssignment();
    };
    assign(new IntVariable(store, 1, &n), new TypedZarnValue<ZarnReal>(2.9));
    EXPECT_EQ(store->getValueDirect<ZarnInt>(1), 2);
    assign(new IntVariable(store, 1, &n), new TypedZarnValue<ZarnContinuous>(-2.9));
    EXPECT_EQ(store->getValueDirect<ZarnInt>(1), -2);
    assign(new TypedRealisedVariable<ZarnReal>(store, 1, &r), new TypedZarnValue<ZarnInt>(7));
    EXPECT_EQ(store->getValueDirect<ZarnReal>(1), 7.0);
}

// x is target and operand at once: 3 + 1 = 4, then 4 + 1 = 5. The second step shows that the slot
// is read anew at each application and not once at construction.
TEST_F(RealisedAssignmentTest, TheExpressionReadsTheOldValueOfItsTarget) {
    const std::unique_ptr<RealisedAssignment> increment(makeAssignment(xLeaf(), xPlus(1), {}, store));
    increment->applyAssignment();
    EXPECT_EQ(xValue(), 4);
    increment->applyAssignment();
    EXPECT_EQ(xValue(), 5);
}

// Runs the same two assignments on a temporary layer and then on the base slots. The second has to
// see what the first wrote on that layer: 1 + 1 = 2. Had it read the base value 3, the tentative
// result would be 4.
TEST_F(RealisedAssignmentTest, ATentativeStepSeesTheValuesOfTheRealOne) {
    // x := 1; x := x + 1
    const std::unique_ptr<RealisedAssignment> first(
        makeAssignment(xLeaf(), new TypedZarnValue<ZarnInt>(1), {}, store));
    const std::unique_ptr<RealisedAssignment> second(makeAssignment(xLeaf(), xPlus(1), {}, store));

    store->pushTemporaryValuation();
    first->applyAssignment();
    second->applyAssignment();
    // Taken before the pop, which discards the layer and brings back the 3 underneath.
    const long tentative = xValue();
    store->popTemporaryValuation();
    EXPECT_EQ(xValue(), 3);

    first->applyAssignment();
    second->applyAssignment();
    EXPECT_EQ(tentative, 2);
    EXPECT_EQ(xValue(), tentative);
}

TEST_F(RealisedAssignmentTest, TheReferenceSetHoldsEachSlotOnceOrderedByTypeAndIndex) {
    const TestPart r("r", ZarnRealTag);
    // x already occupies int slot 1, so this adds int slot 2; the two calls for r add real slots 1
    // and 2.
    store->addValue<ZarnInt>(&x, 0L);
    store->addValue<ZarnReal>(&r, 0.0);
    store->addValue<ZarnReal>(&r, 0.0);
    // The references are stack objects, which is possible because the assignment does not take
    // them over, unlike its target and expression.
    IntVariable x2(store, 2, &x);
    IntVariable x1(store, 1, &x);
    TypedRealisedVariable<ZarnReal> r2(store, 2, &r);

    // The five references name three slots: int 2 and int 1 occur twice and count once.
    const std::unique_ptr<RealisedAssignment> assignment(
        makeAssignment(xLeaf(), xPlus(1), {&x2, &r2, &x1, &x2, &x1}, store));
    EXPECT_EQ(assignment->refsInAssignment(),
              (ValueReferenceSet{{ZarnRealTag, 2}, {ZarnIntTag, 1}, {ZarnIntTag, 2}}));

    // With an empty reference list the set is empty too: the target's own slot, int 1, is not
    // reported as one that the assignment reads.
    const std::unique_ptr<RealisedAssignment> constant(
        makeAssignment(xLeaf(), new TypedZarnValue<ZarnInt>(6), {}, store));
    EXPECT_TRUE(constant->refsInAssignment().empty());
    constant->applyAssignment();
    EXPECT_EQ(xValue(), 6);
}

TEST_F(RealisedAssignmentTest, PrintsTargetAndExpressionAroundTheSign) {
    const std::unique_ptr<RealisedAssignment> assignment(makeAssignment(xLeaf(), xPlus(1), {}, store));
    // A variable prints as name, current value and type. The assignment has not been applied, so
    // both occurrences show 3.
    EXPECT_EQ(printed(*assignment), "x{=3:int} := x{=3:int} + 1");
}

// The enum is compared by its text and the mode by its address: the mode slot has to hold a
// pointer to run itself, not to an equal object.
TEST_F(RealisedAssignmentTest, EnumerationsAreCopiedAndModesShared) {
    const TestPart e("e", ZarnEnumTag);
    const TestPart m("m", ZarnModeValTag);
    store->addValue<ZarnEnum>(&e);
    store->addValue<ZarnModeVal>(&m);
    const RealisedMode run(2, "run", NORMAL);
    auto literal = std::make_unique<TypedZarnValue<ZarnEnum>>("busy");
    const std::unique_ptr<RealisedAssignment> text(makeAssignment(
        new TypedRealisedVariable<ZarnEnum>(store, 1, &e), literal.release(), {}, store));
    const std::unique_ptr<RealisedAssignment> mode(
        makeAssignment(new TypedRealisedVariable<ZarnModeVal>(store, 1, &m),
                       new TypedZarnValue<ZarnModeVal>(&run), {}, store));

    text->applyAssignment();
    mode->applyAssignment();
    EXPECT_EQ(store->getValueDirect<ZarnEnum>(1), "busy");
    EXPECT_EQ(store->getValueDirect<ZarnModeVal>(1), &run);
}

// Evaluation fails for the division by zero, and conversion to int fails for 1e30 and for NaN. In
// all three cases the exception has to leave applyAssignment before the target slot is written.
TEST_F(RealisedAssignmentTest, FailedEvaluationsAndUnrepresentableValuesWriteNothing) {
    const TestPart r("r", ZarnRealTag);
    // Becomes real slot 1, and the NaN below real slot 2; the loop over 1 and 2 relies on this
    // order.
    store->addValue<ZarnReal>(&r, 1e30);
    store->addValue<ZarnReal>(&r, std::numeric_limits<double>::quiet_NaN());
    using Divide = BinaryOperatorNode<ZarnDivide, ZarnInt, ZarnInt>;
    const std::unique_ptr<RealisedAssignment> byZero(
        makeAssignment(xLeaf(), new Divide(xLeaf(), new TypedZarnValue<ZarnInt>(0)), {}, store));
    EXPECT_THROW(byZero->applyAssignment(), std::domain_error);

    for (ValueRef slot : {1u, 2u}) {
        const std::unique_ptr<RealisedAssignment> tooLarge(
            makeAssignment(xLeaf(), new TypedRealisedVariable<ZarnReal>(store, slot, &r), {}, store));
        EXPECT_THROW(tooLarge->applyAssignment(), std::domain_error) << slot;
    }
    // One check covers the three failed attempts, as a write by any of them would have replaced
    // the 3.
    EXPECT_EQ(xValue(), 3);
}

// The range of an int is that of long: 64 bits on x86-64, 32 bits on i386.
TEST(TruncateToIntegerTest, RealsFitWithinTheRangeOfLong) {
    // digits leaves out the sign bit, so this is 63 or 31. The limit is a power of two and exact
    // as a double, whereas 2^63 - 1 is not.
    constexpr int bits = std::numeric_limits<long>::digits;
    const double limit = std::ldexp(1.0, bits);  // one past the largest long
    // The lower end belongs to the range: -2^63 or -2^31 is exactly the smallest long.
    EXPECT_EQ(truncateToInteger(-limit), std::numeric_limits<long>::min());
    // With a 32-bit long this neighbour lies a fraction below -2^31 and would truncate back to the
    // smallest long. It has to throw all the same, so the range applies to the value before
    // truncation.
    EXPECT_THROW(truncateToInteger(std::nextafter(-limit, -HUGE_VAL)), std::domain_error);
    EXPECT_THROW(truncateToInteger(limit), std::domain_error);
    // The largest double below the limit is 2^bits - 2^(bits - 53) where
    // that is whole, and truncates to the largest long where it is not.
    const long gap = static_cast<long>(std::ldexp(1.0, std::max(bits - 53, 0)));
    // For 63 bits the gap is 2^10 = 1024 and the result 2^63 - 1024, which is the largest long
    // minus 1023. For 31 bits the gap is 1 and nothing is subtracted.
    EXPECT_EQ(truncateToInteger(std::nextafter(limit, 0.0)),
              std::numeric_limits<long>::max() - (gap - 1));
    // Three billion is an int only with a 64-bit long.
    if (bits > 32) {
        EXPECT_EQ(truncateToInteger(3e9), 3000000000L);
    } else {
        EXPECT_THROW(truncateToInteger(3e9), std::domain_error);
    }
}

// Each call lacks one part, and the part that was given still belongs to its unique_ptr, which
// frees it at the end; makeAssignment must therefore not delete it.
TEST_F(RealisedAssignmentTest, MissingPartsGiveNoAssignmentAndNoMessage) {
    // Has to exist before the calls so that it can catch a message from any of them.
    testsupport::LogCapture log("root");
    const std::unique_ptr<IntVariable> target(xLeaf());
    const auto expression = std::make_unique<TypedZarnValue<ZarnInt>>(1);
    EXPECT_EQ(makeAssignment(nullptr, expression.get(), {}, store), nullptr);
    EXPECT_EQ(makeAssignment(target.get(), nullptr, {}, store), nullptr);
    // Naming the type explicitly calls the typed form directly, without the choice by the target's
    // tag, so its own null check is exercised.
    EXPECT_EQ(makeAssignment<ZarnInt>(nullptr, expression.get(), {}, store), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
