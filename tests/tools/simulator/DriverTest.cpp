// The steps of a torvel run, called in process.

#include "tools/simulator/Driver.h"

#include "torvel/algorithms/simulators/PropertySimulator.h"
#include "torvel/algorithms/simulators/SimulationGenerator.h"
#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"
#include "torvel/datastructures/property/CSLStateFormulas.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"

#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::LogCapture;
using Lines = std::vector<std::string>;
using Folder = torveltest::TestFolder;

// EXAMPLES_DIR must be defined by the build; returning a std::string lets callers append file
// names with +.
std::string examples() { return EXAMPLES_DIR; }

// A request above zero wins over the hardware count. Zero asks for one worker per hardware thread,
// and if that count is zero too, which is how the standard library reports an unknown number, one
// worker is used.
TEST(DriverTest, WorkerThreadsAsRequestedOrOnePerHardwareThread) {
    const struct {
        unsigned int requested;
        unsigned int hardware;
        unsigned int threads;
        const char* line;
    } cases[] = {
        {3, 8, 3, "INFO Number of cores set to 3"},
        {0, 8, 8, "INFO Number of cores determined to be 8"},
        {0, 0, 1, "WARN Unable to determine the number of cores available, defaulting to 1"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that the log holds the line of this call alone.
        LogCapture log("root.main");
        EXPECT_EQ(workerThreads(c.requested, c.hardware), c.threads);
        EXPECT_EQ(log.lines(), Lines{c.line});
    }
}

TEST(DriverTest, StrategiesByNumber) {
    // The index is the strategy number, and nullptr marks a number that makeStrategy refuses. Both
    // 0 and 6 give AsapStrat, as does -1 below, so a negative number is not an error.
    const char* names[] = {"AsapStrat", "EventsFirstStrat", nullptr, "LocalStrat", "MaxTimeProgressStrat",
                           "ProgressiveStrat", "AsapStrat"};
    for (int number = 0; number <= 6; ++number) {
        SCOPED_TRACE(number);
        if (names[number] == nullptr) {
            EXPECT_THROW(makeStrategy(number), std::invalid_argument);
        } else {
            EXPECT_EQ(makeStrategy(number)->name(), names[number]);
        }
    }
    EXPECT_EQ(makeStrategy(-1)->name(), "AsapStrat");
}

TEST(DriverTest, TheSimulatorTakesItsSettings) {
    const std::unique_ptr<torvel::ZarnSpecification> model = parseModel(examples() + "/machine.xml");
    // Stops the test here, since the model is used through its pointer from now on.
    ASSERT_NE(model, nullptr);
    const torvel::ZarnComponentImplementation* root = getRoot(model.get());
    EXPECT_EQ(root->qualifiedName(), "Machine.impl");

    // Each value differs from its default, so a setting that is not handed on to the simulator
    // shows up in the comparison.
    torvel::Settings settings;
    settings.strategy = 5;
    settings.threads = 3;
    settings.stepBound = 77;
    settings.disallowDeadlock = true;
    settings.ignoreBoundError = true;
    settings.seed = 12;
    // Strategy, threads, step bound, deadlocks allowed, bound ignored, seed.
    auto fields = [root](const torvel::Settings& given) {
        const std::unique_ptr<torvel::PropertySimulator> made = simulator(root, given);
        EXPECT_EQ(made->rootImplementation, root);
        // allowDeadlock is the opposite of the setting disallowDeadlock: true there must arrive as
        // false here.
        return std::make_tuple(made->strategy->name(), made->threadCount, made->stepBound, made->allowDeadlock,
                               made->ignoreBoundError, made->seed);
    };
    EXPECT_EQ(fields(settings), std::make_tuple(std::string("ProgressiveStrat"), 3u, 77u, false, true, 12ul));
    EXPECT_EQ(fields(torvel::Settings()), std::make_tuple(std::string("AsapStrat"), 1u, 10000u, true, false, 0ul));
}

TEST(DriverTest, AFixedNumberOfTracesOrTheChernoffHoeffdingCount) {
    torvel::Settings settings;
    settings.numTraces = 100;
    const auto fixed = makeGenerator(settings);
    // The concrete type tells which way of counting was chosen; the cast gives null for another
    // one.
    ASSERT_NE(dynamic_cast<torvel::StaticGenerator*>(fixed.get()), nullptr);
    EXPECT_EQ(dynamic_cast<torvel::StaticGenerator&>(*fixed).requiredCount, 100u);

    // Zero traces means that the count is worked out from the confidence and the error bound.
    settings.numTraces = 0;
    settings.confidence = 0.9;
    settings.errorBound = 0.1;
    const auto bounded = makeGenerator(settings);
    auto* chernoff = dynamic_cast<torvel::ChernoffGenerator*>(bounded.get());
    ASSERT_NE(chernoff, nullptr);
    // ln(2 / 0.1) / (2 * 0.1^2) = 149.79...
    EXPECT_EQ(chernoff->requiredCount, 150u);
    EXPECT_EQ(chernoff->confidence, 0.9);
    EXPECT_EQ(chernoff->errorBound, 0.1);

    // The same formula now asks for about 1.5 * 10^12 traces, more than a 32-bit count can hold,
    // and this is refused rather than cut down.
    settings.errorBound = 1e-6;
    EXPECT_THROW(makeGenerator(settings), std::invalid_argument);
}

TEST(DriverTest, InputFilesThatCannotBeReadAreLogged) {
    const Folder folder;
    LogCapture log("root.main");
    // The element is never closed, so the XML is malformed. The failure comes back as a null model
    // and one log line, not as an exception.
    EXPECT_EQ(parseModel(folder.file("model.xml", "<CompileInformation>")), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, which leaves the parser's
    // own details open.
    EXPECT_EQ(log.lines()[0].rfind("ERROR Exception during parsing of Zarn: Error while parsing: ", 0), 0u)
        << log.lines()[0];
    // Without this the lines of the first failure would show up in the next comparison.
    log.clear();

    const std::string absent = (folder.path / "absent.xml").string();
    EXPECT_FALSE(parseProperty(absent).has_value());
    EXPECT_EQ(log.lines(), (Lines{"INFO Parsing properties from: " + absent,
                                  "ERROR Exception during parsing of properties: Error while parsing: Cannot read "
                                  "file: " + absent + " (Parser failed.)"}));
    log.clear();

    // A file without formulas is read, and holds none.
    const std::optional<PropertyList> none = parseProperty(folder.file("none.xml", "<formulae><ltl/></formulae>"));
    // An empty optional means the file could not be read, whereas an empty list means it was read
    // and had no formulas.
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    const std::optional<PropertyList> three = parseProperty(examples() + "/cooling-system-props.xml");
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(three->size(), 3u);
}

TEST(DriverTest, UnexpectedErrorsAreLoggedAsFatal) {
    LogCapture log("root.main");
    // A normal result passes through unchanged, even one that stands for an abort, and nothing is
    // logged.
    EXPECT_EQ(reportingUnexpectedErrors([] { return exitAborted; }), exitAborted);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(reportingUnexpectedErrors([]() -> int { throw std::runtime_error("worn out"); }), exitFailure);
    // An int is no std::exception and carries no text, so the log line ends without a reason.
    EXPECT_EQ(reportingUnexpectedErrors([]() -> int { throw 3; }), exitFailure);
    EXPECT_EQ(log.lines(), (Lines{"FATAL Unexpected error: worn out", "FATAL Unexpected error"}));
}

TEST(DriverTest, TheLoggingConfigurationOfTheWorkingDirectoryComesFirst) {
    const Folder work("work"), program("program");
    const std::string workDir = work.path.string(), programDir = program.path.string();
    // With no file in either directory the answer is an empty string. The files are then added in
    // rising order of precedence, so each step changes the answer.
    EXPECT_EQ(findLoggingConfiguration(workDir, programDir), "");
    // An empty file is enough, as the search does not depend on its content.
    program.file("torvel.properties", "");
    EXPECT_EQ(findLoggingConfiguration(workDir, programDir), programDir + "/torvel.properties");
    work.file("torvel.properties", "");
    EXPECT_EQ(findLoggingConfiguration(workDir, programDir), workDir + "/torvel.properties");
}

TEST(DriverTest, TheProgramDirectory) {
    EXPECT_EQ(programDirectory("/opt/tools/torvel"), "/opt/tools");
    // A relative path with a slash is resolved against the current directory.
    EXPECT_EQ(programDirectory("bin/torvel"), (fs::current_path() / "bin").string());
    // A bare name was found in the search path: where this process runs from.
    EXPECT_EQ(programDirectory("torvel"), fs::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
