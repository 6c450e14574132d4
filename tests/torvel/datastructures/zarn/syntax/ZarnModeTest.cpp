/*
 * Checks how modes are printed, who deletes their parts, and how a realised mode answers questions
 * about its invariant. ZarnMode is built in one constructor call from heap-allocated parts, while
 * RealisedMode is created bare and gets its invariant and trajectories assigned afterwards. The
 * invariant tests read a SlotVariable through the guard, so changing the variable changes the
 * answers without touching the mode.
 */
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "GuardTestParts.h"
#include "PrintedText.h"
#include "TestRealisedParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace torvel;
using testparts::clockGuard;
using testparts::CountedInvariant;
using testparts::FakeEquation;
using testparts::SlotVariable;
using testparts::slotGuard;
using testsupport::printed;

namespace {

// Returns a heap-allocated equation that the receiving ZarnMode must delete, so each call may be
// handed to one mode only.
ZarnTrajectoryEquation* equation(const char* variable, long rate) {
    return new TypedZarnTrajectoryEquation<ZarnInt>(new TypedZarnVariable<ZarnContinuous>(variable),
                                                    new TypedZarnValue<ZarnInt>(rate));
}

TEST(ZarnModeTest, PrintsKindInvariantAndEquationsEndingWithSemicolon) {
    const ZarnMode idle(0, "idle", INITIAL, clockGuard<ZarnLEq>("x", 5), {equation("x", 1)});
    EXPECT_EQ(printed(idle), "idle: initial mode while x <= 5 and x' = 1;");
    const ZarnMode busy(1, "busy", NORMAL, nullptr, {});
    EXPECT_EQ(printed(busy), "busy: mode;");
    const ZarnMode equationsOnly(2, "fill", ERROR, nullptr, {equation("x", 1), equation("y", 2)});
    EXPECT_EQ(printed(equationsOnly), "fill: error mode while x' = 1 and y' = 2;");
    const ZarnMode invariantOnly(3, "wait", ACTIVATION, clockGuard<ZarnLEq>("x", 5), {});
    EXPECT_EQ(printed(invariantOnly), "wait: activation mode while x <= 5;");

    // printInvariants writes the part after the kind, including the leading space and the closing
    // semicolon, so it can be appended directly to the mode's header.
    std::ostringstream conditions;
    invariantOnly.printInvariants(conditions);
    EXPECT_EQ(conditions.str(), " while x <= 5;");
}

TEST(ZarnModeTest, DeletesInvariantAndEquations) {
    int invariants = 0;
    {
        // The inner scope destroys the mode before the counter is read, and the count of exactly 1
        // rules out both a leak and a double deletion.
        const ZarnMode mode(0, "m", NORMAL, new CountedInvariant(&invariants),
                            {equation("x", 1), equation("y", 1)});
        EXPECT_EQ(mode.trajectories.size(), 2u);
    }
    // The equations are checked by the leak checker of the sanitizer build.
    EXPECT_EQ(invariants, 1);
}

TEST(RealisedModeInvariantTest, WithoutInvariantHoldsAlways) {
    const RealisedMode mode(0, "free", NORMAL);
    EXPECT_TRUE(mode.invariantHolds());
    const TimeInterval always = mode.invariantHoldsWhile();
    EXPECT_EQ(printed(always), "[0.000000, INFTY]");
    // The printed form shows just the hull with rounded numbers, so the hull bounds and the total
    // length are compared with the infinite interval as well.
    EXPECT_EQ(always.hull.start, TimeInterval::InfiniteInterval.hull.start);
    EXPECT_EQ(always.hull.end, TimeInterval::InfiniteInterval.hull.end);
    EXPECT_EQ(always.totalLength, TimeInterval::InfiniteInterval.totalLength);
}

TEST(RealisedModeInvariantTest, AsksItsInvariant) {
    SlotVariable x{"x", 2, 1};
    RealisedMode mode(4, "run", INITIAL);
    mode.invariant = slotGuard<ZarnLEq>(x, 5);
    // With x at 2 and growing by 1 per time unit, x <= 5 keeps holding for (5 - 2) / 1 = 3 time
    // units.
    EXPECT_TRUE(mode.invariantHolds());
    EXPECT_EQ(printed(mode.invariantHoldsWhile()), "[0.000000, 3.000000]");

    // Whether it holds now is asked of the expression every time; how long
    // it keeps holding is cached by the invariant until it is invalidated.
    x.value = 6;
    EXPECT_FALSE(mode.invariantHolds());
    x.value = 4;
    EXPECT_TRUE(mode.invariantHolds());
    // From x = 4 the bound is 1 time unit away, yet the cached 3 is still returned; the new value
    // shows after invalidateCache.
    EXPECT_EQ(printed(mode.invariantHoldsWhile()), "[0.000000, 3.000000]");
    mode.invariant->invalidateCache();
    EXPECT_EQ(printed(mode.invariantHoldsWhile()), "[0.000000, 1.000000]");
}

TEST(RealisedModeListTest, PrintsModesInParenthesesOrNothing) {
    // An empty list gives no text at all, not an empty pair of parentheses.
    EXPECT_EQ(printed(std::vector<const RealisedMode*>{}), "");

    const RealisedMode a(0, "a", INITIAL);
    const RealisedMode b(1, "b", NORMAL);
    EXPECT_EQ(printed(std::vector<const RealisedMode*>{&a, &b}), " in modes (a: initial mode, b: mode)");

    const SlotVariable x{"x", 0, 0};
    RealisedMode c(2, "c", ERROR);
    // Inside the list a mode has no closing semicolon, unlike the text ZarnMode prints for itself.
    c.invariant = slotGuard<ZarnLEq>(x, 5);
    c.trajectories = {new FakeEquation("x' = 1")};
    EXPECT_EQ(printed(std::vector<const RealisedMode*>{&c}), " in modes (c: error mode while x <= 5 and x' = 1)");
}

}  // namespace
