/*
 * Checks the leaves of expression trees that stand for a slot in a valuation store. A leaf holds a
 * slot number, a part and a shared pointer to the store, and it looks the value up when it is
 * evaluated or printed. The tests therefore change the store behind an existing leaf, by writing,
 * layering or dropping the fixture's own pointer, and then evaluate the leaf again.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "../syntax/RecordingVisitor.h"
#include "LogCapture.h"
#include "RealisationTestParts.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace {

using namespace torvel;
using testparts::TestPart;
using testsupport::printed;

template <class T>
using Variable = std::unique_ptr<TypedRealisedVariable<T>>;

// Slots: int n = 3, bool on = true, enum e = "idle", mode m (empty).
class RealisedVariableTest : public ::testing::Test {
protected:
    // One slot per type is added, so each of them has reference 1 within its own type. The mode
    // slot gets no value and starts as a null pointer.
    RealisedVariableTest() {
        store->addValue<ZarnInt>(&n, 3L);
        store->addValue<ZarnBool>(&on, true);
        store->addValue<ZarnEnum>(&e, std::string("idle"));
        store->addValue<ZarnModeVal>(&m);
    }

    // The default reference 1 fits the fixture, where each type has a single slot. T must match
    // the type the part's slot was added with, because it selects the store that is read.
    template <class T>
    Variable<T> variable(const TestPart& part, ValueRef ref = 1) {
        return std::make_unique<TypedRealisedVariable<T>>(store, ref, &part);
    }

    const TestPart n{"n", ZarnIntTag};
    const TestPart on{"on", ZarnBoolTag};
    const TestPart e{"e", ZarnEnumTag};
    const TestPart m{"m", ZarnModeValTag};
    ValuationPtr store = std::make_shared<GlobalValuation>();
};

TEST_F(RealisedVariableTest, MakeValueReferenceGivesTheTypedLeafOfATag) {
    testsupport::LogCapture log("root");
    for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
        // Slot 2 does not exist for any type here and the part is an int for every tag, so
        // building a leaf checks neither against the store.
        const std::unique_ptr<RealisedVariable> leaf(
            makeValueReference(static_cast<ZarnDataTypeTag>(tag), store, 2, &n));
        // The assertion ends the test on null, before the lines below dereference the leaf.
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->type(), tag);
        EXPECT_EQ(leaf->index, 2u);
        EXPECT_EQ(leaf->part, &n);
        EXPECT_EQ(leaf->valuation, store);
    }
    // The valid tags are 0 to 7, so 8 is the first one past the end. Refusal is a null result
    // without a log line.
    for (unsigned int tag : {8u, 9u, 1000u}) {
        EXPECT_EQ(makeValueReference(static_cast<ZarnDataTypeTag>(tag), store, 1, &n), nullptr);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RealisedVariableTest, EvaluatesTheSlotThroughTheTopLayer) {
    const auto leaf = variable<ZarnInt>(n);
    EXPECT_EQ(leaf->evaluateDirect(), 3);
    store->pushTemporaryValuation();
    store->setValue<ZarnInt>(1, 8L);
    EXPECT_EQ(leaf->evaluateDirect(), 8);
    // The result is a new object owned by the caller. It holds 8, the value in the layer at the
    // time of the call.
    const std::unique_ptr<TypedZarnValue<ZarnInt>> result(leaf->evaluationResultTyped());
    EXPECT_EQ(result->value(), 8);
    store->popTemporaryValuation();
    EXPECT_EQ(leaf->evaluateDirect(), 3);
}

TEST_F(RealisedVariableTest, ClonesReadTheSameSlotAndKeepTheStoreAlive) {
    const auto leaf = variable<ZarnInt>(n);
    std::unique_ptr<TypedRealisedVariable<ZarnInt>> copy(leaf->clone());
    EXPECT_EQ(copy->index, leaf->index);
    EXPECT_EQ(copy->part, leaf->part);
    store->setValue<ZarnInt>(1, 4L);
    EXPECT_EQ(copy->evaluateDirect(), 4);
    // Deleting the clone must leave the part and the store usable for the original leaf.
    copy.reset();
    EXPECT_EQ(leaf->evaluateDirect(), 4);

    // The weak pointer observes the store without owning it. After the fixture gives up its share,
    // the leaf's share alone keeps the store alive and readable.
    const std::weak_ptr<GlobalValuation> watch = store;
    store.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(leaf->evaluateDirect(), 4);
}

TEST_F(RealisedVariableTest, CloneOverChildrenIgnoresTheList) {
    const auto leaf = variable<ZarnInt>(n);
    const auto child = std::make_unique<TypedZarnValue<ZarnInt>>(9);
    // A leaf has no children to replace, so the clone is again a leaf on slot 1. The child stays
    // owned by the test; a clone that adopted it would cause a double delete.
    const std::unique_ptr<TypedRealisedVariable<ZarnInt>> copy(leaf->clone({child.get()}));
    EXPECT_EQ(copy->index, leaf->index);
    EXPECT_EQ(copy->evaluateDirect(), 3);
    EXPECT_EQ(child->value(), 9);
}

TEST_F(RealisedVariableTest, EnumerationLiteralsAreReturnedAsCopies) {
    const auto leaf = variable<ZarnEnum>(e);
    // The string is kept across the write below, so it still reads "idle" while a new evaluation
    // gives "busy".
    const std::string before = leaf->evaluateDirect();
    store->setValue<ZarnEnum>(1, std::string("busy"));
    EXPECT_EQ(before, "idle");
    EXPECT_EQ(leaf->evaluateDirect(), "busy");
}

TEST_F(RealisedVariableTest, ModeLeavesYieldTheModeItself) {
    const RealisedMode running(4, "running", NORMAL);
    const auto leaf = variable<ZarnModeVal>(m);
    // A mode slot without a mode prints as "(null)", so printing a leaf does not require the slot
    // to be filled first.
    EXPECT_EQ(printed(*leaf), "m{=(null):mode}");
    store->setValue<ZarnModeVal>(1, &running);
    EXPECT_EQ(leaf->evaluateDirect(), &running);
    EXPECT_EQ(printed(*leaf), "m{=running:mode}");
}

TEST_F(RealisedVariableTest, PrintsNameValueAndKeyword) {
    // The value is printed in its raw form, which is why the true bool in the next case appears as
    // 1.
    EXPECT_EQ(printed(*variable<ZarnInt>(n)), "n{=3:int}");
    EXPECT_EQ(printed(*variable<ZarnBool>(on)), "on{=1:bool}");
    EXPECT_EQ(printed(*variable<ZarnEnum>(e)), "e{=idle:enum}");
}

TEST_F(RealisedVariableTest, VisitorsSeeARealisedVariable) {
    const auto leaf = variable<ZarnInt>(n);
    testparts::RecordingVisitor visitor(leaf.get());
    // The visitor is set up to return this leaf, and accept passes the visitor's result through.
    EXPECT_EQ(leaf->accept(&visitor), leaf.get());
    EXPECT_EQ(visitor.calls, std::vector<std::string>{"realised"});
    EXPECT_EQ(visitor.nodes[0], static_cast<const RealisedVariable*>(leaf.get()));
}

}  // namespace
