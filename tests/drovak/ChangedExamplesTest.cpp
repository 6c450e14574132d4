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

// The first occurrence of from in one file of an example becomes to.
struct Change {
    const char* file;
    std::string from;
    std::string to;
};

// Copies the example into the folder, changes it and converts its property 1
// there.
ProgramRun convertCopy(const std::string& example, const TempFolder& scratch,
                       const std::vector<Change>& changes = {}) {
    const std::string job = scratch.file(example);
    fs::create_directory(job);
    for (fs::directory_iterator it(std::string(EXAMPLES_DIR) + "/drovak/" + example), end; it != end; ++it) {
        fs::copy_file(it->path(), job + "/" + it->path().filename().string());
    }
    for (const Change& change : changes) {
        const std::string path = job + "/" + change.file;
        std::string text = readFile(path);
        const std::size_t at = text.find(change.from);
        EXPECT_NE(at, std::string::npos) << change.from;
        if (at != std::string::npos) text.replace(at, change.from.size(), change.to);
        writeFile(path, text);
    }
    return runDrovak({"-d", example, "-p", "1"}, scratch.path());
}

std::string repeated(const std::string& text, unsigned count) {
    std::string all;
    for (unsigned i = 0; i < count; ++i) all += text;
    return all;
}

TEST(ChangedExamplesTest, ReadersTakeWhatTheModelSaysAndRefuseWhatItLeavesOpen) {
    // A document type before the document element.
    const auto withDocumentType = [](const char* file, const char* root, const std::string& documentType) {
        return Change{file, root, documentType + "\n" + root};
    };
    const struct {
        const char* what;
        const char* example;
        std::vector<Change> changes;
        int exitCode;
        std::string said;  // a line of standard output or error, when refused
        bool sameChain;    // as the example's, when taken
    } cases[] = {
        // Either would stand for the branch.
        {"branch with a constant and a reference", "degrading-unit",
         {{"degrading-unit.xml", "<dd_then node_ref=\"s1_next_clear\"/>",
           "<dd_then node_ref=\"s1_next_clear\" const_value=\"0\"/>"}},
         2,
         "[ERROR] The \"trans\" diagram has a branch of node \"to_worn\" that is both a constant and a reference, in "
         "element \"dd_then\" on line 82",
         false},
        // Attributes and elements in a namespace are others.
        {"node index in a namespace", "degrading-unit",
         {{"degrading-unit.xml", "<dd_node id=\"a0\" index=\"4\">",
           "<dd_node xmlns:x=\"urn:x\" id=\"a0\" x:index=\"5\" index=\"4\">"}},
         0, "", true},
        {"gate name in a namespace", "cooling",
         {{"cooling.xml", "<gate name=\"cooling\" type=\"OR\">",
           "<gate xmlns:x=\"urn:x\" x:name=\"other\" name=\"cooling\" type=\"OR\">"}},
         0, "", true},
        // Rates count only in the chain, and only where it holds them.
        {"largest rate beside two rates", "degrading-unit",
         {{"degrading-unit.xml", "<dd_else const_value=\"0.02\"/>",
           "<dd_else const_value=\"" + std::string(kLargest) + "\"/>"}},
         0, "", false},
        {"largest rate of an event outside the tree", "cooling",
         {{"cooling.rates_map", "battery: 0.02\n", "battery: 0.02\nspare: " + std::string(kLargest) + "\n"}}, 0, "",
         true},
        // An event is one element by its name, which also gives its rate.
        {"event without a name", "cooling", {{"cooling.xml", "<event name=\"pump\"/>", "<event/>"}}, 1,
         "Attribute 'name' missing from event on line 8", false},
        // A default that the document type gives reads as written.
        {"gate name from a default with an entity", "cooling",
         {withDocumentType("cooling.xml", "<faulttree>",
                           "<!DOCTYPE faulttree [<!ENTITY c \"cooling\"> <!ATTLIST gate name CDATA \"&c;\">]>"),
          {"cooling.xml", "<gate name=\"cooling\" type=\"OR\">", "<gate type=\"OR\">"}},
         0, "", true},
        {"label from a default with a reference", "degrading-unit",
         {withDocumentType("degrading-unit.xml", "<dump>", "<!DOCTYPE dump [<!ATTLIST dd label CDATA \"f&amp;x\">]>"),
          {"degrading-unit.xml", "<dd type=\"atomic_prop\" label=\"failed\">", "<dd type=\"atomic_prop\">"},
          {"property_checking_record.txt", "broken:failed", "broken:f&x"}},
         0, "", true},
        // The parser reports the errors and goes on: the name would be
        // "pump", the node would have its "id".
        {"entity not declared in an entity in a name", "cooling",
         {withDocumentType("cooling.xml", "<faulttree>",
                           "<!DOCTYPE faulttree SYSTEM \"faulttree.dtd\" [<!ENTITY p \"pump&suffix;\">]>"),
          {"cooling.xml", "<event name=\"pump\"/>", "<event name=\"&p;\"/>"}},
         5, "cooling/cooling.xml:9: parser error : Entity 'suffix' not defined", false},
        {"prefix not declared in a node", "degrading-unit",
         {{"degrading-unit.xml", "<dd_node id=\"a0\" index=\"4\">", "<dd_node id=\"a0\" y:id=\"a1\" index=\"4\">"}},
         2,
         "[ERROR] Could not load file: the XML parser reported an error: Namespace prefix y for id on dd_node is not "
         "defined, on line 96",
         false},
        // 105 times 10,000 bytes pass the bound of 1 MB.
        {"entities that stand for too much text", "cooling",
         {withDocumentType("cooling.xml", "<faulttree>",
                           "<!DOCTYPE faulttree [<!ENTITY q \"" + std::string(10000, 'x') + "\">]>"),
          {"cooling.xml", "<event name=\"pump\"/>", "<event name=\"" + repeated("&q;", 105) + "\"/>"}},
         1,
         "Attribute 'name' of event on line 9: with it, the entities in the attribute values of the file stand for "
         "more than 1048576 bytes, far more than a model needs",
         false},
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
        const ProgramRun run = convertCopy(c.example, scratch, c.changes);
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
