// Label ids, the four views of the map, repeated input labels and simple
// labels shared by two ids.

#include "drovak/outputs/LabelMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The input labels are added out of alphabetical order, so ids taken from the sorted keys of a
// std::map would differ: "zeta" sorts last but has id 0.
TEST(LabelMapTest, IdsFollowTheOrderOfAdding) {
    LabelMap labels;
    EXPECT_TRUE(labels.add("zeta", "z"));
    EXPECT_TRUE(labels.add("alpha", "a"));
    // An empty simple label is accepted and later serves as a key like the others.
    EXPECT_TRUE(labels.add("omega", ""));
    EXPECT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels.getLabelToIdMap(), (std::map<std::string, unsigned>{{"alpha", 1}, {"omega", 2}, {"zeta", 0}}));
    EXPECT_EQ(labels.getIdToSimpleLabelMap(), (std::map<unsigned, std::string>{{0, "z"}, {1, "a"}, {2, ""}}));
    EXPECT_EQ(labels.getIdToInputLabelMap(), (std::map<unsigned, std::string>{{0, "zeta"}, {1, "alpha"}, {2, "omega"}}));
    EXPECT_EQ(labels.getSimpleLabelToIdMap(), (std::map<std::string, unsigned>{{"", 2}, {"a", 1}, {"z", 0}}));

    // Copies are independent.
    LabelMap copy = labels;
    copy.add("beta", "b");
    EXPECT_EQ(labels.size(), 3u);
    EXPECT_EQ(copy.getIdToSimpleLabelMap().at(3), "b");
}

TEST(LabelMapTest, RepeatedInputLabelKeepsItsFirstMapping) {
    LabelMap labels;
    labels.add("a", "x");
    labels.add("b", "y");
    testing::internal::CaptureStderr();
    // The refused call leaves no trace: "a" keeps "x", "z" appears in no view, and no id is used
    // up, so "c" gets 2.
    EXPECT_FALSE(labels.add("a", "z"));
    const std::string warning = testing::internal::GetCapturedStderr();
    // rfind with position 0 matches at the start alone, which makes this a prefix test.
    EXPECT_EQ(warning.rfind("[WARNING] ", 0), 0u) << warning;
    EXPECT_NE(warning.find("'a'"), std::string::npos) << warning;
    labels.add("c", "w");

    EXPECT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels.getLabelToIdMap(), (std::map<std::string, unsigned>{{"a", 0}, {"b", 1}, {"c", 2}}));
    EXPECT_EQ(labels.getIdToSimpleLabelMap(), (std::map<unsigned, std::string>{{0, "x"}, {1, "y"}, {2, "w"}}));
    EXPECT_EQ(labels.getSimpleLabelToIdMap(), (std::map<std::string, unsigned>{{"w", 2}, {"x", 0}, {"y", 1}}));
}

TEST(LabelMapTest, SharedSimpleLabelEndsTheProgramWhenTheSimpleLabelsAreMapped) {
    // In this style the child process runs the test anew from its start, so the labels are added
    // there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LabelMap labels;
    EXPECT_TRUE(labels.add("b", "y"));
    EXPECT_TRUE(labels.add("c", "x"));
    // add accepts a simple label that is already taken, and the views keyed by id still work. The
    // clash ends the program only when simple labels become keys, where "x" would need both id 1
    // and id 2.
    EXPECT_TRUE(labels.add("a", "x"));
    EXPECT_EQ(labels.getIdToInputLabelMap().size(), 3u);
    // The message lists the input labels by id, so 'c' comes before 'a'.
    EXPECT_EXIT(labels.getSimpleLabelToIdMap(), testing::ExitedWithCode(1),
                "^Same label descriptors pointing to different id\\. The simple label 'x' is that of the input "
                "labels 'c' \\(id 1\\) and 'a' \\(id 2\\)\\.\n$");
}

}  // namespace
