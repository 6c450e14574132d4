// The model sources: extensions, the two files of a fault tree in either
// order, copies, and chains read afresh by every parse, from a dump and from
// a fault tree, with the record file's labels.

#include "drovak/InputFiles.h"

#include "sevrin/internal/NiceImc.h"
#include "trelkin-1.5/src/ParseError.h"

#include "ExplicitChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace drovak;
using sevrintest::ExplicitChain;
using sevrintest::readChain;
using sevrintest::transientLabelProbability;

namespace {

// An owning pointer for what parse returns. parse hands over a raw pointer that the caller must
// delete, so each result goes straight into a Chain.
typedef std::unique_ptr<sevrin::ImcInterface> Chain;

const double kPump = 0.5, kValve = 1.25;  // pump_and_valve.rates_map

std::string fixture(const std::string& name) { return std::string(INPUT_FIXTURES_DIR) + "/" + name; }

// The cast is to a reference, so a chain of another class throws std::bad_cast instead of yielding
// a null pointer. The result serves to compare identities: two chains with different managers
// share no decision diagrams.
const Cudd* managerOf(const sevrin::ImcInterface& chain) {
    return dynamic_cast<const sevrin::internal::NiceImc&>(chain).getWrappedImc().manager;
}

// valve -> 0, system -> 1; "down" is the dump's label of valve's id.
LabelMap recordLabels() {
    // Ids follow the order of the add calls, so swapping the two lines would swap the label
    // numbers that the tests below query.
    LabelMap labels;
    labels.add("valve", "down");
    labels.add("system", "system_down");
    return labels;
}

TEST(InputFilesTest, ExtensionIsTheTextAfterTheLastDot) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"tree.xml", "xml"},
        {"models/plant.rates_map", "rates_map"},
        {"a.b.c", "c"},
        {"models.v2/tree", "v2/tree"},  // a directory's dot counts too
        {"tree.", ""},
        {"tree", ""},
        {"", ""},
        {".hidden", "hidden"},
    };
    for (const auto& c : cases) EXPECT_EQ(InputFiles::getExtension(c.first), c.second) << c.first;
}

TEST(InputFilesTest, FaultTreeFilesAreToldApartByTheirExtensions) {
    const std::string tree = "models/plant.xml", rates = "models/plant.rates_map";
    // The same pair is passed in both orders and must give the same two paths, which shows that
    // setFiles assigns by extension and not by argument position.
    for (const bool treeFirst : {true, false}) {
        SCOPED_TRACE(treeFirst ? "tree first" : "rates first");
        DFTFiles files;
        EXPECT_TRUE(treeFirst ? files.setFiles(tree, rates) : files.setFiles(rates, tree));
        EXPECT_EQ(files.getTreePath(), tree);
        EXPECT_EQ(files.getRatesPath(), rates);
    }
}

TEST(InputFilesTest, OtherExtensionsAreReportedAndChangeNothing) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plant.XML", "plant.rates_map"},
        {"plant.xml", "plant.xml"},
        {"plant.rates_map", "plant.RATES_MAP"},
        {"plant", "plant.rates_map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " " + c.second);
        DFTFiles files;
        // A valid pair is stored first, so that the path checks at the end can tell a rejected
        // call that leaves the object alone from one that clears or half fills it. Two '.xml'
        // files are rejected too, although each extension would be accepted in a proper pair.
        ASSERT_TRUE(files.setFiles("kept.xml", "kept.rates_map"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(files.setFiles(c.first, c.second));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error, unexpected extensions: " +
                                                              InputFiles::getExtension(c.first) + ", " +
                                                              InputFiles::getExtension(c.second) + "\n");
        EXPECT_EQ(files.getTreePath(), "kept.xml");
        EXPECT_EQ(files.getRatesPath(), "kept.rates_map");
    }
}

