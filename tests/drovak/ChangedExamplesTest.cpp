// The shipped examples with one change each, as a user would make it,
// converted by the program: what the model readers take as the example
// says, and what they refuse, with the exit code and the message.

#include "OutputFiles.h"
#include "ProgramRun.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using drovaktest::ProgramRun;
using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::runDrovak;
using drovaktest::writeFile;

namespace fs = boost::filesystem;

namespace {

const char* const kLargest = "1.7976931348623157e308";

// Copies the example into the folder and converts its property 1 there.
ProgramRun convertCopy(const std::string& example, const TempFolder& scratch,
                       const std::map<std::string, std::pair<std::string, std::string>>& changes = {}) {
    const std::string job = scratch.file(example);
    fs::create_directory(job);
    for (fs::directory_iterator it(std::string(EXAMPLES_DIR) + "/drovak/" + example), end; it != end; ++it) {
        fs::copy_file(it->path(), job + "/" + it->path().filename().string());
    }
    for (const auto& change : changes) {
        const std::string path = job + "/" + change.first;
        std::string text = readFile(path);
        const std::size_t at = text.find(change.second.first);
        EXPECT_NE(at, std::string::npos) << change.second.first;
        if (at != std::string::npos) text.replace(at, change.second.first.size(), change.second.second);
        writeFile(path, text);
    }
    return runDrovak({"-d", example, "-p", "1"}, scratch.path());
}

TEST(ChangedExamplesTest, ReadersTakeWhatTheModelSaysAndRefuseWhatItLeavesOpen) {
    const struct {
        const char* what;
        const char* example;
        const char* file;
        std::string from;
        std::string to;
        int exitCode;
        std::string said;  // a line of standard output or error, when refused
        bool sameChain;    // as the example's, when taken
    } cases[] = {
        // Either would stand for the branch.
        {"branch with a constant and a reference", "degrading-unit", "degrading-unit.xml",
         "<dd_then node_ref=\"s1_next_clear\"/>", "<dd_then node_ref=\"s1_next_clear\" const_value=\"0\"/>", 2,
         "[ERROR] The \"trans\" diagram has a branch of node \"to_worn\" that is both a constant and a reference, in "
         "element \"dd_then\" on line 82",
         false},
        // Attributes and elements in a namespace are others.
        {"node index in a namespace", "degrading-unit", "degrading-unit.xml", "<dd_node id=\"a0\" index=\"4\">",
         "<dd_node xmlns:x=\"urn:x\" id=\"a0\" x:index=\"5\" index=\"4\">", 0, "", true},
        {"gate name in a namespace", "cooling", "cooling.xml", "<gate name=\"cooling\" type=\"OR\">",
         "<gate xmlns:x=\"urn:x\" x:name=\"other\" name=\"cooling\" type=\"OR\">", 0, "", true},
        // Rates count only in the chain, and only where it holds them.
        {"largest rate beside two rates", "degrading-unit", "degrading-unit.xml", "<dd_else const_value=\"0.02\"/>",
         "<dd_else const_value=\"" + std::string(kLargest) + "\"/>", 0, "", false},
        {"largest rate of an event outside the tree", "cooling", "cooling.rates_map", "battery: 0.02\n",
         "battery: 0.02\nspare: " + std::string(kLargest) + "\n", 0, "", true},
        // An event is one element by its name, which also gives its rate.
        {"event without a name", "cooling", "cooling.xml", "<event name=\"pump\"/>", "<event/>", 1,
         "Attribute 'name' missing from event on line 8", false},
    };
    std::map<std::string, std::string> exampleChains;  // property 1's MRMC transitions
    for (const char* example : {"cooling", "degrading-unit"}) {
        const TempFolder scratch;
        const ProgramRun run = convertCopy(example, scratch);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        exampleChains[example] = readFile(scratch.file(std::string(example) + "/rudiz2uve_1.tra"));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder scratch;
        const ProgramRun run = convertCopy(c.example, scratch, {{c.file, {c.from, c.to}}});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        const std::string tra = scratch.file(std::string(c.example) + "/rudiz2uve_1.tra");
        if (c.exitCode != 0) {
            EXPECT_NE(("\n" + run.out + run.err).find("\n" + c.said + "\n"), std::string::npos) << run.out << run.err;
            EXPECT_FALSE(fs::exists(tra));
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out.find("not found"), std::string::npos) << run.out;
            if (c.sameChain) {
                EXPECT_EQ(readFile(tra), exampleChains[c.example]);
            }
        }
    }
}

// The fault tree's chain keeps apart the failures of A and B, whose labels
// differ, and the property's minimisation merges them: their rates, each the
// largest double, add up there.
TEST(ChangedExamplesTest, RatesThatAMinimisationForThePropertyAddsUpPastTheLargestDoubleAreRefused) {
    const TempFolder scratch;
    const std::string job = scratch.file("job");
    fs::create_directory(job);
    writeFile(job + "/tree.xml",
              "<faulttree><gate name='system' type='OR'><event name='A'/><event name='B'/></gate></faulttree>\n");
    writeFile(job + "/tree.rates_map", "A: " + std::string(kLargest) + "\nB: " + std::string(kLargest) + "\n");
    writeFile(job + "/property_checking_record.txt",
              "#TYPE\nDFT\n#MODEL\ntree.xml:\ntree.rates_map:\n#BASEFOLDER\nir\n#INTERMEDIATE\n#LABEL_MAP\n"
              "system:down\nA:a_down\n#PROPERTY_MAP\n((PU [0, 1]) (tt) (system)):1\n((PU [0, 1]) (tt) (A)):2\n"
              "#RECORDS\n");

    ProgramRun run = runDrovak({"-d", "job", "-p", "1"}, scratch.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\nThe rates in the rates-input-file add up past the largest double (about 1.8e308): "
                           "job/tree.rates_map\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists(job + "/rudiz2uve_1.tra"));
    EXPECT_FALSE(fs::exists(job + "/property_checking_conversion_result.txt"));

    // Kept apart, they are written.
    run = runDrovak({"-d", "job", "-p", "2"}, scratch.path());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(readFile(job + "/rudiz2uve_2.tra").find(" 17976931348623157"), std::string::npos);
}

}  // namespace
