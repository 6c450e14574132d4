// The record file: its sections, the paths it names, the errors that end the
// run, the records written back, and the result file.

#include "drovak/PropertyCheckingRecordParser.h"
#include "drovak/RecordFileError.h"
#include "drovak/ResultFile.h"

#include "OutputFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace drovak;
using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::writeFile;

namespace {

// The last line gets a line break as well. A test that needs a file without one removes it
// afterwards.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A record file of every section, one line each; the records hold one
// produced and one failed format.
const std::vector<std::string> kValid{
    "#TYPE",                              // 1
    "SMV",                                // 2
    "#MODEL",                             // 3
    "plant.xml:",                         // 4
    "#BASEFOLDER",                        // 5
    "irs",                                // 6
    "#INTERMEDIATE",                      // 7
    "up,down:rudiz2uve_1",                // 8
    "#LABEL_MAP",                         // 9
    "up:u",                               // 10
    "down:d",                             // 11
    "#PROPERTY_MAP",                      // 12
    "((PU [0, 10]) (up) (down)):1",       // 13
    "((ET) (down)):2",                    // 14
    "#RECORDS",                           // 15
    "1,0,mrmc,rudiz2uve_1",               // 16
    "2,1,mrmc, ",                         // 17
};

// kValid with the lines from `first` (counted from 1) on replaced.
std::string validUpTo(unsigned first, const std::vector<std::string>& rest) {
    std::vector<std::string> lines(kValid.begin(), kValid.begin() + (first - 1));
    lines.insert(lines.end(), rest.begin(), rest.end());
    return joined(lines);
}

// Feeds record files to a fresh parser and keeps both ways a problem can show: the raised error
// and the text on standard error. read sets `errors` whether or not the parser throws, and errorOf
// goes through read, so `errors` can be checked after either of them.
class RecordFileTest : public testing::Test {
protected:
    // Reads the text as the record file of the scratch folder; standard error
    // is kept in `errors`.
    std::unique_ptr<PropertyCheckingRecordParser> read(const std::string& text) {
        writeFile(folder.file("record.txt"), text);
        // The scratch folder is handed over as the working directory, the base for relative paths
        // in the record file.
        auto parser = std::make_unique<PropertyCheckingRecordParser>(folder.path());
        testing::internal::CaptureStderr();
        try {
            parser->parse(folder.file("record.txt"));
        } catch (...) {
            // The capture has to end on this path too. Left open, it would swallow later output
            // and get in the way of the next capture. The bare throw then passes on the same
            // exception, so errorOf still sees its type.
            errors = testing::internal::GetCapturedStderr();
            throw;
        }
        errors = testing::internal::GetCapturedStderr();
        return parser;
    }

    // The error that reading the text raises.
    RecordFileError errorOf(const std::string& text) {
        try {
            read(text);
        } catch (const RecordFileError& e) {
            return e;
        }
        // Status 0 makes the caller's check for 103 fail if the text was read without an error.
        // Exceptions of other types are not caught here and fail the test by themselves.
        return RecordFileError(0, "(nothing raised)");
    }

