// The converter's options: defaults, every option with its value, and what
// is refused.

#include "drovak/ConverterCommandLine.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace drovak;

namespace {

// Feeds argument lists to the converter's option parser inside the test process and checks the
// outcome, the settings and the text on both streams. The tests go through parse(), which starts
// from a fresh Parsed, so settings from one call cannot leak into the next. An accepted list gives
// RUN and filled settings, a help request gives HELP and text on the output stream, and a refused
// list gives ERROR and a message on the error stream. Many messages are compared word for word, so
// a change of wording in the parser shows up here.
struct Parsed {
    CommandLineOutcome outcome;
    ConverterSettings settings;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<std::string> arguments) {
    // The parser expects the program's name as the first entry, as in main(), so parse({}) passes
    // a count of 1. The insertion must come before the pointers are taken, since it may move the
    // strings.
    arguments.insert(arguments.begin(), "drovak");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    Parsed parsed;
    std::ostringstream out, err;
    parsed.outcome = parseConverterCommandLine(int(argv.size()), argv.data(), parsed.settings, out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

TEST(ConverterCommandLineTest, Defaults) {
    const Parsed parsed = parse({});
    EXPECT_EQ(parsed.outcome, CommandLineOutcome::RUN);
    EXPECT_EQ(parsed.settings.verbosity, 0u);
    EXPECT_EQ(parsed.settings.workingDirectory, ".");
    EXPECT_EQ(parsed.settings.recordsFile, "property_checking_record.txt");
    EXPECT_EQ(parsed.settings.resultsFile, "property_checking_conversion_result.txt");
    EXPECT_TRUE(parsed.settings.properties.empty());
    EXPECT_EQ(parsed.settings.outputTypes, "mrmc");
    EXPECT_FALSE(parsed.settings.benchmarkMode);
}

TEST(ConverterCommandLineTest, EveryOption) {
    // The top of the accepted range for a property key. RefusedArguments adds one digit to the
    // same number to get past it.
    const std::string largest = std::to_string(std::numeric_limits<unsigned>::max());
    // One command line in two spellings: short options with separate values, then long options
    // with "=" or a separate value and "-p" joined to its number. Both must give the same
    // settings.
    const std::vector<std::vector<std::string>> forms{
        {"-v", "3", "-d", "jobs/a", "-r", "rec.txt", "--results-file", "res.txt", "-p", "4", "-p", "2", "-p", largest,
         "-p", "4", "-t", "dot,mrmc", "-b", "1"},
        {"--verbosity=3", "--working-directory", "jobs/a", "--records-file=rec.txt", "--results-file=res.txt",
         "--property", "4", "--property=2", "-p" + largest, "-p", "4", "--output-types", "dot,mrmc",
         "--benchmark-mode", "true"},
    };
    for (const auto& arguments : forms) {
        SCOPED_TRACE(arguments.front());
        const Parsed parsed = parse(arguments);
        ASSERT_EQ(parsed.outcome, CommandLineOutcome::RUN) << parsed.err;
        EXPECT_EQ(parsed.settings.verbosity, 3u);
        EXPECT_EQ(parsed.settings.workingDirectory, "jobs/a");
        EXPECT_EQ(parsed.settings.recordsFile, "rec.txt");
        EXPECT_EQ(parsed.settings.resultsFile, "res.txt");
        // Keys stay in the order of the command line, and the second 4 is kept, so the parser
        // neither sorts nor drops duplicates.
        EXPECT_EQ(parsed.settings.properties,
                  (std::vector<unsigned>{4, 2, std::numeric_limits<unsigned>::max(), 4}));
        EXPECT_EQ(parsed.settings.outputTypes, "dot,mrmc");
        EXPECT_TRUE(parsed.settings.benchmarkMode);
    }
    // The option's value decides, not its presence: "-b 0" leaves the mode off.
    EXPECT_FALSE(parse({"-b", "0"}).settings.benchmarkMode);
}

TEST(ConverterCommandLineTest, OutputTypesNeedOneKnownType) {
    // "MRMC" fails because names are matched by case, and "" and "," hold no name at all. One
    // known name in the list would be enough to pass.
    for (const std::string list : {"pdf", "MRMC", "", ",", "ir,ma"}) {
        SCOPED_TRACE(list);
        const Parsed parsed = parse({"-p", "1", "-t", list});
        EXPECT_EQ(parsed.outcome, CommandLineOutcome::ERROR);
        EXPECT_EQ(parsed.err, "Error: the argument ('" + list +
                                  "') for option '--output-types' names no known output type; the known types are "
                                  "mrmc, imca, dot\n");
        EXPECT_EQ(parsed.out, "");
    }
    // Unknown names beside a known one are left to the conversion, which
    // warns about them and skips them.
    for (const std::string list : {"mrmc,pdf", ",dot", "MRMC,imca"}) {
        SCOPED_TRACE(list);
        const Parsed parsed = parse({"-t", list});
        EXPECT_EQ(parsed.outcome, CommandLineOutcome::RUN) << parsed.err;
        EXPECT_EQ(parsed.settings.outputTypes, list);
    }
}

TEST(ConverterCommandLineTest, RefusedArguments) {
    // With a 32-bit unsigned this is 42949672950, ten times the largest value.
    const std::string tooLarge = std::to_string(std::numeric_limits<unsigned>::max()) + "0";
    // Covers values that are absent, not numbers, negative, too large or empty, a second "-v", an
    // unknown option and a stray word. "-1" must be refused rather than wrap around to a large
    // unsigned key.
    const std::vector<std::vector<std::string>> cases{
        {"-b"}, {"-p"}, {"-p", "x"}, {"-p", "-1"}, {"-p", tooLarge}, {"-p", ""}, {"-v", "1.5"},
        {"-v", "1", "-v", "2"}, {"--bogus"}, {"job"}, {"-b", "sometimes"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.outcome, CommandLineOutcome::ERROR);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(parsed.err.rfind("Error: ", 0), 0u) << parsed.err;
        EXPECT_EQ(parsed.out, "");
    }
}

// The option library's messages would replace these placeholders without end.
TEST(ConverterCommandLineTest, ArgumentsThatHoldPlaceholdersGetAMessage) {
    // The second string is what the message must name: the option as typed when it is unknown, or
    // its long name when its value is bad. In the last case the message names "-b", the first bad
    // option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--x%original_token%"}, "'--x%original_token%'"},
        {{"-p", "%value%"}, "'--property'"},
        {{"--verbosity=1%value%"}, "'--verbosity'"},
        {{"-p", "1", "--%canonical_option%"}, "'--%canonical_option%'"},
        {{"-b", "%prefix%", "-d", "%option%"}, "'--benchmark-mode'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.back());
        const Parsed parsed = parse(c.first);
        EXPECT_EQ(parsed.outcome, CommandLineOutcome::ERROR);
        EXPECT_EQ(parsed.err, "Error: the option " + c.second + " is unknown or has no valid value\n");
    }
    // Without a "%" the library's own message stands.
    EXPECT_EQ(parse({"-p", "value"}).err, "Error: the argument ('value') for option '--property' is invalid\n");
}

TEST(ConverterCommandLineTest, HelpListsTheThreeGroups) {
    // Help wins over the conversion that "-p 1" would ask for.
    const Parsed parsed = parse({"-p", "1", "--help"});
    EXPECT_EQ(parsed.outcome, CommandLineOutcome::HELP);
    EXPECT_EQ(parsed.err, "");
    const auto generic = parsed.out.find("Generic options:\n");
    const auto input = parsed.out.find("Input parameters:\n");
    const auto output = parsed.out.find("IMC Output:\n");
    // A heading that is not found gives npos, the largest position, so the two comparisons already
    // fail for the first two headings. The last heading needs its own check.
    EXPECT_LT(generic, input);
    EXPECT_LT(input, output);
    EXPECT_NE(output, std::string::npos);
    // The column spacing is part of the expected text, so a longer option name or another line
    // width changes these lines.
    for (const char* line : {"  -h [ --help ]                         produce help message\n",
                             "  -v [ --verbosity ] arg (=0)           verbosity level\n",
                             "  -d [ --working-directory ] arg (=.)   Working directory\n",
                             "  -p [ --property ] arg                 property index\n",
                             "  -t [ --output-types ] arg (=mrmc)     output types for successive tools\n"}) {
        EXPECT_NE(parsed.out.find(line), std::string::npos) << line << parsed.out;
    }
}

}  // namespace
