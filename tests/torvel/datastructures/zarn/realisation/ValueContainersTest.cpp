/*
 * Checks the typed value stores below the valuation, and the containers that bundle one store per
 * type. A permanent store numbers its slots from 1 and owns their values, while a temporary store
 * keeps its own writes and asks its parent for the rest. Updating and copying move values between
 * stores: updateWith merges the written pairs, whereas copy replaces the whole content. Printing
 * is compared as exact text, so spacing and type order count.
 */
#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesContainer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace torvel;

// The map iterates in ascending key order, so the result is sorted by reference whatever the order
// of writing.
std::vector<ValueRef> refsOf(const std::map<ValueRef, TypedZarnValue<ZarnInt>>& pairs) {
    std::vector<ValueRef> refs;
    for (const auto& pair : pairs) {
        refs.push_back(pair.first);
    }
    return refs;
}

// A permanent int store holding 10, 20, 30 and a temporary store over it.
class TypedStoresTest : public ::testing::Test {
protected:
    // The part is null throughout this file, as the stores number and hold values without one.
    TypedStoresTest() {
        for (long v : {10L, 20L, 30L}) {
            permanent.addValue(nullptr, v);
        }
    }

    // The temporary store is built with a pointer to the permanent one, so the permanent store
    // must be declared first and is destroyed last.
    DynamicValuesPermanent<ZarnInt> permanent;
    DynamicValuesTemp<ZarnInt> temporary{&permanent};
};

TEST_F(TypedStoresTest, PermanentSlotsAreNumberedInTheOrderAdded) {
    // The fixture has filled slots 1 to 3, so numbering goes on at 4. A slot added without a value
    // takes the type's default, 0 for int.
    EXPECT_EQ(permanent.addValue(nullptr), 4u);
    EXPECT_EQ(permanent.addValue(nullptr, TypedZarnValue<ZarnInt>(50)), 5u);
    EXPECT_EQ(permanent.getValueDirect(2), 20);
    EXPECT_EQ(permanent.getValueDirect(4), 0);
    EXPECT_EQ(permanent.getValue(5).value(), 50);
    EXPECT_EQ(refsOf(permanent.keyValuePairs()), (std::vector<ValueRef>{1, 2, 3, 4, 5}));
}

TEST_F(TypedStoresTest, ATemporaryStoreHoldsOnlyItsOwnWritesOverItsParent) {
    EXPECT_EQ(temporary.getValueDirect(2), 20);
    EXPECT_TRUE(temporary.keyValuePairs().empty());
    // Slot 3 is written before slot 2, and slot 2 twice. The pairs still come out as 2, 3, with
    // the last value 6 for slot 2, and slot 1 falls through to the parent's 10.
    temporary.setValue(3, 7L);
    temporary.setValue(2, TypedZarnValue<ZarnInt>(5));
    temporary.setValue(2, 6L);

    EXPECT_EQ(temporary.getValueDirect(2), 6);
    EXPECT_EQ(temporary.getValueDirect(3), 7);
    EXPECT_EQ(temporary.getValueDirect(1), 10);
    EXPECT_EQ(permanent.getValueDirect(2), 20);
    const auto pairs = temporary.keyValuePairs();
    EXPECT_EQ(refsOf(pairs), (std::vector<ValueRef>{2, 3}));
    EXPECT_EQ(pairs.at(2).value(), 6);
    EXPECT_EQ(temporary.str(), "TODO: Implement string representation of DynamicValuesTemp");
}

TEST_F(TypedStoresTest, UpdateWithWritesTheOtherStoresOwnPairs) {
    DynamicValuesTemp<ZarnInt> changes(&permanent);
    changes.setValue(1, 11L);
    changes.setValue(3, 33L);

    temporary.setValue(1, 5L);
    temporary.setValue(2, 6L);
    // Slot 1 is held by both stores and takes the incoming 11, slot 2 is missing from the changes
    // and keeps 6, and slot 3 is new and becomes 33.
    temporary.updateWith(changes);
    EXPECT_EQ(refsOf(temporary.keyValuePairs()), (std::vector<ValueRef>{1, 2, 3}));
    EXPECT_EQ(temporary.getValueDirect(1), 11);
    EXPECT_EQ(temporary.getValueDirect(2), 6);
    EXPECT_EQ(temporary.getValueDirect(3), 33);

    // Only the pairs that the changes hold themselves are carried over. Slot 2, which they would
    // read through from their parent, stays at 20.
    permanent.updateWith(changes);
    EXPECT_EQ(permanent.getValueDirect(1), 11);
    EXPECT_EQ(permanent.getValueDirect(2), 20);
    EXPECT_EQ(permanent.getValueDirect(3), 33);
}

