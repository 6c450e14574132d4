/*
 * Checks the printed form of assignments, flows, transitions and trajectory equations, the
 * matching of triggers by port name, and access to the parts of an equation. The objects are built
 * from heap-allocated expressions, triggers and effects handed to their constructors. Several
 * checks go through a base class reference, so they also cover the calls the rest of the model
 * makes without knowing the value type.
 */
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "GuardTestParts.h"
#include "PrintedText.h"
#include "ValueTypeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace torvel;
using testparts::clockGuard;
using testsupport::printed;

namespace {

// Returns a new assignment owned by the caller; the tests pass it on to a transition or wrap it in
// a unique_ptr.
ZarnAssignment* assignment(const char* variable, long value) {
    return new ZarnAssignment(new TypedZarnVariable<ZarnInt>(variable), new TypedZarnValue<ZarnInt>(value));
}

TEST(ZarnAssignmentTest, AssignmentsAndFlowsPrintInModelSyntax) {
    // The two spaces after ":=" belong to the expected text, and a bare assignment ends without a
    // semicolon so that it can stand in a list of effects.
    EXPECT_EQ(printed(*std::unique_ptr<ZarnAssignment>(assignment("y", 0))), "y :=  0");
    EXPECT_EQ(printed(ZarnAssignment(new TypedZarnVariable<ZarnReal>("sub.y"), new TypedZarnValue<ZarnReal>(1.5))),
              "sub.y :=  1.5");

    // An empty mode list leaves out the "in modes" part altogether, and a flow adds the semicolon
    // that an assignment lacks.
    const ZarnFlow everywhere(new TypedZarnVariable<ZarnInt>("y"), new TypedZarnValue<ZarnInt>(0), {});
    EXPECT_EQ(printed(everywhere), "y :=  0;");
    const ZarnFlow inTwoModes(new TypedZarnVariable<ZarnBool>("out"), new TypedZarnVariable<ZarnBool>("sub.in"),
                              {"m1", "m2"});
    EXPECT_EQ(printed(inTwoModes), "out :=  sub.in in modes (m1, m2);");
    EXPECT_EQ(inTwoModes.modes, (std::vector<std::string>{"m1", "m2"}));
    // Printing through the base class must still give the text of the flow with its modes, so the
    // call has to be dispatched on the actual type.
    const ZarnAssignment& asAssignment = inTwoModes;
    EXPECT_EQ(printed(asAssignment), "out :=  sub.in in modes (m1, m2);");
}

TEST(ZarnTransitionTest, PrintsTriggerGuardEffectsAndId) {
    // A trigger is followed by a space, while guard and effects bring their own leading space.
    // That is why two spaces stand before "when" here, and before "then" when there is neither
    // trigger nor guard.
    const ZarnTransition full(3, "m1", "m2", new ZarnTransitionTrigger("p"), clockGuard<ZarnGEq>("x", 2),
                              {assignment("y", 0)});
    EXPECT_EQ(printed(full), "m1-[ p  when x >= 2 then y :=  0]->m2; -- 3");

    const ZarnTransition bare(3, "m1", "m2", nullptr, nullptr, {});
    EXPECT_EQ(printed(bare), "m1-[ ]->m2; -- 3");

    const ZarnTransition twoEffects(4, "a", "b", nullptr, nullptr, {assignment("y", 0), assignment("z", 1)});
    EXPECT_EQ(printed(twoEffects), "a-[  then y :=  0; z :=  1]->b; -- 4");

    // This id does not fit into a signed 32-bit integer and would come out as -2 if it were
    // printed through one.
    const ZarnTransition subcomponentTrigger(4294967294u, "a", "a", new ZarnTransitionTrigger("sub.p"),
                                             new ZarnLinearExpression(new TypedZarnVariable<ZarnBool>("ready"), {}),
                                             {});
    EXPECT_EQ(printed(subcomponentTrigger), "a-[ sub.p  when ready]->a; -- 4294967294");

    // The id is written in decimal whatever the stream was set to.
    std::ostringstream hex;
    hex << std::hex;
    bare.printZarn(hex);
    EXPECT_EQ(hex.str(), "m1-[ ]->m2; -- 3");
}

TEST(ZarnTransitionTest, HasTriggerComparesThePortPartOfTheTrigger) {
    // The name is compared with what follows the first dot of the trigger, or with the whole
    // trigger if it has no dot: "a.b.c" matches "b.c" but not "c". Case matters, and a transition
    // without trigger matches no name, not even the empty one.
    const struct {
        const char* trigger;  // null: no trigger
        const char* name;
        bool expected;
    } cases[] = {
        {"p", "p", true},          {"sub.p", "p", true},      {"sub.p", "sub.p", false},
        {"sub.p", "sub", false},   {"p", "P", false},         {"a.b.c", "b.c", true},
        {"a.b.c", "c", false},     {nullptr, "p", false},     {nullptr, "", false},
    };
    for (const auto& c : cases) {
        const ZarnTransition transition(0, "a", "b",
                                        c.trigger != nullptr ? new ZarnTransitionTrigger(c.trigger) : nullptr,
                                        nullptr, {});
        EXPECT_EQ(transition.hasTrigger(c.name), c.expected)
            << (c.trigger != nullptr ? c.trigger : "(none)") << " / " << c.name;
    }
}

TEST(ZarnTransitionTriggerTest, ResetTriggerIsAPlainReferenceOwnedByTheCaller) {
    const std::unique_ptr<ZarnTransitionTrigger> reset(ZarnTransitionTrigger::ResetTrigger());
    const std::unique_ptr<ZarnTransitionTrigger> another(ZarnTransitionTrigger::ResetTrigger());
    // Each call creates a separate object. If both pointers were the same, the two unique_ptrs
    // would delete it twice.
    EXPECT_NE(reset.get(), another.get());
    EXPECT_EQ(reset->head, "");
    EXPECT_EQ(reset->rest, "reset");
    EXPECT_FALSE(reset->dotted);
}

template <class T>
class TrajectoryEquationTest : public ::testing::Test {};

// Runs each typed test below once for every value type in the list, with TypeParam standing for
// the type of the rate.
TYPED_TEST_SUITE(TrajectoryEquationTest, testparts::AllValueTypes);

TYPED_TEST(TrajectoryEquationTest, ReportsRateTypeAndHandsOutItsParts) {
    // An equation may be built without a rate; rhs() then returns null, so callers have to check
    // before using it.
    const TypedZarnTrajectoryEquation<TypeParam> withoutRate(new TypedZarnVariable<ZarnContinuous>("x"), nullptr);
    const ZarnTrajectoryEquation& untyped = withoutRate;
    EXPECT_EQ(untyped.type(), TypeParam::tag);
    EXPECT_EQ(untyped.rhs(), nullptr);
    // The base class returns the variable as a plain ZarnVariable, while the typed equation below
    // returns it with its full type; both must refer to the same object.
    EXPECT_EQ(untyped.variable(), static_cast<ZarnVariable*>(withoutRate.var));
    EXPECT_EQ(withoutRate.variable(), withoutRate.var);
}

TEST(TrajectoryEquationTest, PrintsVariablePrimeAndRate) {
    auto* rate = new TypedZarnValue<ZarnReal>(1.5);
    const TypedZarnTrajectoryEquation<ZarnReal> real(new TypedZarnVariable<ZarnContinuous>("x"), rate);
    EXPECT_EQ(printed(real), "x' = 1.5");
    // The typed and the untyped rhs() hand out the very object passed to the constructor, which
    // stays owned by the equation.
    EXPECT_EQ(real.rhs(), rate);
    EXPECT_EQ(static_cast<const ZarnTrajectoryEquation&>(real).rhs(), static_cast<ZarnValue*>(rate));

    const TypedZarnTrajectoryEquation<ZarnInt> whole(new TypedZarnVariable<ZarnContinuous>("sub.c"),
                                                     new TypedZarnValue<ZarnInt>(-2));
    EXPECT_EQ(printed(whole), "sub.c' = -2");
    // A rate may itself have the continuous type, and a whole number is then printed without
    // decimals.
    const TypedZarnTrajectoryEquation<ZarnContinuous> continuous(new TypedZarnVariable<ZarnContinuous>("x"),
                                                                 new TypedZarnValue<ZarnContinuous>(1));
    EXPECT_EQ(printed(continuous), "x' = 1");
}

}  // namespace
