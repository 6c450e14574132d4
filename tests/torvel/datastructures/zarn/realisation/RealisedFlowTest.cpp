/*
 * Checks that flows, which are assignments carrying a list of modes, accept the same type pairs as
 * plain assignments, report the slots they read, convert values and print their modes. makeFlow
 * takes over the target and the expression, while the reference list holds bare pointers to leaves
 * inside that expression; a test therefore makes the leaves first and passes them in both places.
 * It then applies the flow and reads the target slot from the shared store. Slot numbers follow
 * from the order in which the fixture adds its parts.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "RealisationTestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using testparts::TestPart;
using testsupport::printed;

using IntVariable = TypedRealisedVariable<ZarnInt>;
using Plus = BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>;
using Modes = std::vector<const RealisedMode*>;

// Int slots x = 3, y = 0, z = 4 and a real slot r = 0.0.
class RealisedFlowTest : public ::testing::Test {
protected:
    // The order matters: x, y and z become int slots 1, 2 and 3, as slotOf assumes, while r starts
    // the separate count of the reals at 1.
    RealisedFlowTest() {
        store->addValue<ZarnInt>(&x, 3L);
        store->addValue<ZarnInt>(&y, 0L);
        store->addValue<ZarnInt>(&z, 4L);
        store->addValue<ZarnReal>(&r, 0.0);
    }

    IntVariable* leaf(const TestPart& part) { return new IntVariable(store, slotOf(part), &part); }
    // Compares addresses, not names. Whatever is neither x nor y gives 3, so the argument has to
    // be one of the fixture's three int parts.
    ValueRef slotOf(const TestPart& part) const { return &part == &x ? 1 : &part == &y ? 2 : 3; }

    // y := x + z, with the leaves of x and z as references.
    std::unique_ptr<RealisedFlow> sumFlow(const Modes& modes) {
        // The leaves need names because each is passed twice, as an operand that the sum owns and
        // as an entry of the reference list, which owns nothing.
        IntVariable* left = leaf(x);
        IntVariable* right = leaf(z);
        return std::unique_ptr<RealisedFlow>(makeFlow(leaf(y), new Plus(left, right), {left, right}, store, modes));
    }

    const TestPart x{"x", ZarnIntTag};
    const TestPart y{"y", ZarnIntTag};
    const TestPart z{"z", ZarnIntTag};
    const TestPart r{"r", ZarnRealTag};
    ValuationPtr store = std::make_shared<GlobalValuation>();
};

// Whether `make` builds an update rule from a new target of type a and a
// new source leaf of type b; what it does not build stays the caller's.
template <class Make>
bool builds(Make make, const ValuationPtr& store, const TestPart& targetPart, const TestPart& sourcePart) {
    // The rule is built but not applied, so the slots need not exist: the fixture's store has int
    // and real slots only, yet all eight types can be tried.
    std::unique_ptr<RealisedVariable> target(makeValueReference(targetPart.type(), store, 1, &targetPart));
    std::unique_ptr<RealisedVariable> source(makeValueReference(sourcePart.type(), store, 1, &sourcePart));
    const std::unique_ptr<RealisedAssignment> rule(make(target.get(), source.get()));
    // Nothing was taken over, so the unique_ptrs free both nodes on return.
    if (rule == nullptr) {
        return false;
    }
    // These checks do not leave the function when they fail, so the releases below are reached and
    // the nodes are not deleted by two owners.
    EXPECT_EQ(rule->target(), target.get());
    EXPECT_EQ(rule->assignment(), source.get());
    target.release();
    source.release();
    return true;
}

// Tries each of the 64 pairs twice with new nodes, once as a flow and once as an assignment, and
// compares the answers. The count guards against both being wrong in the same way.
TEST_F(RealisedFlowTest, FlowsExistForExactlyThePairsThatAssignmentsExistFor) {
    const RealisedMode on(1, "on", INITIAL);
    std::vector<std::unique_ptr<TestPart>> parts;
    for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
        parts.push_back(std::make_unique<TestPart>("v", static_cast<ZarnDataTypeTag>(tag)));
    }
    // The source leaf is the whole expression and also its one reference, which is the form a flow
    // along a connection takes.
    const auto flow = [&](RealisedVariable* target, RealisedVariable* source) {
        return makeFlow(target, source, {source}, store, {&on});
    };
    const auto assignment = [&](RealisedVariable* target, RealisedVariable* source) {
        return makeAssignment(target, source, {source}, store);
    };
    int built = 0;
    for (const auto& target : parts) {
        for (const auto& source : parts) {
            const bool isFlow = builds(flow, store, *target, *source);
            EXPECT_EQ(isFlow, builds(assignment, store, *target, *source))
                << toString(target->type()) << " <- " << toString(source->type());
            built += isFlow ? 1 : 0;
        }
    }
    EXPECT_EQ(built, 28);
    // Among the 36 without a flow: numbers into bool, modes into enum, bool into int.
    EXPECT_FALSE(builds(flow, store, *parts[ZarnBoolTag], *parts[ZarnRealTag]));
    EXPECT_FALSE(builds(flow, store, *parts[ZarnEnumTag], *parts[ZarnModeValTag]));
    EXPECT_FALSE(builds(flow, store, *parts[ZarnIntTag], *parts[ZarnBoolTag]));
}

// The set names the slots read, int 1 and 3, and leaves out the target's slot 2. Applying gives 3
// + 4 = 7.
TEST_F(RealisedFlowTest, AModelFlowReadsExactlyTheSlotsOfItsExpression) {
    const auto flow = sumFlow({});
    EXPECT_EQ(flow->refsInAssignment(), (ValueReferenceSet{{ZarnIntTag, 1}, {ZarnIntTag, 3}}));
    flow->applyAssignment();
    EXPECT_EQ(store->getValueDirect<ZarnInt>(2), 7);
    // Printed after the flow was applied, so y already shows its new value.
    EXPECT_EQ(printed(*flow), "y{=7:int} := x{=3:int} + z{=4:int}");
    EXPECT_TRUE(flow->activeIn().empty());

    // The same leaf is listed twice and the sum has a second leaf for x, but all of them mean int
    // slot 1, so the set has one entry.
    IntVariable* once = leaf(x);
    const std::unique_ptr<RealisedFlow> twice(
        makeFlow(leaf(y), new Plus(once, leaf(x)), {once, once}, store, {}));
    EXPECT_EQ(twice->refsInAssignment(), (ValueReferenceSet{{ZarnIntTag, 1}}));
    const std::unique_ptr<RealisedFlow> constant(
        makeFlow(leaf(y), new TypedZarnValue<ZarnInt>(1), {}, store, {}));
    EXPECT_TRUE(constant->refsInAssignment().empty());
}

// Unlike the slot set, the mode list keeps its duplicates and its order: on, off, on comes back
// unchanged.
TEST_F(RealisedFlowTest, ModesAreKeptInOrderAndPrintedAfterTheAssignment) {
    const RealisedMode on(1, "on", INITIAL);
    const RealisedMode off(2, "off", NORMAL);
    const auto flow = sumFlow({&on, &off, &on});
    EXPECT_EQ(flow->activeIn(), (Modes{&on, &off, &on}));
    // A new flow without the repeated mode is printed. It has not been applied, so y still shows
    // 0.
    EXPECT_EQ(printed(*sumFlow({&on, &off})),
              "y{=0:int} := x{=3:int} + z{=4:int} in modes (on: initial mode, off: mode)");
}

TEST_F(RealisedFlowTest, AConnectionFlowCopiesTheSourceSlotConverted) {
    IntVariable* source = leaf(x);
    // Same type on both sides: z goes from 4 to the 3 held by x.
    const std::unique_ptr<RealisedFlow> sameType(makeFlow(leaf(z), source, {source}, store, {}));
    EXPECT_EQ(sameType->refsInAssignment(), (ValueReferenceSet{{ZarnIntTag, 1}}));
    sameType->applyAssignment();
    EXPECT_EQ(store->getValueDirect<ZarnInt>(3), 3);

    IntVariable* intSource = leaf(x);
    const std::unique_ptr<RealisedFlow> toReal(
        makeFlow(new TypedRealisedVariable<ZarnReal>(store, 1, &r), intSource, {intSource}, store, {}));
    toReal->applyAssignment();
    EXPECT_EQ(store->getValueDirect<ZarnReal>(1), 3.0);

    // Real slot 1 holds 3.0 from the flow just applied. It now becomes the source, and -2.9 has to
    // arrive in y truncated toward zero, as -2.
    store->setValue<ZarnReal>(1, -2.9);
    auto* realSource = new TypedRealisedVariable<ZarnReal>(store, 1, &r);
    const std::unique_ptr<RealisedFlow> toInt(makeFlow(leaf(y), realSource, {realSource}, store, {}));
    toInt->applyAssignment();
    EXPECT_EQ(store->getValueDirect<ZarnInt>(2), -2);
}

}  // namespace
