/*
 * Checks how a mode's trajectory equation and its invariant work together over shared slots.
 * Entering the mode writes the rate to the derivative slot and drops the invariant's cached
 * answer; passing time then moves the value slot by rate times elapsed time and shifts the cached
 * answer by the same amount. The tests compare that answer with one computed anew, judge tentative
 * changes on a temporary layer, and print the mode over the current values.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "RealisationTestParts.h"
#include "tests/torvel/datastructures/zarn/syntax/GuardTestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using namespace torvel;
using testparts::TestPart;
using testsupport::printed;

using Continuous = TypedRealisedVariable<ZarnContinuous>;
using Raise = BinaryOperatorNode<ZarnPlus, ZarnContinuous, ZarnInt>;

// A realised mode "filling" of a component with a continuous data element
// "level" (value slot 1 holding 1.0, derivative slot 2): level' = 2 while
// level <= 5, both built over the slots as binding builds them.
class RealisedInvariantTest : public ::testing::Test {
protected:
    // The value slot is added first and the derivative slot second, which gives them the numbers 1
    // and 2 that value() and derivative() use.
    RealisedInvariantTest() {
        store->addValue<ZarnContinuous>(&level, 1.0);
        store->addValue<ZarnContinuous>(&level);
        filling.trajectories.push_back(
            makeTrajectory(value(), derivative(), new TypedZarnValue<ZarnInt>(2), {}, store));
        filling.invariant = atMost(5);
    }

    // A new leaf on each call, as the equation, the comparison and the constraint each need leaves
    // of their own.
    Continuous* value() { return new Continuous(store, 1, &level); }
    Continuous* derivative() { return new Continuous(store, 2, &level); }

    // level <= bound: the comparison over the value slot, and the constraint
    // level * 1 <= bound whose rate tree reads the derivative slot.
    ZarnLinearExpression* atMost(long bound) {
        // With bound 5 this is level * 1 <= 5. The derivative leaf passed along with the term
        // supplies the speed at which the left side grows.
        auto constraint = std::make_unique<LinExp>(new TypedZarnValue<ZarnInt>(bound), parser::LessOrEqual);
        constraint->addTerm(value(), derivative(), new TypedZarnValue<ZarnInt>(1));
        return testparts::comparisonGuard<ZarnLEq>(value(), bound, std::move(constraint));
    }

    // What the automaton does when it enters the mode and while time passes.
    void enter() {
        // The rate has to be in the derivative slot before the cache is dropped, so that the next
        // answer is computed from this mode's rate.
        for (const RealisedTrajectoryEquation* equation : filling.trajectories) {
            equation->applyAssignment();
        }
        filling.invariant->invalidateCache();
    }
    void pass(double elapsed) {
        // Moves the value by rate times elapsed, for example from 1 to 1 + 2 * 0.5 = 2. The cache
        // is then offset by the same elapsed time; with a different amount it would no longer
        // match the slots.
        for (const RealisedTrajectoryEquation* equation : filling.trajectories) {
            equation->applyTime(elapsed);
        }
        filling.invariant->offsetCache(elapsed);
    }

    std::string holdsWhile() const { return printed(filling.invariantHoldsWhile()); }
    double levelValue() const { return store->getValueDirect<ZarnContinuous>(1); }

    const TestPart level{"level", ZarnContinuousTag};
    ValuationPtr store = std::make_shared<GlobalValuation>();
    // Declared last and so destroyed first, while the part and the store that its trees refer to
    // still exist.
    RealisedMode filling{1, "filling", INITIAL};
};

// From 1 at rate 2 the level reaches 5 after (5 - 1) / 2 = 2 time units, which is the end of the
// first interval.
TEST_F(RealisedInvariantTest, TheModesRateDecidesHowLongItsInvariantHolds) {
    enter();
    EXPECT_EQ(store->getValueDirect<ZarnContinuous>(2), 2.0);
    EXPECT_TRUE(filling.invariantHolds());
    EXPECT_EQ(holdsWhile(), "[0.000000, 2.000000]");

    // The cached answer moves along with time and agrees with a fresh one.
    pass(0.5);
    // The shifted answer ends at 2 - 0.5 = 1.5, and a fresh one from level 2 gives (5 - 2) / 2 =
    // 1.5. Dropping the cache in between makes the second query compute it from the slots.
    EXPECT_EQ(levelValue(), 2.0);
    EXPECT_EQ(holdsWhile(), "[0.000000, 1.500000]");
    filling.invariant->invalidateCache();
    EXPECT_EQ(holdsWhile(), "[0.000000, 1.500000]");

    // Brings the level to 2 + 2 * 1.5 = 5. The bound is inclusive, so the invariant still holds,
    // but for no further time.
    pass(1.5);
    EXPECT_EQ(levelValue(), 5.0);
    EXPECT_TRUE(filling.invariantHolds());
    EXPECT_EQ(holdsWhile(), "[0.000000, 0.000000]");
    // The level is now 6, above the bound, and the interval is empty, which prints as [-].
    pass(0.5);
    EXPECT_FALSE(filling.invariantHolds());
    EXPECT_EQ(holdsWhile(), "[-]");
}

// The two steps lie on either side of the bound: 1 + 4 = 5 still satisfies level <= 5, and 1 + 5 =
// 6 does not. The cache is not dropped in between, so whether the invariant holds has to follow
// the values of the current layer.
TEST_F(RealisedInvariantTest, ATentativeStepIsJudgedOnItsLayerAndLeavesNoTrace) {
    enter();
    const std::unique_ptr<RealisedAssignment> raiseBy4(
        makeAssignment(value(), new Raise(value(), new TypedZarnValue<ZarnInt>(4)), {}, store));
    const std::unique_ptr<RealisedAssignment> raiseBy5(
        makeAssignment(value(), new Raise(value(), new TypedZarnValue<ZarnInt>(5)), {}, store));

    store->pushTemporaryValuation();
    raiseBy4->applyAssignment();
    EXPECT_TRUE(filling.invariantHolds());
    store->popTemporaryValuation();

    // The first layer was popped, so this step starts again from 1 and not from the tentative 5.
    store->pushTemporaryValuation();
    raiseBy5->applyAssignment();
    EXPECT_EQ(levelValue(), 6.0);
    EXPECT_FALSE(filling.invariantHolds());
    store->popTemporaryValuation();

    EXPECT_EQ(levelValue(), 1.0);
    EXPECT_TRUE(filling.invariantHolds());
}

// After half a time unit at rate 2 the level has gone from 1 to 2, so the invariant is printed
// with 2 as the current value.
TEST_F(RealisedInvariantTest, TheModePrintsItsConditionsOverTheCurrentValues) {
    enter();
    pass(0.5);
    EXPECT_EQ(printed(filling),
              "filling: initial mode while level{=2:continuous} <= 5 and level{=2:continuous}' = 2");
}

}  // namespace
