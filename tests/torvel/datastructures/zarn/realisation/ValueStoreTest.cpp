/*
 * Checks the store that holds the variable values of a running model: one permanent layer with
 * optional temporary layers stacked on top. Slots are added to the permanent layer and addressed
 * by type and reference. Reads and writes go to the top layer, and a read that finds nothing there
 * continues downwards. Popping discards a layer's writes, while copyValues and revertTo save and
 * restore the permanent layer alone. Many tests therefore compare a value before, during and after
 * a layer, or around a revert.
 */
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include "LogCapture.h"
#include "RealisationTestParts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using testparts::TestPart;
using testsupport::LogCapture;

// Sums the slots of all types, so a test can show that a call added nothing anywhere and not just
// under the type it named.
std::size_t totalSlots(const GlobalValuation& store) {
    std::size_t total = 0;
// The macro is expanded once per type by the list macro, so a type added to that list is counted
// here without a change.
#define TORVEL_COUNT_SLOTS(T) total += store.numberOfValues<T>();
    TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_COUNT_SLOTS)
#undef TORVEL_COUNT_SLOTS
    return total;
}

// A store with three int slots (10, 20, 30) and one real, enum and mode slot.
class ValueStoreTest : public ::testing::Test {
protected:
    // The tests rely on these counts: int references run from 1 to 3, real, enum and mode have
    // reference 1 only, and bool has no slot.
    ValueStoreTest() {
        for (long v : {10L, 20L, 30L}) {
            store.addValue<ZarnInt>(&intPart, v);
        }
        store.addValue<ZarnReal>(&realPart, 2.5);
        store.addValue<ZarnEnum>(&enumPart, std::string("idle"));
        store.addValue<ZarnModeVal>(&modePart);
    }

    long intValue(ValueRef ref) const { return store.getValueDirect<ZarnInt>(ref); }
    // Reads the value beneath any layers. copyValues copies permanent values only and hands the
    // copy to the caller, so the unique_ptr frees it on return.
    long permanentInt(ValueRef ref) const {
        const std::unique_ptr<DynamicValuesContainerPermanent> copy(store.copyValues());
        return copy->permanentStore<ZarnInt>().getValueDirect(ref);
    }

    const TestPart intPart{"n", ZarnIntTag};
    const TestPart realPart{"r", ZarnRealTag};
    const TestPart enumPart{"e", ZarnEnumTag};
    const TestPart modePart{"m", ZarnModeValTag};
    GlobalValuation store;
};

TEST(GlobalValuationSlotsTest, ReferencesCountFromOnePerTypeIndependently) {
    GlobalValuation store;
    std::vector<std::unique_ptr<TestPart>> parts;
    for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
        parts.push_back(std::make_unique<TestPart>("p", static_cast<ZarnDataTypeTag>(tag)));
    }
    for (const auto& part : parts) {
        // The overload without a template argument takes the type from the part. The first pass
        // gives 1 for each type and the second gives 2, which a counter shared between types could
        // not do.
        EXPECT_EQ(store.addValue(part.get()), 1u) << part->type();
    }
    for (const auto& part : parts) {
        EXPECT_EQ(store.addValue(part.get()), 2u) << part->type();
    }
    // Index and tag agree because the parts were created in tag order. The third int slot leaves
    // the bool count at 2.
    EXPECT_EQ(store.addValue<ZarnInt>(parts[ZarnIntTag].get(), 4L), 3u);
    EXPECT_EQ(store.numberOfValues<ZarnInt>(), 3u);
    EXPECT_EQ(store.numberOfValues<ZarnBool>(), 2u);
}

