// Intermediate files per label set: numbering, the listing for the result
// file, repeated label sets, the empty label set and files that could not be
// written.

#include "drovak/outputs/Intermediates.h"

#include "OutputFiles.h"
#include "TestChain.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using drovaktest::TempFolder;
using drovaktest::TestChain;
using drovaktest::readFile;

namespace {

// Bit i of the set for each listed id, over three labels.
boost::dynamic_bitset<> labelSet(std::initializer_list<unsigned> ids) {
    boost::dynamic_bitset<> set(3);
    for (const unsigned id : ids) set.set(id);
    return set;
}

class IntermediatesTest : public testing::Test {
protected:
    IntermediatesTest() {
        labels.add("a", "x");
        labels.add("b", "y");
        labels.add("c", "z");
        intermediates.setWorkingDirectory(folder.path());
        intermediates.setLabelMap(labels);
        chain.addInitialState(0);
    }

    std::string listing() const {
        std::ostringstream out;
        intermediates.writeIrsToFile(out);
        return out.str();
    }

    TempFolder folder;
    LabelMap labels;
    Intermediates intermediates;
    TestChain chain{2, 3};
};

TEST_F(IntermediatesTest, NewLabelSetsGetTheNextNumberAndAreListedByValue) {
    EXPECT_TRUE(intermediates.createIntermediateForLabelSet(chain, labelSet({1})));
    EXPECT_TRUE(intermediates.createIntermediateForLabelSet(chain, labelSet({0, 1})));
    EXPECT_TRUE(intermediates.createIntermediateForLabelSet(chain, labelSet({2})));
    EXPECT_TRUE(intermediates.createIntermediateForLabelSet(chain, labelSet({0, 2})));
    EXPECT_EQ(intermediates.nrNonFullModelIrs(), 4u);
    EXPECT_EQ(listing(), "b:rudiz2uve_1\na,b:rudiz2uve_2\nc:rudiz2uve_3\na,c:rudiz2uve_4\n");
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"rudiz2uve_1.ir", "rudiz2uve_2.ir", "rudiz2uve_3.ir", "rudiz2uve_4.ir"}));
}

TEST_F(IntermediatesTest, RepeatedLabelSetKeepsItsFile) {
    intermediates.createIntermediateForLabelSet(chain, labelSet({1}));
    intermediates.createIntermediateForLabelSet(chain, labelSet({0}));
    // The same set again, for a chain of another property: its file is
    // written anew under the name it is listed with.
    TestChain other(2, 3);
    other.addInitialState(0);
    other.addMarkovianTransition(0, 1, 2.0);
    other.attachLabelToState(1, 0);
    intermediates.createIntermediateForLabelSet(other, labelSet({1}));
    intermediates.createIntermediateForLabelSet(chain, labelSet({2}));

    EXPECT_EQ(intermediates.nrNonFullModelIrs(), 3u);
    EXPECT_EQ(listing(), "a:rudiz2uve_2\nb:rudiz2uve_1\nc:rudiz2uve_3\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"rudiz2uve_1.ir", "rudiz2uve_2.ir", "rudiz2uve_3.ir"}));
    // Labels are named by their input labels.
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.ir")),
              "#INITIALS\ns1\n#LABELING\n1 b\n#TRANSITIONS\ns1 !\n* s2 2.000000\n");
    EXPECT_EQ(readFile(folder.file("rudiz2uve_3.ir")), "#INITIALS\ns1\n#LABELING\n#TRANSITIONS\n");
}

TEST_F(IntermediatesTest, EmptyLabelSetEndsTheProgramBeforeWriting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            drovaktest::removeAtExit(folder);
            intermediates.createIntermediateForLabelSet(chain, labelSet({}));
        },
        testing::ExitedWithCode(1), "^Attempting creation of a model file for an empty label set.\n$");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

TEST_F(IntermediatesTest, OnlyFilesThatWereWrittenAreListed) {
    drovaktest::writeFile(folder.file("blocked"), "");
    intermediates.setWorkingDirectory(folder.file("blocked"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(intermediates.createIntermediateForLabelSet(chain, labelSet({0, 2})));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Not a valid directory: " + folder.file("blocked") + ": Not a directory\n");
    EXPECT_EQ(intermediates.nrNonFullModelIrs(), 0u);
    EXPECT_EQ(listing(), "");
    // The number of the file that was not written goes to the next set.
    intermediates.setWorkingDirectory(folder.path());
    EXPECT_EQ(intermediates.writeIrToFile(chain, labels.getIdToInputLabelMap()), "rudiz2uve_1");
    intermediates.createIntermediateForLabelSet(chain, labelSet({2}));
    EXPECT_EQ(listing(), "c:rudiz2uve_1\n");
}

TEST_F(IntermediatesTest, LabelSetWhoseFileFailsWhenWrittenAgainIsListedNoMore) {
    intermediates.createIntermediateForLabelSet(chain, labelSet({1}));
    intermediates.createIntermediateForLabelSet(chain, labelSet({0}));
    // Writes to the first file now fail as on a full disk.
    boost::filesystem::remove(folder.file("rudiz2uve_1.ir"));
    boost::filesystem::create_symlink("/dev/full", folder.file("rudiz2uve_1.ir"));
    testing::internal::CaptureStderr();
    intermediates.createIntermediateForLabelSet(chain, labelSet({1}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not write " + folder.file("rudiz2uve_1.ir") + ": No space left on device\n");
    // Its number is not handed out again: the next set gets a file of its own.
    intermediates.createIntermediateForLabelSet(chain, labelSet({2}));
    EXPECT_EQ(intermediates.nrNonFullModelIrs(), 2u);
    EXPECT_EQ(listing(), "a:rudiz2uve_2\nc:rudiz2uve_3\n");
    // The link stays.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"rudiz2uve_1.ir", "rudiz2uve_2.ir", "rudiz2uve_3.ir"}));
    EXPECT_EQ(boost::filesystem::read_symlink(folder.file("rudiz2uve_1.ir")).string(), "/dev/full");
}

}  // namespace
