// The logging set-up of the program: the basic console configuration, a
// configuration file in the working directory or beside the program, and
// the level of the command line over the file's root level.

#include "TestFolder.h"
#include "TorvelRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace torveltest;
namespace fs = std::filesystem;

// A configuration that sends everything from DEBUG up to the log file.
std::string fileConfiguration(const std::string& logFile) {
    // The pattern writes level, logger and message, as in "INFO root.main Parsing properties from:
    // ...". A relative logFile lands in the working directory of the run.
    return "log4cplus.rootLogger=DEBUG, file\n"
           "log4cplus.appender.file=log4cplus::FileAppender\n"
           "log4cplus.appender.file.File=" + logFile + "\n"
           "log4cplus.appender.file.layout=log4cplus::PatternLayout\n"
           "log4cplus.appender.file.layout.ConversionPattern=%p %c %m%n\n";
}

bool hasLineStartingWith(const std::string& text, const std::string& start) {
    for (const std::string& line : lines(text)) {
        // Looks at position 0 alone, so a level name inside a message does not count as a match.
        if (line.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> machineRun(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = options;
    // Few traces and a fixed seed keep the run short and repeatable; these tests look at the log,
    // not at the estimates.
    for (const char* argument : {"-n", "20", "-s", "1"}) {
        arguments.push_back(argument);
    }
    arguments.push_back(example("machine.xml"));
    arguments.push_back(example("machine-props.xml"));
    return arguments;
}

// Logged by root.main at INFO in each run that parses its properties, so its presence shows where
// the log went and whether INFO got through.
const std::string parsing = "Parsing properties from: ";

TEST(LoggingTest, WithoutAConfigurationFileTheConsoleGetsTheLog) {
    const TestFolder folder;
    const ProgramRun run = runTorvel(machineRun({}), folder.directory());
    EXPECT_EQ(run.exitCode, 0);
    // The basic console layout puts " - " after the level, unlike the file pattern above, so the
    // two cannot be confused.
    EXPECT_TRUE(hasLineStartingWith(run.out, "INFO - " + parsing)) << run.out;
    EXPECT_FALSE(hasLineStartingWith(run.out, "DEBUG - "));
    const ProgramRun quiet = runTorvel(machineRun({"-l", "warn"}), folder.directory());
    EXPECT_FALSE(contains(quiet.out, "INFO - "));
}

TEST(LoggingTest, AConfigurationInTheWorkingDirectory) {
    const TestFolder folder;
    folder.file("torvel.properties", fileConfiguration("torvel.log"));
    // The file's root level DEBUG gives way to the default level info.
    const ProgramRun run = runTorvel(machineRun({}), folder.directory());
    EXPECT_EQ(run.exitCode, 0);
    // The configuration names a file appender alone, so the console no longer gets the log.
    EXPECT_FALSE(contains(run.out, parsing)) << run.out;
    const std::string log = folder.read("torvel.log");
    EXPECT_TRUE(hasLineStartingWith(log, "INFO root.main " + parsing)) << log;
    EXPECT_FALSE(hasLineStartingWith(log, "DEBUG "));

    // Removed so that the lines read next can only come from the following run.
    fs::remove(folder.path / "torvel.log");
    runTorvel(machineRun({"-l", "debug"}), folder.directory());
    EXPECT_TRUE(hasLineStartingWith(folder.read("torvel.log"), "DEBUG "));

    fs::remove(folder.path / "torvel.log");
    runTorvel(machineRun({"-l", "warn"}), folder.directory());
    EXPECT_FALSE(hasLineStartingWith(folder.read("torvel.log"), "INFO "));
}

TEST(LoggingTest, AConfigurationBesideTheProgram) {
    const TestFolder work("work"), installed("installed");
    const fs::path program = installed.path / "torvel";
    // The link gives the program a directory of its own for the configuration. Started by this
    // path, it must look beside the link and not beside the file the link leads to.
    fs::create_symlink(TORVEL_PROGRAM, program);
    // Absolute, because a relative name would put the log into the working directory.
    const std::string besideLog = (installed.path / "beside.log").string();
    installed.file("torvel.properties", fileConfiguration(besideLog));

    const ProgramRun run = testsupport::runProgram(program.string(), machineRun({}), work.directory());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(contains(run.out, parsing)) << run.out;
    EXPECT_TRUE(hasLineStartingWith(installed.read("beside.log"), "INFO root.main " + parsing));

    // One in the working directory comes first.
    fs::remove(besideLog);
    work.file("torvel.properties", fileConfiguration("work.log"));
    testsupport::runProgram(program.string(), machineRun({}), work.directory());
    EXPECT_TRUE(hasLineStartingWith(work.read("work.log"), "INFO root.main " + parsing));
    // The log beside the program was deleted before this run, so its absence shows that the
    // configuration there was not used at all, rather than merged with the other.
    EXPECT_FALSE(fs::exists(besideLog));
}

}  // namespace