    TempFolder folder;
    std::string errors;
};

TEST_F(RecordFileTest, EverySectionIsRead) {
    const auto parser = read(joined(kValid));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(parser->getType(), PropertyCheckingRecordParser::SMV);
    // The line below #TYPE decides which class holds the model, so the cast checks that choice
    // along with the path.
    const auto* model = dynamic_cast<const SMVFiles*>(&parser->getModel());
    ASSERT_NE(model, nullptr);
    // Relative paths are taken from the working directory, not from the
    // process's current directory.
    EXPECT_EQ(model->getPath(), folder.file("plant.xml"));
    EXPECT_EQ(parser->getBaseFolder(), folder.file("irs"));

    EXPECT_EQ(parser->getLabelMap().getLabelToIdMap(), (std::map<std::string, unsigned>{{"down", 1}, {"up", 0}}));
    EXPECT_EQ(parser->getLabelMap().getIdToSimpleLabelMap(), (std::map<unsigned, std::string>{{0, "u"}, {1, "d"}}));

    const PropertyMap& properties = parser->getProperties();
    EXPECT_EQ(properties.getProperty(1).getType(), sevrin::FN_PU);
    EXPECT_EQ(properties.getProperty(1).getUpperBound(), 10);
    EXPECT_EQ(properties.getProperty(2).getType(), sevrin::FN_ET);
    // The argument is the number of labels, which is the width of the set. A bitset string starts
    // with its highest bit, so "10" means bit 1 ("down") set and bit 0 ("up") clear.
    EXPECT_EQ(properties.getProperty(2).getLabelsOccurring(2), boost::dynamic_bitset<>(std::string("10")));
    // These four lines cover the possible answers seen here: 0 for a produced format, 1 for a
    // failed one, 2 for a known property without a record of that format, and 3 for a key that is
    // not defined.
    EXPECT_EQ(properties.checkProperty(1, OFT_MRMC), 0);
    EXPECT_EQ(properties.checkProperty(2, OFT_MRMC), 1);
    EXPECT_EQ(properties.checkProperty(2, OFT_IMCA), 2);
    EXPECT_EQ(properties.checkProperty(3, OFT_MRMC), 3);

    // The listed intermediate files are not carried over.
    EXPECT_EQ(parser->getIntermediates().nrNonFullModelIrs(), 0u);
}

TEST_F(RecordFileTest, FaultTreeFilesInEitherOrderAndAbsolutePaths) {
    // The files are recognised by extension, so the order of the two lines must not matter. The
    // tree's path is relative and is put below the working directory, while the absolute rates
    // path and base folder stay as written.
    for (const bool treeFirst : {true, false}) {
        SCOPED_TRACE(treeFirst ? "tree first" : "rates first");
        const std::string tree = "models/plant.xml:", rates = "/data/plant.rates_map:";
        const auto parser = read(joined({"#TYPE", "DFT", "#MODEL", treeFirst ? tree : rates, treeFirst ? rates : tree,
                                         "#BASEFOLDER", "/data/irs", "#INTERMEDIATE", "#LABEL_MAP", "#PROPERTY_MAP",
                                         "#RECORDS"}));
        EXPECT_EQ(errors, "");
        EXPECT_EQ(parser->getType(), PropertyCheckingRecordParser::DFT);
        const auto* model = dynamic_cast<const DFTFiles*>(&parser->getModel());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getTreePath(), folder.file("models/plant.xml"));
        EXPECT_EQ(model->getRatesPath(), "/data/plant.rates_map");
        EXPECT_EQ(parser->getBaseFolder(), "/data/irs");
    }
}

