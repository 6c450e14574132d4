/*
 * Checks that a reference splits its text at the first dot into head and rest, and that
 * getSubReference drops the head to move one step down a dotted path. The parameterized cases
 * cover single splits, and the last test follows a whole path.
 */
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using torvel::ZarnReference;

namespace {

std::string textOf(const ZarnReference& reference) {
    std::ostringstream text;
    text << reference;
    return text.str();
}

struct SplitCase {
    std::string text;
    std::string head;
    std::string rest;
    bool dotted;
};

// GoogleTest finds this by argument-dependent lookup and shows the text of a failing case instead
// of its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ZarnReferenceSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ZarnReferenceSplitTest, SplitsAtFirstDotAndPrintsItsText) {
    const SplitCase& c = GetParam();
    const ZarnReference reference(c.text);
    EXPECT_EQ(reference.head, c.head);
    EXPECT_EQ(reference.rest, c.rest);
    EXPECT_EQ(reference.dotted, c.dotted);
    EXPECT_EQ(textOf(reference), c.text);
}

// ".x" and "x" have the same head and rest, so the dotted flag alone tells them apart and lets the
// original text be printed again.
INSTANTIATE_TEST_SUITE_P(Texts, ZarnReferenceSplitTest,
                         ::testing::Values(SplitCase{"x", "", "x", false},
                                           SplitCase{"sub.x", "sub", "x", true},
                                           SplitCase{"a.b.c", "a", "b.c", true},
                                           SplitCase{".x", "", "x", true},
                                           SplitCase{"x.", "x", "", true},
                                           SplitCase{"", "", "", false}));

TEST(ZarnReferenceTest, SubReferencesWalkDownTheDottedPath) {
    const ZarnReference reference("a.b.c");

    const ZarnReference first = reference.getSubReference();
    EXPECT_EQ(first.head, "b");
    EXPECT_EQ(first.rest, "c");
    EXPECT_TRUE(first.dotted);

    // Once no dot is left, the remaining name moves into rest and head becomes empty.
    const ZarnReference second = first.getSubReference();
    EXPECT_EQ(second.head, "");
    EXPECT_EQ(second.rest, "c");
    EXPECT_FALSE(second.dotted);

    // A plain name keeps giving itself.
    const ZarnReference third = second.getSubReference();
    EXPECT_EQ(third.head, "");
    EXPECT_EQ(third.rest, "c");
    EXPECT_FALSE(third.dotted);

    EXPECT_EQ(textOf(reference), "a.b.c");  // unchanged by the walk
}

}  // namespace
