/*
 * Checks realised modes: the placeholder id, the ownership of what is attached, and the printed
 * form. A mode prints its name, a colon, its kind and the word "mode", then a "while" clause if an
 * invariant or equations are present. Invariant and equations are assigned after construction and
 * are deleted by the mode's destructor.
 */
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include "GuardTestParts.h"
#include "PrintedText.h"
#include "TestRealisedParts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using torvel::RealisedMode;
using torvel::ZarnModeType;
using testsupport::printed;

namespace {

TEST(ZarnModeTypeTest, PrintsTheKindWithLeadingBlankAndNothingOutsideTheRange) {
    // The leading blank belongs to the kind's text, so a kind without text still prints as "busy:
    // mode" with one blank. 4 and -1 lie on either side of the named kinds and write nothing.
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, ""}, {1, " initial"}, {2, " activation"}, {3, " error"}, {4, ""}, {-1, ""}};
    for (const auto& c : cases) {
        std::ostringstream text;
        text << static_cast<ZarnModeType>(c.value);
        EXPECT_EQ(text.str(), c.text) << "kind " << c.value;
    }
}

TEST(RealisedModeTest, PlaceholderHasAllBitsIdAndNothingAttached) {
    const RealisedMode mode(RealisedMode::DUMMY_ID, "idle", torvel::NORMAL);
    // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value.
    EXPECT_EQ(mode.id, 4294967295u);
    EXPECT_TRUE(mode.isPlaceholder());
    EXPECT_EQ(mode.name, "idle");
    EXPECT_EQ(mode.invariant, nullptr);
    EXPECT_TRUE(mode.trajectories.empty());
    EXPECT_EQ(mode.type, torvel::NORMAL);
    // Zero is an ordinary id and must not be taken for the placeholder.
    EXPECT_FALSE(RealisedMode(0, "busy", torvel::INITIAL).isPlaceholder());
}

TEST(RealisedModeTest, DeletesItsInvariantAndEquations) {
    int invariants = 0;
    int equations = 0;
    {
        // The inner block ends the mode's life before the counters are read. One deleted invariant
        // and two deleted equations also rule out a double delete.
        RealisedMode mode(3, "run", torvel::INITIAL);
        mode.invariant = new testparts::CountedInvariant(&invariants);
        mode.trajectories = {new testparts::FakeEquation("x' = 1", &equations),
                             new testparts::FakeEquation("y' = 2", &equations)};
    }
    EXPECT_EQ(invariants, 1);
    EXPECT_EQ(equations, 2);
}

TEST(RealisedModeTest, PrintsNameKindInvariantAndEquationsWithoutSemicolon) {
    RealisedMode bare(1, "busy", torvel::NORMAL);
    EXPECT_EQ(printed(bare), "busy: mode");

    RealisedMode equationsOnly(2, "fill", torvel::ERROR);
    // Without an invariant the clause starts directly with the first equation, and further ones
    // are joined by "and".
    equationsOnly.trajectories = {new testparts::FakeEquation("x' = 1"),
                                  new testparts::FakeEquation("y' = 2")};
    EXPECT_EQ(printed(equationsOnly), "fill: error mode while x' = 1 and y' = 2");

    const testparts::SlotVariable x{"x", 2, 1};
    RealisedMode invariantOnly(3, "wait", torvel::ACTIVATION);
    invariantOnly.invariant = testparts::slotGuard<torvel::ZarnLEq>(x, 5);
    EXPECT_EQ(printed(invariantOnly), "wait: activation mode while x <= 5");

    // With both present the invariant comes first and the equations follow after "and"; "while" is
    // written once.
    RealisedMode both(4, "idle", torvel::INITIAL);
    both.invariant = testparts::slotGuard<torvel::ZarnLEq>(x, 5);
    both.trajectories = {new testparts::FakeEquation("x' = 1")};
    EXPECT_EQ(printed(both), "idle: initial mode while x <= 5 and x' = 1");
}

}  // namespace