TEST_F(RecordFileTest, LinesAreCutAtTheirLastColonAndEmptyLinesAreSkipped) {
    // Which colon counts depends on the section. The model line is cut at its first one, so
    // "plant.xml:ignored:" names plant.xml. Label and property lines are cut at their last one, so
    // "a:b:c" is the input label "a:b" with the simple label "c", and the formula may mention a:b
    // before its key 4. The line below #BASEFOLDER is taken as the value even when it is empty,
    // and the text below #INTERMEDIATE is accepted without a check of its form.
    const auto parser = read(joined({"#TYPE", "SMV", "#MODEL", "plant.xml:ignored:", "#BASEFOLDER", "", "#INTERMEDIATE",
                                     "", "anything", "", "#LABEL_MAP", "", "a:b:c", "idle:", "", "#PROPERTY_MAP", "",
                                     "((LRA) (&& (a:b) (idle))):4", "", "#RECORDS", "", "4,0,imca,rudiz2uve_4", ""}) +
                             "\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(dynamic_cast<const SMVFiles&>(parser->getModel()).getPath(), folder.file("plant.xml"));
    // An empty base folder is the working directory itself.
    EXPECT_EQ(parser->getBaseFolder(), folder.path());
    EXPECT_EQ(parser->getLabelMap().getLabelToIdMap(), (std::map<std::string, unsigned>{{"a:b", 0}, {"idle", 1}}));
    EXPECT_EQ(parser->getLabelMap().getIdToSimpleLabelMap(), (std::map<unsigned, std::string>{{0, "c"}, {1, ""}}));
    // Both labels of the conjunction are found, including the one with a colon in its name.
    EXPECT_EQ(parser->getProperties().getProperty(4).getLabelsOccurring(2).count(), 2u);
    EXPECT_EQ(parser->getProperties().checkProperty(4, OFT_IMCA), 0);
}

TEST_F(RecordFileTest, LastLineWithoutLineBreakIsRead) {
    std::string text = joined(kValid);
    // Removes the final line break but keeps the space before it, which is the fourth field of the
    // last record.
    text.pop_back();
    const auto parser = read(text);
    EXPECT_EQ(parser->getProperties().checkProperty(2, OFT_MRMC), 1);
}

TEST_F(RecordFileTest, ReportedProblemsLetTheReadingGoOn) {
    // A repeated input label keeps its first simple label.
    const auto parser = read(validUpTo(10, {"up:u", "up:v", "#PROPERTY_MAP", "#RECORDS"}));
    EXPECT_NE(errors.find("'up'"), std::string::npos) << errors;
    EXPECT_EQ(parser->getLabelMap().getIdToSimpleLabelMap(), (std::map<unsigned, std::string>{{0, "u"}}));
}

TEST_F(RecordFileTest, ConflictingRecordsKeepTheFirst) {
    // For property 1 the first line wins: the second produced record is dropped without a message,
    // while the failed one contradicts it and is reported. For property 2 the repeated failure
    // with status 3 is dropped silently and status 1 stays. That is why a single message is
    // expected for three dropped lines.
    const auto parser = read(validUpTo(16, {"1,0,mrmc,first", "1,0,mrmc,second", "1,2,mrmc, ", "2,1,mrmc, ", "2,3,mrmc, "}));
    EXPECT_EQ(errors, "Adding incompatible OutputType unexpected, as it is already marked compatible.\n");
    std::ostringstream records;
    parser->getProperties().writeRecordsToFile(records);
    EXPECT_EQ(records.str(), "1,0,mrmc,first\n2,1,mrmc, \n");

    // The opposite order is tried on a record directly: a format marked as failed cannot become
    // produced later. addCompatible returns false and the stored status 4 remains.
    PropertyRecord record;
    EXPECT_TRUE(record.addIncompatible(OFT_DOT, 4));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(record.addCompatible(OFT_DOT, "rudiz2uve_1"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Adding compatible OutputType unexpected, as it is already marked incompatible.\n");
    EXPECT_EQ(record.getIncompatibles(), (std::map<OutputFormatType, unsigned>{{OFT_DOT, 4}}));
    EXPECT_TRUE(record.getCompatibles().empty());
}

TEST_F(RecordFileTest, RecordsAreWrittenBackAsTheyWereRead) {
    // The list is already in the order of writing, otherwise the comparison at the end would fail.
    // Properties come by number, so 10 follows 2, and within a property the produced formats
    // precede the failed ones, as dot does before mrmc for property 2. A failed record ends in a
    // space, but a produced one with no base name ends right after its comma.
    const std::vector<std::string> records{
        "1,0,mrmc,rudiz2uve_1", "1,0,imca,rudiz2uve_1", "1,7,dot, ",  "2,0,dot,plant model",
        "2,1,mrmc, ",           "2,3,imca, ",           "10,0,imca,", "4294967295,0,mrmc,rudiz2uve_4294967295",
    };
    // The first 13 lines define property 1. The other keys are defined here, as a record must
    // refer to a defined property; 4294967295 is the largest value of a 32-bit unsigned key.
    std::vector<std::string> lines(kValid.begin(), kValid.begin() + 13);
    lines.insert(lines.end(), {"((ET) (down)):2", "((ET) (up)):10", "((LRA) (up)):4294967295", "#RECORDS"});
    lines.insert(lines.end(), records.begin(), records.end());
    const auto parser = read(joined(lines));
    EXPECT_EQ(errors, "");

    std::ostringstream written;
    parser->getProperties().writeRecordsToFile(written);
    EXPECT_EQ(written.str(), joined(records));
}

TEST_F(RecordFileTest, SyntaxErrorsNameTheLine) {
    // Widened to 64 bits before the addition, because an unsigned maximum plus one would wrap to
    // 0, which is a valid number and not one that is too large. With 32 bits the text is
    // "4294967296".
    const std::string tooLarge = std::to_string(std::uint64_t(std::numeric_limits<unsigned>::max()) + 1);
    const std::string kTreeFiles = "; a fault tree is read from one '.xml' file and one '.rates_map' file";
    // `message` is the part between the quotes of the full error text, and `line` is the number at
    // its end.
    struct Case {
        std::string text;
        std::string message;
        unsigned line;
    };
    const std::vector<Case> cases{
        {"", "expected '#TYPE', but the file is empty", 0},
        {joined({"#TYPE ", "SMV"}), "expected '#TYPE'", 1},
        {"\n", "expected '#TYPE'", 1},
        {"#TYPE\r\nSMV\r\n", "expected '#TYPE', but the line ends are CR LF; the file must have LF line ends", 1},
        {validUpTo(3, {"#MODEL\r"}), "expected '#MODEL', but the line ends are CR LF; the file must have LF line ends",
         3},
        {joined({"#TYPE", "SMV", "plant.xml:"}), "expected '#MODEL'", 3},
        // A type that is neither is not read on as one of them.
        {validUpTo(2, {"BDD", "#MODEL", "plant.xml:"}), "Error parsing type: BDD is not a valid type, expected DFT or SMV",
         2},
        {validUpTo(2, {"smv"}), "Error parsing type: smv is not a valid type, expected DFT or SMV", 2},
        {validUpTo(2, {"SMV "}), "Error parsing type: SMV  is not a valid type, expected DFT or SMV", 2},
        {validUpTo(2, {}), "Error parsing type:  is not a valid type, expected DFT or SMV", 1},
        {validUpTo(4, {"plant.xml"}), "Could not find ':' at end of filename", 4},
        // A fault tree's files are told apart by their extensions alone.
        {validUpTo(2, {"DFT", "#MODEL", "cooling.rates:", "cooling.xml:"}),
         "Unexpected extension 'rates' of the model file 'cooling.rates'" + kTreeFiles, 4},
        {validUpTo(2, {"DFT", "#MODEL", "plant.xml:", "plant.txt:"}),
         "Unexpected extension 'txt' of the model file 'plant.txt'" + kTreeFiles, 5},
        {validUpTo(2, {"DFT", "#MODEL", "plant.XML:", "plant.rates_map:"}),
         "Unexpected extension 'XML' of the model file 'plant.XML'" + kTreeFiles, 4},
        {validUpTo(2, {"DFT", "#MODEL", "plant.rates_map:", "plant:"}),
         "Unexpected extension '' of the model file 'plant'" + kTreeFiles, 5},
        {validUpTo(2, {"DFT", "#MODEL", "a.xml:", "b.xml:"}),
         "The model files 'a.xml' and 'b.xml' have the same extension 'xml'" + kTreeFiles, 5},
        {validUpTo(2, {"DFT", "#MODEL", "a.rates_map:", "a.rates_map:"}),
         "The model files 'a.rates_map' and 'a.rates_map' have the same extension 'rates_map'" + kTreeFiles, 5},
        {validUpTo(2, {"DFT", "#MODEL", "plant.xml:", "#BASEFOLDER"}), "Could not find ':' at end of filename", 5},
        // A file that ends without its base folder.
        {validUpTo(6, {}), "expected '#INTERMEDIATE'", 5},
        {validUpTo(7, {"#LABEL_MAP"}), "expected '#INTERMEDIATE'", 7},
        {validUpTo(9, {"#PROPERTY_MAP"}), "expected '#LABEL_MAP'", 9},
        {validUpTo(10, {"up"}), "Expected two labels separated by a ':'", 10},
        {validUpTo(10, {":u"}), "Expected two labels separated by a ':'", 10},
        {validUpTo(11, {"down:d", "", "#RECORDS"}), "expected '#PROPERTY_MAP'", 13},
        {validUpTo(12, {}), "expected '#PROPERTY_MAP'", 11},
        {validUpTo(13, {"((ET) (down))"}), "Expected two labels separated by a ':'", 13},
        {validUpTo(13, {":1"}), "Expected two labels separated by a ':'", 13},
        {validUpTo(13, {"((ET) (down)):one"}), "Property key is not an unsigned number: one", 13},
        {validUpTo(13, {"((ET) (down)):-1"}), "Property key is not an unsigned number: -1", 13},
        {validUpTo(13, {"((ET) (down)): 1"}), "Property key is not an unsigned number:  1", 13},
        {validUpTo(13, {"((ET) (down)):"}), "Property key is not an unsigned number: ", 13},
        {validUpTo(13, {"((ET) (down)):" + tooLarge}), "Property key is not an unsigned number: " + tooLarge, 13},
        {validUpTo(14, {"((ET) (up)):1"}), "Could not add property, key 1 was already used.", 14},
        {validUpTo(14, {"((PU [0, 5]) (up) (left)):3"}),
         "Could not add property, property with index 3 could not be parsed.", 14},
        {validUpTo(14, {"((ET)(up)):3"}), "Could not add property, property with index 3 could not be parsed.", 14},
        {validUpTo(14, {"((XY) (up)):03"}), "Could not add property, property with index 03 could not be parsed.", 14},
        {validUpTo(14, {"x:3"}), "Could not add property, property with index 3 could not be parsed.", 14},
        {validUpTo(14, {"((PU [0, 5]) (tt) (down)) junk:3"}),
         "Could not add property, property with index 3 could not be parsed.", 14},
        {validUpTo(14, {"((PU [5, 1]) (tt) (down)):3"}),
         "Could not add property, property with index 3 could not be parsed.", 14},
        {validUpTo(16, {"1,0,mrmc"}), "Expected records to be a comma-separated 4 tuple", 16},
        {validUpTo(16, {"1,0,mrmc,base,name"}), "Expected records to be a comma-separated 4 tuple", 16},
        {validUpTo(17, {"", "7,0,mrmc,rudiz2uve_7"}), "Records includes unknown property key", 18},
        {validUpTo(16, {"one,0,mrmc,rudiz2uve_1"}), "Property key is not an unsigned number: one", 16},
        {validUpTo(16, {"1,ok,mrmc,rudiz2uve_1"}), "Status is not an unsigned number: ok", 16},
        {validUpTo(16, {"1,-1,mrmc, "}), "Status is not an unsigned number: -1", 16},
        {validUpTo(16, {"1,0,ir,rudiz2uve_1"}), "Unknown output format: ir", 16},
        {validUpTo(16, {"1,1,MRMC, "}), "Unknown output format: MRMC", 16},
        {validUpTo(16, {"1,0,,rudiz2uve_1"}), "Unknown output format: ", 16},
        {validUpTo(16, {"#RECORDS"}), "Expected records to be a comma-separated 4 tuple", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RecordFileError error = errorOf(c.text);
        // Every syntax error carries status 103; a file that cannot be opened has 102 instead.
        EXPECT_EQ(error.getStatus(), 103);
        EXPECT_EQ(std::string(error.what()), "Parser error: '" + c.message + "' on line " + std::to_string(c.line));
    }
    // The repeated key is reported before its syntax error.
    errorOf(validUpTo(14, {"((ET) (up)):1"}));
    EXPECT_EQ(errors, "Adding a property with a key that already exists\n");
    // So is what is wrong with a formula.
    errorOf(validUpTo(14, {"((PU [0, -5]) (tt) (down)):3"}));
    EXPECT_EQ(errors, "Negative time bound in formula: '-5'\n");
    // So is an unknown format name.
    errorOf(validUpTo(16, {"1,0,ir,rudiz2uve_1"}));
    EXPECT_EQ(errors, "unknown output type\n");
}

TEST_F(RecordFileTest, FileThatCannotBeOpened) {
    // The second path is a directory. On Linux opening one for reading can succeed, so it is tried
    // separately from a missing file and must end in the same error. The parser is used directly
    // because read would first create the record file.
    for (const std::string& path : {folder.file("missing.txt"), folder.path()}) {
        PropertyCheckingRecordParser parser(folder.path());
        try {
            parser.parse(path);
            // Reached if parse returns normally. Without it, a path that was read by mistake would
            // pass unnoticed.
            ADD_FAILURE() << path << " was read";
        } catch (const RecordFileError& e) {
            EXPECT_EQ(e.getStatus(), 102);
            EXPECT_EQ(std::string(e.what()), "Could not open file: " + path);
        }
    }
}

TEST_F(RecordFileTest, ResultFileListsIntermediatesAndRecords) {
    const auto parser = read(joined(kValid));
    // Taken by value, so that the two added records go into a copy.
    PropertyMap properties = parser->getProperties();
    properties.addSuccesfulRecord(2, OFT_DOT, "rudiz2uve_2");
    properties.addUnsuccesfulRecord(1, OFT_IMCA, 1);
    // The parser's own map is not changed by its copy.
    EXPECT_EQ(parser->getProperties().checkProperty(2, OFT_DOT), 2);

    // A file of that name already exists, and the result must replace its content, not follow it.
    writeFile(folder.file("result.txt"), "earlier content that is longer than the new one\n");
    EXPECT_TRUE(ResultFile(folder.path(), "result.txt").writeResultFile(parser->getIntermediates(), properties));
    // The result holds two sections and leaves out the model, labels and property definitions. The
    // added records are merged in key order, not appended: the failed imca of property 1 stands
    // before the records of property 2, whose produced dot precedes its failed mrmc.
    EXPECT_EQ(readFile(folder.file("result.txt")),
              "#INTERMEDIATE\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n1,1,imca, \n2,0,dot,rudiz2uve_2\n2,1,mrmc, \n");

    testing::internal::CaptureStderr();
    // The folder is not created on demand. The failure is returned as false and reported with the
    // full path and the system's reason, and no exception is raised.
    EXPECT_FALSE(ResultFile(folder.file("missing"), "result.txt").writeResultFile(parser->getIntermediates(), properties));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not open results file: " + folder.file("missing") + "/result.txt: No such file or directory\n");
}

}  // namespace