TEST(GlobalValuationSlotsTest, NewSlotsHoldTheTypesDefaultOrTheGivenValue) {
    GlobalValuation store;
    const TestPart clock("c", ZarnClockTag);
    const TestPart text("e", ZarnEnumTag);
    const TestPart mode("m", ZarnModeValTag);
    const TestPart number("n", ZarnIntTag);
    const TypedZarnValue<ZarnInt> seven(7);

    // The slots are added through the three forms used here: by part alone, by type with a raw
    // value, and by part with a value object.
    const ValueRef c = store.addValue(&clock);
    const ValueRef derivative = store.addValue<ZarnClock>(&clock, 1.0);
    const ValueRef e = store.addValue(&text);
    const ValueRef m = store.addValue(&mode);
    const ValueRef n = store.addValue(&number, &seven);

    EXPECT_EQ(store.getValueDirect<ZarnClock>(c), 0.0);
    EXPECT_EQ(store.getValueDirect<ZarnClock>(derivative), 1.0);
    EXPECT_EQ(store.getValueDirect<ZarnEnum>(e), "");
    EXPECT_EQ(store.getValueDirect<ZarnModeVal>(m), nullptr);
    EXPECT_EQ(store.getValueDirect<ZarnInt>(n), 7);
}

TEST(GlobalValuationSlotsTest, TagsAboveSevenAddReadAndWriteNothing) {
    GlobalValuation store;
    const TestPart unknown("u", static_cast<ZarnDataTypeTag>(8));
    const TypedZarnValue<ZarnInt> value(5);
    // The typed call succeeds despite the unknown tag, because its template argument and not the
    // part selects the store. This one bool slot is the total expected below.
    store.addValue<ZarnBool>(&unknown, true);

    // Slots start at 1, so 0 is free to mean that nothing was added.
    EXPECT_EQ(store.addValue(&unknown), 0u);
    EXPECT_EQ(store.addValue(&unknown, &value), 0u);
    LogCapture log("root.val");
    EXPECT_EQ(store.getValue(static_cast<ZarnDataTypeTag>(8), 1), nullptr);
    store.setValue(static_cast<ZarnDataTypeTag>(8), 1, &value);

    // The read logs before it finds no type for the tag. The name is empty, which leaves two
    // spaces in the message, and the write logs nothing here.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"TRACE Looking up value of  1"});
    EXPECT_EQ(totalSlots(store), 1u);
    EXPECT_TRUE(store.getValueDirect<ZarnBool>(1));
}

TEST(GlobalValuationSlotsTest, UntypedValuesMustHaveTheNamedType) {
    GlobalValuation store;
    const TestPart number("n", ZarnIntTag);
    const TypedZarnValue<ZarnReal> real(1.5);
    store.addValue(&number);

    // A real value is not converted to int, and null is refused in the same way. The checks come
    // before any change, so there is still one slot and it still holds 0.
    EXPECT_THROW(store.addValue(&number, &real), std::invalid_argument);
    EXPECT_THROW(store.addValue(&number, nullptr), std::invalid_argument);
    EXPECT_THROW(store.setValue(ZarnIntTag, 1, &real), std::invalid_argument);
    EXPECT_EQ(store.numberOfValues<ZarnInt>(), 1u);
    EXPECT_EQ(store.getValueDirect<ZarnInt>(1), 0);
}

TEST_F(ValueStoreTest, UntypedReadsLogAndReturnTheStoredValueItself) {
    LogCapture log("root.val");
    const ZarnValue* value = store.getValue(ZarnIntTag, 2);

    EXPECT_EQ(log.lines(), std::vector<std::string>{"TRACE Looking up value of ZarnInt 2"});
    // Both sides are compared as pointers to the base class, which shows that the untyped and
    // typed reads reach the same stored object.
    EXPECT_EQ(value, static_cast<const ZarnValue*>(&store.getValue<ZarnInt>(2)));
    EXPECT_EQ(dynamic_cast<const TypedZarnValue<ZarnInt>&>(*value).value(), 20);
    // The raw read hands out the stored raw value, not a copy.
    EXPECT_EQ(&store.getValueDirect<ZarnReal>(1), &store.getValue<ZarnReal>(1).value());
}

