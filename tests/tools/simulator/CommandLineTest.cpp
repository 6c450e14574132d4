/*
 * Feeds argument lists to parseCommandLine and checks its return value, the stream that gets text
 * and the resulting settings. A table drives the parameterised test: each row holds the arguments,
 * the outcome and, for a successful parse, a function that edits default Settings into the
 * expected ones. Two further tests pin the help text and the defaults those functions start from.
 */
#include "tools/simulator/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

using torvel::Settings;

enum class Stream { None, Out, Err };

struct Case {
    const char* name;
    std::vector<std::string> args;  // without the program name
    bool result;
    Stream stream;       // the one stream that gets text
    std::string prefix;  // how that text begins
    // Changes from the defaults that a successful parse makes.
    std::function<void(Settings&)> expected;
};

// Packs the settings into one tuple so that a single comparison covers them. A setting left out
// here is not checked by the table, and the order must match the literal tuple in SettingsTest.
auto fields(const Settings& s) {
    return std::make_tuple(s.modelFile, s.propertyFile, s.logLevel, s.numTraces, s.stepBound, s.ignoreBoundError,
                           s.disallowDeadlock, s.confidence, s.errorBound, s.seed, s.strategy, s.threads);
}

// The edits shared by the rows that parse. A parse without a level option leaves 20000, in place
// of the -1 in default Settings.
void files(Settings& s) {
    s.modelFile = "m.xml";
    s.propertyFile = "p.xml";
    s.logLevel = 20000;
}

// Must stay above the table: objects in one file are initialised in order of definition, and the
// help rows copy this string.
const std::string usage = "Usage: torvel [options] input-file property-file\n";