TEST(PermanentStoreTest, TextFormListsEverySlotWithItsValueInAFieldOfTen) {
    DynamicValuesPermanent<ZarnReal> reals;
    EXPECT_EQ(reals.str(), "  empty");
    EXPECT_TRUE(reals.keyValuePairs().empty());
    reals.addValue(nullptr, 2.5);
    // A space follows the dot, then the value right-aligned in ten characters, so "2.5" has eight
    // spaces before it in total. Lines are joined by a newline and the last one has none.
    EXPECT_EQ(reals.str(), "  1.        2.5");
    reals.addValue(nullptr, -1.0);
    EXPECT_EQ(reals.str(), "  1.        2.5\n  2.         -1");

    DynamicValuesPermanent<ZarnEnum> texts;
    texts.addValue(nullptr);
    DynamicValuesPermanent<ZarnModeVal> modes;
    modes.addValue(nullptr);
    // Without a given value an enum slot holds the empty string and a mode slot a null pointer,
    // which prints as "(null)".
    EXPECT_EQ(texts.getValueDirect(1), "");
    EXPECT_EQ(modes.getValueDirect(1), nullptr);
    EXPECT_EQ(modes.str(), "  1.     (null)");
}

TEST(PermanentContainerTest, CopyTakesOverTheNumberOfSlotsOfEveryType) {
    DynamicValuesContainerPermanent larger;
    larger.addValue<ZarnBool>(nullptr, true);
    larger.addValue<ZarnBool>(nullptr, false);
    larger.addValue<ZarnEnum>(nullptr, std::string("x"));
    DynamicValuesContainerPermanent smaller;
    smaller.addValue<ZarnInt>(nullptr, 1L);

    // The int slot disappears because the larger container has none: copy replaces the stores of
    // all types and does not merge them.
    smaller.copy(larger);
    EXPECT_EQ(smaller.permanentStore<ZarnBool>().size(), 2u);
    EXPECT_TRUE(smaller.getValueDirect<ZarnBool>(1));
    EXPECT_EQ(smaller.getValueDirect<ZarnEnum>(1), "x");
    EXPECT_EQ(smaller.permanentStore<ZarnInt>().size(), 0u);
}

TEST(ContainerPrintingTest, StoresPrintUnderTheirHeadingsAndLayersAboveTheirParents) {
    DynamicValuesContainerPermanent permanent;
    permanent.addValue<ZarnInt>(nullptr, 3L);
    permanent.addValue<ZarnClock>(nullptr, 1.5);
    DynamicValuesContainerTemp layer(&permanent);
    const std::string temporary = "TODO: Implement string representation of DynamicValuesTemp";

    std::ostringstream text;
    permanent.print(text);
    // Every type has a heading even when its store is empty, and modes come last. Each store's
    // text is followed by one newline.
    const std::string permanentText =
        "ZarnBools:\n  empty\n"
        "ZarnClocks:\n  1.        1.5\n"
        "ZarnContinuouses:\n  empty\n"
        "ZarnEnums:\n  empty\n"
        "ZarnInts:\n  1.          3\n"
        "ZarnIntervals:\n  empty\n"
        "ZarnReals:\n  empty\n"
        "ZarnModes:\n  empty\n";
    EXPECT_EQ(text.str(), permanentText);

    std::ostringstream stacked;
    layer.print(stacked);
    std::string layerText = "Stacked values: \n";
    // The headings must follow the same order as in the permanent text, since the two strings are
    // compared whole.
    for (const char* heading : {"ZarnBools:", "ZarnClocks:", "ZarnContinuouses:", "ZarnEnums:", "ZarnInts:",
                                "ZarnIntervals:", "ZarnReals:", "ZarnModes:"}) {
        layerText += std::string(heading) + "\n" + temporary + "\n";
    }
    // A layer prints its own stores first, then a blank line, then the full text of its parent.
    EXPECT_EQ(stacked.str(), layerText + "\n" + permanentText);
}

}  // namespace