TEST_F(ValueStoreTest, PermanentWritesLogAlikeAndTemporaryWritesNotAtAll) {
    LogCapture log("root.val.dvp");
    // The three writes use a raw value, a value object and an untyped pointer, and must produce
    // the same form of message.
    store.setValue<ZarnInt>(2, 5L);
    store.setValue<ZarnInt>(3, TypedZarnValue<ZarnInt>(6));
    const TypedZarnValue<ZarnReal> real(0.5);
    store.setValue(ZarnRealTag, 1, &real);
    store.pushTemporaryValuation();
    // This write goes to the layer, so it adds no fourth message and is gone after the pop,
    // leaving 5 in slot 2.
    store.setValue<ZarnInt>(2, 9L);
    store.popTemporaryValuation();

    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "TRACE Permanent container of type int: Updating reference 2",
                               "TRACE Permanent container of type int: Updating reference 3",
                               "TRACE Permanent container of type real: Updating reference 1",
                           }));
    EXPECT_EQ(intValue(2), 5);
    EXPECT_EQ(intValue(3), 6);
    EXPECT_EQ(store.getValueDirect<ZarnReal>(1), 0.5);
}

TEST_F(ValueStoreTest, PoppingALayerRestoresTheValueAndThePermanentValueNeverChanges) {
    store.pushTemporaryValuation();
    EXPECT_EQ(intValue(2), 20);
    store.setValue<ZarnInt>(2, 5L);
    store.setValue<ZarnEnum>(1, std::string("busy"));
    EXPECT_EQ(intValue(2), 5);
    EXPECT_EQ(store.getValueDirect<ZarnEnum>(1), "busy");
    // The layer hides 20 behind 5, and the copy shows that the permanent slot was not overwritten
    // meanwhile.
    EXPECT_EQ(permanentInt(2), 20);
    // Slot 1 was not written in the layer, so the read passes through to the permanent 10.
    EXPECT_EQ(intValue(1), 10);

    store.popTemporaryValuation();
    EXPECT_EQ(intValue(2), 20);
    EXPECT_EQ(store.getValueDirect<ZarnEnum>(1), "idle");
    EXPECT_EQ(store.depth(), 1u);
}

TEST_F(ValueStoreTest, TheLastWriteWinsInEveryLayer) {
    store.pushTemporaryValuation();
    store.setValue<ZarnInt>(2, 5L);
    store.setValue<ZarnInt>(2, 7L);
    EXPECT_EQ(intValue(2), 7);
    store.popTemporaryValuation();

    // The same two writes are repeated without a layer, where they replace the permanent value for
    // good.
    store.setValue<ZarnInt>(2, 5L);
    store.setValue<ZarnInt>(2, 7L);
    EXPECT_EQ(intValue(2), 7);
}

TEST_F(ValueStoreTest, StackedLayersHideAndRevealInOrder) {
    store.pushTemporaryValuation();
    store.setValue<ZarnInt>(2, 5L);
    store.pushTemporaryValuation();
    // The permanent layer counts as one, so two pushes give a depth of 3.
    EXPECT_EQ(store.depth(), 3u);
    EXPECT_EQ(intValue(2), 5);
    store.setValue<ZarnInt>(2, 6L);
    // Slot 3 is written in the upper layer only. One pop therefore takes it straight from 8 to 30,
    // while slot 2 goes from 6 to the lower layer's 5 and then to 20.
    store.setValue<ZarnInt>(3, 8L);
    EXPECT_EQ(intValue(2), 6);

    store.popTemporaryValuation();
    EXPECT_EQ(intValue(2), 5);
    EXPECT_EQ(intValue(3), 30);
    store.popTemporaryValuation();
    EXPECT_EQ(intValue(2), 20);
}

TEST_F(ValueStoreTest, ALayerLaidAgainStartsEmpty) {
    for (int round = 0; round < 3; ++round) {
        store.pushTemporaryValuation();
        store.pushTemporaryValuation();
        // From the second round on, a layer that kept old entries would show the previous round's
        // number here, for example 0 in round 1, and not 20.
        EXPECT_EQ(intValue(2), 20) << round;
        EXPECT_EQ(store.getValueDirect<ZarnEnum>(1), "idle") << round;
        store.setValue<ZarnInt>(2, round);
        store.setValue<ZarnEnum>(1, std::string("round ") + std::to_string(round));
        store.popTemporaryValuation();
        store.popTemporaryValuation();
    }
    EXPECT_EQ(intValue(2), 20);
}