// A null last member means the parse fails or prints help, and the settings are then not compared.
// Rows that give just "Error: " leave the rest of the wording open. The range rows sit right at
// the edge: 1025 is one above the largest accepted thread count, and 4294967296 is one more than a
// 32-bit unsigned number holds.
const Case cases[] = {
    {"NoArguments", {}, false, Stream::Err, "Error: Must specify exactly one input file\n", nullptr},
    {"ModelOnly", {"m.xml"}, false, Stream::Err, "Error: Must specify exactly one property file\n", nullptr},
    {"ThreePositional", {"m.xml", "p.xml", "q.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"LevelInCapitals", {"-l", "INFO", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"UnknownStrategy", {"--strategy", "fast", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"LevelTwice", {"-l", "warn", "--level=info", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"UndeclaredOption", {"--speed", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"NegativeThreads", {"--threads=-1", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"TooManyThreads", {"--threads=1025", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"NegativeSeed", {"--seed=-1", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"NegativeTraces", {"--numtraces=-5", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"NegativeStepBound", {"--stepbound=-10", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"StepBoundNotANumber", {"-b", "ten", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"TracesBeyondRange", {"-n", "4294967296", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"ConfidenceNotANumber", {"-c", "nan", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"InfiniteErrorBound", {"--errorbound=inf", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    // Confidence and error bound lie strictly between 0 and 1.
    {"ConfidenceZero",
     {"-c", "0", "m.xml", "p.xml"},
     false,
     Stream::Err,
     "Error: the argument ('0') for option '--confidence' is invalid: it must lie strictly between 0 and 1\n",
     nullptr},
    {"ConfidenceOne", {"--confidence=1", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"ConfidenceAboveOne", {"-c", "1.5", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"NegativeConfidence", {"-c", "-0.95", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"ErrorBoundZero", {"-e", "0", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"ErrorBoundOne", {"--errorbound=1.0", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    {"NegativeErrorBound", {"-e", "-0.05", "m.xml", "p.xml"}, false, Stream::Err, "Error: ", nullptr},
    // An argument holding a placeholder of the option library's messages: the
    // library would replace it without end.
    {"PlaceholderInAValue",
     {"-c", "%value%')--strategyut", "m.xml", "p.xml"},
     false,
     Stream::Err,
     "Error: the option '--confidence' is unknown or its value is invalid\n",
     nullptr},
    {"PlaceholderInAName",
     {"--x%canonical_option%", "m.xml", "p.xml"},
     false,
     Stream::Err,
     "Error: the option '--x%canonical_option%' is unknown or its value is invalid\n",
     nullptr},
    {"HelpAlone", {"-h"}, false, Stream::Out, usage, nullptr},
    {"HelpWithFiles", {"m.xml", "p.xml", "--help"}, false, Stream::Out, usage, nullptr},
    {"DefaultLevel", {"m.xml", "p.xml"}, true, Stream::None, "", files},
    {"NamedFiles", {"-p", "p.xml", "--input-file", "m.xml"}, true, Stream::None, "", files},
    {"LevelWarn",
     {"-l", "warn", "m.xml", "p.xml"},
     true,
     Stream::None,
     "",
     [](Settings& s) {
         files(s);
         s.logLevel = 30000;
     }},
    {"StrategyEvent",
     {"--strategy", "event", "m.xml", "p.xml"},
     true,
     Stream::None,
     "",
     [](Settings& s) {
         files(s);
         s.strategy = 1;
     }},
    {"EveryValue",
     {"-l", "trace", "-t", "0", "-s", std::to_string(std::numeric_limits<unsigned long>::max()), "--strategy=progressive", "-n", "100", "-b", "+7",
      "-c", "0.5", "-e", "0.01", "--ignorebounderror", "--disallowdeadlock", "m.xml", "p.xml"},
     true,
     Stream::None,
     "",
     [](Settings& s) {
         files(s);
         s.logLevel = 0;
         // Zero is a valid request here; workerThreads later turns it into the hardware's count.
         s.threads = 0;
         s.seed = std::numeric_limits<unsigned long>::max();  // the width of long
         s.strategy = 5;
         s.numTraces = 100;
         // The argument is "+7": a leading plus sign is accepted.
         s.stepBound = 7;
         s.confidence = 0.5;
         s.errorBound = 0.01;
         s.ignoreBoundError = true;
         s.disallowDeadlock = true;
     }},
    {"FractionsNearTheirEnds",
     {"-c", "0.999999", "-e", "1e-9", "m.xml", "p.xml"},
     true,
     Stream::None,
     "",
     [](Settings& s) {
         files(s);
         s.confidence = 0.999999;
         s.errorBound = 1e-9;
     }},
    {"LargestThreadCount",
     {"--threads=1024", "-n", "-0", "m.xml", "p.xml"},
     true,
     Stream::None,
     "",
     [](Settings& s) {
         files(s);
         // The row also passes "-0" as the number of traces. It is accepted, unlike "-5", and
         // leaves numTraces at its default 0, so the thread count is the one further change.
         s.threads = 1024;
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, ResultStreamAndSettings) {
    const Case& c = GetParam();
    std::vector<const char*> argv{"torvel"};
    for (const std::string& arg : c.args) {
        // The pointers lead into the strings of the row, which outlives the call.
        argv.push_back(arg.c_str());
    }
    Settings settings;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), settings, out, err), c.result);

    // For Stream::None the error stream is taken as the written one. Its empty prefix matches any
    // text, so the check that it stayed empty comes below, with the expected settings.
    const std::string written = c.stream == Stream::Out ? out.str() : err.str();
    const std::string silent = c.stream == Stream::Out ? err.str() : out.str();
    EXPECT_EQ(silent, "");
    EXPECT_EQ(written.substr(0, c.prefix.size()), c.prefix) << written;
    if (c.stream == Stream::Err) {
        // The prefix check cannot see the end of the text in rows that give just "Error: ".
        EXPECT_EQ(written.back(), '\n');
    }
    if (c.expected) {
        EXPECT_EQ(written, "");
        // Starting from the defaults also catches an option that changes a setting it should leave
        // alone.
        Settings expected;
        c.expected(expected);
        EXPECT_EQ(fields(settings), fields(expected));
    }
}

// The row names become test names, so they must be unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(CommandLineHelpTest, ListsTheVisibleOptionsOnly) {
    const char* argv[] = {"torvel", "-h"};
    Settings settings;
    std::ostringstream out;
    std::ostringstream err;
    // Help returns false just as a faulty command line does; the two differ in the stream that
    // gets the text.
    ASSERT_FALSE(parseCommandLine(2, argv, settings, out, err));
    const std::string help = out.str();
    for (const char* shown : {"Generic options", "Input parameters", "Strategy options", "--ignorebounderror",
                              "Strategy to use (asap, input, local, maxtime,"}) {
        EXPECT_NE(help.find(shown), std::string::npos) << shown;
    }
    // The named form --input-file still parses, as the NamedFiles row shows, but the help does not
    // list it.
    EXPECT_EQ(help.find("Hidden options"), std::string::npos);
    EXPECT_EQ(help.find("input-file arg"), std::string::npos);
    // The positions found stand for the order of the sections.
    EXPECT_LT(help.find("Generic options"), help.find("Input parameters"));
    EXPECT_LT(help.find("Input parameters"), help.find("Strategy options"));
}

TEST(SettingsTest, DefaultsOfARun) {
    const Settings s;
    // The suffixes give the literals the signedness of the settings they are compared with.
    EXPECT_EQ(fields(s), std::make_tuple(std::string(), std::string(), -1, 0u, 10000u, false, false, 0.95, 0.05, 0ul,
                                         0, 1u));
}

}  // namespace
