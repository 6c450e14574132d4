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

// Fault trees in which A and B fail from the state where nothing has failed,
// converted for a property on A, which keeps their failures apart, and then
// for one on the system, whose minimisation merges them. Rates out of that
// state that add up past the largest double would read "inf" in the written
// chain (as one rate) or in the tools that read it (as the state's total
// rate): the tree is refused with its other errors, before any file of a
// property is written.
TEST(ChangedExamplesTest, FaultTreesWhoseRatesOutOfAStateAddUpPastTheLargestDoubleWriteNothing) {
    const std::string either = "<gate name='system' type='OR'><event name='A'/><event name='B'/></gate>";
    const struct {
        const char* what;
        std::string tree;
        std::string rates;
        bool refused;
    } cases[] = {
        {"1e308 twice", either, "A: 1e308\nB: 1e308\n", true},
        {"1e308 twice before C", "<gate name='system' type='PAND'><gate name='AorB' type='OR'><event name='A'/>"
                                 "<event name='B'/></gate><event name='C'/></gate>",
         "A: 1e308\nB: 1e308\nC: 0.5\n", true},
        {"largest and 1.7e308", either, "A: " + std::string(kLargest) + "\nB: 1.7e308\n", true},
        {"largest twice", either, "A: " + std::string(kLargest) + "\nB: " + std::string(kLargest) + "\n", true},
        // Their sum stays below the largest double.
        {"8e307 twice", either, "A: 8e307\nB: 8e307\n", false},
    };
    const std::vector<std::string> written{"rudiz2uve_1.tra", "rudiz2uve_1.lab", "rudiz2uve_1.init",
                                           "ir/rudiz2uve_1.ir", "property_checking_conversion_result.txt"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder scratch;
        const std::string job = scratch.file("job");
        fs::create_directory(job);
        writeFile(job + "/tree.xml", "<faulttree>" + c.tree + "</faulttree>\n");
        writeFile(job + "/tree.rates_map", c.rates);
        writeFile(job + "/property_checking_record.txt",
                  "#TYPE\nDFT\n#MODEL\ntree.xml:\ntree.rates_map:\n#BASEFOLDER\nir\n#INTERMEDIATE\n#LABEL_MAP\n"
                  "system:down\nA:a_down\n#PROPERTY_MAP\n((PU [0, 1]) (tt) (A)):1\n((PU [0, 1]) (tt) (system)):2\n"
                  "#RECORDS\n");
        const ProgramRun run = runDrovak({"-d", "job", "-p", "1", "-p", "2"}, scratch.path());
        if (c.refused) {
            EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
            EXPECT_NE(run.out.find("\nThe rates in the rates-input-file add up past the largest double (about "
                                   "1.8e308): job/tree.rates_map\n"),
                      std::string::npos)
                << run.out;
            for (const std::string& file : written) EXPECT_FALSE(fs::exists(job + "/" + file)) << file;
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            for (const std::string& file : written) EXPECT_TRUE(fs::exists(job + "/" + file)) << file;
            // 8e307 apart, and their sum where the property merges them.
            EXPECT_NE(readFile(job + "/rudiz2uve_1.tra").find(" 79999999999999998882"), std::string::npos);
            EXPECT_NE(readFile(job + "/rudiz2uve_2.tra").find(" 159999999999999997764"), std::string::npos);
        }
    }
}

}  // namespace