TEST_F(ValueStoreTest, SlotsAddedUnderALayerAreReadThroughIt) {
    store.pushTemporaryValuation();
    // A new slot goes into the permanent layer even while a temporary one is on top. It takes
    // reference 4 after the three existing ones and survives the pop with its value.
    const ValueRef added = store.addValue<ZarnInt>(&intPart, 40L);
    EXPECT_EQ(added, 4u);
    EXPECT_EQ(intValue(added), 40);
    store.popTemporaryValuation();
    EXPECT_EQ(intValue(added), 40);
}

TEST_F(ValueStoreTest, OnlyTemporaryLayersArePopped) {
    // The permanent layer cannot be popped, so the depth does not fall below 1. The failed call
    // leaves the store usable, as the push and pop after it show.
    EXPECT_THROW(store.popTemporaryValuation(), std::logic_error);
    store.pushTemporaryValuation();
    store.popTemporaryValuation();
    EXPECT_THROW(store.popTemporaryValuation(), std::logic_error);
    EXPECT_EQ(store.depth(), 1u);
}

TEST_F(ValueStoreTest, SlotsOutsideTheirTypesRangeAreRefused) {
    LogCapture log("root.val.dvp");
    // Reference 0 and the first one past the end are both refused. The range belongs to the type:
    // 4 is too high for the three ints, 2 for the single real and 1 for bool, which has no slots.
    EXPECT_THROW(store.getValueDirect<ZarnInt>(0), std::out_of_range);
    EXPECT_THROW(store.getValueDirect<ZarnInt>(4), std::out_of_range);
    EXPECT_THROW(store.setValue<ZarnReal>(2, 1.0), std::out_of_range);
    EXPECT_THROW(store.setValue<ZarnInt>(0, 1L), std::out_of_range);
    EXPECT_THROW(store.getValueDirect<ZarnBool>(1), std::out_of_range);
    // A refused write is no update.
    EXPECT_TRUE(log.lines().empty());
}

// A trial step in a temporary layer must fail where the real step fails.
TEST_F(ValueStoreTest, TemporaryLayersRefuseTheSlotsThePermanentLayerRefuses) {
    // With two layers the upper one has another temporary layer as its parent, so the range check
    // has to reach the permanent store through both.
    store.pushTemporaryValuation();
    store.pushTemporaryValuation();
    for (ValueRef missing : {ValueRef(0), ValueRef(4)}) {
        SCOPED_TRACE(missing);
        EXPECT_THROW(store.setValue<ZarnInt>(missing, 5L), std::out_of_range);
        EXPECT_THROW(store.setValue<ZarnInt>(missing, TypedZarnValue<ZarnInt>(5)), std::out_of_range);
        EXPECT_THROW(store.getValueDirect<ZarnInt>(missing), std::out_of_range);
    }
    EXPECT_THROW(store.setValue<ZarnBool>(1, true), std::out_of_range);
    // Existing slots, and slots added while the layers lie, stay writable.
    store.setValue<ZarnInt>(3, 5L);
    // This takes reference 4, which was refused a moment ago. The range thus follows the current
    // number of permanent slots and is not fixed when a layer is pushed.
    const ValueRef added = store.addValue<ZarnInt>(&intPart, 40L);
    store.setValue<ZarnInt>(added, 41L);
    EXPECT_EQ(intValue(3), 5);
    EXPECT_EQ(intValue(added), 41);
    store.popTemporaryValuation();
    store.popTemporaryValuation();
    // The 41 was held by the layer, so popping leaves the 40 the slot was added with.
    EXPECT_EQ(intValue(added), 40);
}