TEST(InputFilesTest, ClonesKeepKindAndPaths) {
    SMVFiles dump;
    EXPECT_TRUE(dump.setFiles("dumps/plant.xml"));
    const std::unique_ptr<InputFiles> dumpCopy = dump.clone();
    // clone returns the base type. The pointer cast under ASSERT settles the kind first, because
    // the reference casts after it would throw on a wrong one.
    ASSERT_NE(dynamic_cast<SMVFiles*>(dumpCopy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SMVFiles&>(*dumpCopy).getPath(), "dumps/plant.xml");

    DFTFiles tree;
    ASSERT_TRUE(tree.setFiles("plant.rates_map", "plant.xml"));
    const std::unique_ptr<InputFiles> treeCopy = tree.clone();
    ASSERT_NE(dynamic_cast<DFTFiles*>(treeCopy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<DFTFiles&>(*treeCopy).getTreePath(), "plant.xml");
    EXPECT_EQ(dynamic_cast<DFTFiles&>(*treeCopy).getRatesPath(), "plant.rates_map");
}

TEST(InputFilesTest, DumpIsReadWithSimpleLabelsAndItsActionsHidden) {
    SMVFiles files;
    files.setFiles(fixture("repairable.xml"));
    const LabelMap labels = recordLabels();
    testing::internal::CaptureStdout();
    Chain first(files.parse(labels));
    Chain second(files.parse(labels));
    // Each read echoes the dump's labels.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "down\ndown\n");
    // The managers are compared while both chains still exist. Dropping the first one before the
    // second is read then shows that no parse leans on the chain of an earlier one.
    EXPECT_NE(managerOf(*first), managerOf(*second));
    first.reset();

    // State 0 moves to state 1 at rate 3.0, and state 1, which carries label 0 (valve, called
    // "down" in the dump), returns to state 0. The repair shows up under action 0 because hiding
    // maps it to the internal action, while the action capacity stays at 4.
    ExplicitChain expected;
    expected.capacity = 2;
    expected.actionCapacity = 4;
    expected.internalAction = 0;
    expected.initial = {0};
    expected.rates = {{{0, 1}, 3.0}};
    expected.transitions = {{1, 0, 0}};  // repair, action 2 before hiding
    expected.labels[0] = {1};
    sevrintest::expectSameChain(readChain(*second), expected);
}

TEST(InputFilesTest, FaultTreeIsTranslatedWithInputLabels) {
    DFTFiles files;
    ASSERT_TRUE(files.setFiles(fixture("pump_and_valve.rates_map"), fixture("pump_and_valve.xml")));
    const LabelMap labels = recordLabels();
    testing::internal::CaptureStdout();
    Chain first(files.parse(labels));
    Chain second(files.parse(labels));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(managerOf(*first), managerOf(*second));
    // system (0), valve (1), pump (2): the internal action is 3.
    EXPECT_EQ(second->getInternalAction(), 3);
    // The first chain goes before the second is aggregated, so the minimisation has to manage with
    // the second chain's own manager.
    first.reset();

    testing::internal::CaptureStdout();
    second->aggregate();
    testing::internal::GetCapturedStdout();
    const ExplicitChain minimised = readChain(*second);
    // Label 0 (valve) follows one exponential clock. Label 1 (system) holds as soon as either
    // component has failed, so the two rates add up to 1.75. At t = 0.5 this gives 1 -
    // exp(-0.625), about 0.465, for the valve and 1 - exp(-0.875), about 0.583, for the system.
    for (const double t : {0.5, 2.0}) {
        EXPECT_NEAR(transientLabelProbability(minimised, 0, t), 1.0 - std::exp(-kValve * t), 1e-9);
        EXPECT_NEAR(transientLabelProbability(minimised, 1, t), 1.0 - std::exp(-(kPump + kValve) * t), 1e-9);
    }
}

TEST(InputFilesTest, DumpErrorsPassThrough) {
    SMVFiles files;
    files.setFiles(fixture("no_such_dump.xml"));
    testing::internal::CaptureStderr();
    // The delete frees the chain should parse return after all, so a failing test does not leak as
    // well.
    EXPECT_THROW(delete files.parse(recordLabels()), trelkin::ParseError);
    testing::internal::GetCapturedStderr();
}

TEST(InputFilesDeathTest, FaultTreeErrorsEndTheProcess) {
    // parse ends the process on these errors, so it has to run in a child. The threadsafe style
    // starts the test binary anew for that child instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DFTFiles missingRates;
    // setFiles succeeds for files that do not exist, since it goes by the names alone. The missing
    // file is noticed in parse, with status 102 for the rates and 5 for the tree.
    ASSERT_TRUE(missingRates.setFiles(fixture("pump_and_valve.xml"), fixture("no_such.rates_map")));
    EXPECT_EXIT(delete missingRates.parse(recordLabels()), testing::ExitedWithCode(102),
                "The rates-input-file could not be opened. .*/no_such\\.rates_map: No such file or directory\n");

    DFTFiles missingTree;
    ASSERT_TRUE(missingTree.setFiles(fixture("no_such_tree.xml"), fixture("pump_and_valve.rates_map")));
    EXPECT_EXIT(delete missingTree.parse(recordLabels()), testing::ExitedWithCode(5), "");
}

}  // namespace