TEST_F(ValueStoreTest, AWriteHeldForASlotThatRevertingRemovedIsNoLongerRead) {
    // The copy is taken before the slot is added, so reverting to it shrinks the int store from
    // four slots back to three.
    const std::unique_ptr<DynamicValuesContainerPermanent> saved(store.copyValues());
    const ValueRef added = store.addValue<ZarnInt>(&intPart, 40L);
    store.pushTemporaryValuation();
    store.setValue<ZarnInt>(added, 41L);
    // The layer still holds 41 for reference 4, but the permanent slot is gone. The read must
    // throw and not return the leftover value.
    store.revertTo(saved.get());
    EXPECT_THROW(store.getValueDirect<ZarnInt>(added), std::out_of_range);
    store.popTemporaryValuation();
}

TEST_F(ValueStoreTest, RevertToRestoresEveryValueAndTheNumberOfSlots) {
    const std::unique_ptr<DynamicValuesContainerPermanent> saved(store.copyValues());
    store.setValue<ZarnInt>(1, 11L);
    store.setValue<ZarnReal>(1, 7.0);
    store.setValue<ZarnEnum>(1, std::string("busy"));
    // Besides changing values, the test adds an int and a bool slot. Reverting removes both, so
    // int is back at 3 slots and bool at 0.
    store.addValue<ZarnInt>(&intPart, 40L);
    store.addValue<ZarnBool>(&intPart, true);

    store.revertTo(saved.get());
    EXPECT_EQ(intValue(1), 10);
    EXPECT_EQ(store.getValueDirect<ZarnReal>(1), 2.5);
    EXPECT_EQ(store.getValueDirect<ZarnEnum>(1), "idle");
    EXPECT_EQ(store.numberOfValues<ZarnInt>(), 3u);
    EXPECT_EQ(store.numberOfValues<ZarnBool>(), 0u);

    // The copy is the caller's and unchanged by later writes.
    store.setValue<ZarnInt>(1, 12L);
    // revertTo copies out of the saved values and leaves them with their owner, so the same copy
    // can serve for another revert.
    EXPECT_EQ(saved->permanentStore<ZarnInt>().getValueDirect(1), 10);
    EXPECT_EQ(saved->permanentStore<ZarnInt>().size(), 3u);
}

TEST_F(ValueStoreTest, RevertToLeavesTemporaryLayersAlone) {
    const std::unique_ptr<DynamicValuesContainerPermanent> saved(store.copyValues());
    store.setValue<ZarnInt>(1, 11L);
    store.pushTemporaryValuation();
    store.setValue<ZarnInt>(2, 5L);
    // A copy taken while a layer is on top shows 20 for slot 2, not the layer's 5.
    const std::unique_ptr<DynamicValuesContainerPermanent> withoutLayer(store.copyValues());
    EXPECT_EQ(withoutLayer->permanentStore<ZarnInt>().getValueDirect(2), 20);

    // The revert acts beneath the layer: slot 1 falls through to the restored 10, while slot 2
    // still shows the layer's 5 until the pop.
    store.revertTo(saved.get());
    EXPECT_EQ(intValue(1), 10);
    EXPECT_EQ(intValue(2), 5);
    store.popTemporaryValuation();
    EXPECT_EQ(intValue(2), 20);
}

TEST_F(ValueStoreTest, ModeSlotsHoldTheRealisedModeItself) {
    // The slot stores the address of the mode, so the mode must outlive any use of the value read
    // back.
    const RealisedMode on(3, "on", INITIAL);
    store.setValue<ZarnModeVal>(1, &on);
    EXPECT_EQ(store.getValueDirect<ZarnModeVal>(1), &on);
    store.pushTemporaryValuation();
    // Null is a value like any other and not a sign of a missing entry. In the layer it hides the
    // mode below, where a read that took null for "not written" would fall through to it.
    store.setValue<ZarnModeVal>(1, nullptr);
    EXPECT_EQ(store.getValueDirect<ZarnModeVal>(1), nullptr);
    store.popTemporaryValuation();
    EXPECT_EQ(store.getValueDirect<ZarnModeVal>(1), &on);
}

}  // namespace
