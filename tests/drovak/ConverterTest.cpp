// The converter program end to end: the files it writes for a fault tree and
// for a decision-diagram dump, the order in which it tries formats, the
// records it keeps from run to run, and its exit codes.

#include "OutputFiles.h"
#include "ProgramRun.h"
#include "Uniformisation.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using drovaktest::ProgramRun;
using drovaktest::TempFolder;
using drovaktest::callEcho;
using drovaktest::readFile;
using drovaktest::runDrovak;
using drovaktest::writeFile;

namespace fs = boost::filesystem;

namespace {

// Runs the converter as a separate process on small jobs in a scratch folder and compares its exit
// code, its two output streams and the files it leaves. A test puts a model and a record file into
// the folder "job", starts the program through run() or runDrovak(), and reads the results back.
// The test framework builds a new fixture object for each test, so tests share no files, while
// several runs inside one test do see what earlier runs left. For chains with choices, readImca()
// and goalProbability() turn the written file into a probability, so that the check does not
// depend on how states are numbered.
std::string fixture(const std::string& name) { return std::string(INPUT_FIXTURES_DIR) + "/" + name; }

// Record files name their models relative to the working directory "job",
// and the program runs from the folder above it.
class ConverterTest : public testing::Test {
protected:
    // The member root is built before this body runs, so job() already has a folder to lie in.
    ConverterTest() { fs::create_directory(job()); }

    std::string job() const { return root.file("job"); }
    std::string jobFile(const std::string& name) const { return job() + "/" + name; }
    // Follows links: a link whose target does not exist counts as absent.
    bool exists(const std::string& name) const { return fs::exists(jobFile(name)); }
    // The job's files, the intermediate folder's as "ir/" + name.
    std::vector<std::string> jobFiles() const {
        std::vector<std::string> names;
        for (fs::recursive_directory_iterator it(job()), end; it != end; ++it) {
            // Links are followed here, so a link to a device such as /dev/full is not listed, and
            // neither are folders.
            if (fs::is_regular_file(it->path())) names.push_back(fs::relative(it->path(), job()).string());
        }
        // The walk returns entries in no fixed order. Sorting by bytes lets callers compare with a
        // written list, in which "ir/" comes before "power_supply" and
        // "property_checking_conversion" before "property_checking_record".
        std::sort(names.begin(), names.end());
        return names;
    }

    // Copying onto an existing file throws, so a test that sets up its job several times must
    // empty the folder first.
    void copyFixture(const std::string& name) { fs::copy_file(fixture(name), jobFile(name)); }

    // The two-state dump: one state fails for good with rate 0.75 into the
    // state of the dump's label "down".
    void writeDumpJob(const std::string& properties, const std::string& records = "",
                      const std::string& labels = "failed:down\n") {
        copyFixture("two_state.xml");
        // The pieces are joined as they are, so labels, properties and records must each end their
        // own lines, or the next heading would land on the last line. A label line has the name
        // that formulas use on the left and the name in the dump on the right: "failed:down" ties
        // the formula's "failed" to the dump's "down".
        writeFile(jobFile("property_checking_record.txt"),
                  "#TYPE\nSMV\n#MODEL\ntwo_state.xml:\n#BASEFOLDER\nir\n#INTERMEDIATE\n#LABEL_MAP\n" + labels +
                      "#PROPERTY_MAP\n" + properties + "#RECORDS\n" + records);
    }

    ProgramRun run(const std::vector<std::string>& arguments) {
        // The process starts in the folder above the job, which is why expected messages name
        // paths as "job/...".
        std::vector<std::string> withJob{"-d", "job"};
        withJob.insert(withJob.end(), arguments.begin(), arguments.end());
        return runDrovak(withJob, root.path());
    }

    TempFolder root;
};

const char* const kResultFile = "property_checking_conversion_result.txt";
// The lock's name is the results file's name with ".lock" added, so another results file has
// another lock.
const char* const kLockFile = "property_checking_conversion_result.txt.lock";

TEST_F(ConverterTest, ThreeElementFaultTree) {
    // power = AND(generator, battery), both failing with rate 0.5: the two
    // states with one failure are alike, so the minimised chain is a line
    // of three states with the rates 0.5 + 0.5 and 0.5.
    copyFixture("power_supply.xml");
    copyFixture("power_supply.rates_map");
    writeFile(jobFile("property_checking_record.txt"),
              "#TYPE\nDFT\n#MODEL\npower_supply.rates_map:\npower_supply.xml:\n#BASEFOLDER\nir\n#INTERMEDIATE\n"
              "#LABEL_MAP\npower:power_lost\ngenerator:generator_failed\n#PROPERTY_MAP\n"
              "((PU [0, 2]) (tt) (power)):1\n((PU [0, 2]) (tt) (generator)):2\n#RECORDS\n");
    const ProgramRun result = run({"-p", "1", "-p", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Compares just the beginning of the output: the echoed call and one line for each of the two
    // properties. What the conversion prints after that is left open.
    EXPECT_EQ(result.out.rfind(callEcho({"-d", "job", "-p", "1", "-p", "2"}) + "unknown\nunknown\n", 0), 0u)
        << result.out;

    // State 1 has no failure, state 2 stands for both states with one failure, and state 3 is the
    // loss of power, which the label file marks as "3 power_lost".
    EXPECT_EQ(readFile(jobFile("rudiz2uve_1.tra")),
              "STATES 3\nTRANSITIONS 2\n1 2 1.0000000000000000\n2 3 0.5000000000000000\n");
    EXPECT_EQ(readFile(jobFile("rudiz2uve_1.lab")), "#DECLARATION\npower_lost \n#END\n3 power_lost\n");
    EXPECT_EQ(readFile(jobFile("rudiz2uve_1.init")), "INITIAL_STATES\n1\n");
    // An intermediate line joins an input label to a file name without its extension. A record
    // reads property, status, format, file name, with status 0 for a format that was written and 1
    // for one that failed.
    EXPECT_EQ(readFile(jobFile(kResultFile)),
              "#INTERMEDIATE\npower:rudiz2uve_1\ngenerator:rudiz2uve_2\n"
              "#RECORDS\n1,0,mrmc,rudiz2uve_1\n2,0,mrmc,rudiz2uve_2\n");
    // The complete list also shows that neither the lock file nor a temporary file stays behind.
    EXPECT_EQ(jobFiles(), (std::vector<std::string>{"ir/rudiz2uve_1.ir", "ir/rudiz2uve_2.ir",
                                                    "power_supply.rates_map", "power_supply.xml", kResultFile,
                                                    "property_checking_record.txt", "rudiz2uve_1.init",
                                                    "rudiz2uve_1.lab", "rudiz2uve_1.tra", "rudiz2uve_2.init",
                                                    "rudiz2uve_2.lab", "rudiz2uve_2.tra"}));
    // Intermediate files name labels by their input labels.
    EXPECT_NE(readFile(jobFile("ir/rudiz2uve_1.ir")).find("#LABELING\n3 power\n"), std::string::npos);
}

TEST_F(ConverterTest, TwoStateDumpAndTheRecordsOfALaterRun) {
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
    ProgramRun result = run({"-p", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The dump's label is echoed as it is read.
    EXPECT_EQ(result.out.rfind(callEcho({"-d", "job", "-p", "1"}) + "unknown\ndown\n", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(jobFile("rudiz2uve_1.tra")), "STATES 2\nTRANSITIONS 1\n1 2 0.7500000000000000\n");
    EXPECT_EQ(readFile(jobFile("rudiz2uve_1.lab")), "#DECLARATION\ndown \n#END\n2 down\n");
    EXPECT_EQ(readFile(jobFile("rudiz2uve_1.init")), "INITIAL_STATES\n1\n");
    const std::string firstResult = readFile(jobFile(kResultFile));
    EXPECT_EQ(firstResult, "#INTERMEDIATE\nfailed:rudiz2uve_1\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n");

    // The calling tool appends the records to its record file: the property
    // is not converted again, and its record is kept.
    writeFile(jobFile("property_checking_record.txt"),
              readFile(jobFile("property_checking_record.txt")) + "1,0,mrmc,rudiz2uve_1\n");
    // With the chain deleted, a second conversion would show itself by bringing the file back.
    fs::remove(jobFile("rudiz2uve_1.tra"));
    // DOT is asked for as well, but the recorded success with MRMC settles the property, so no DOT
    // record appears in the result below.
    result = run({"-p", "1", "-t", "mrmc,dot"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Compared as a whole: the first run echoed the label "down" while reading the dump, and its
    // absence here shows that the model was not read again.
    EXPECT_EQ(result.out, callEcho({"-d", "job", "-p", "1", "-t", "mrmc,dot"}) + "exists\n");
    EXPECT_FALSE(exists("rudiz2uve_1.tra"));
    // This run made no intermediate file, so that section is empty, while the old record is
    // carried over.
    EXPECT_EQ(readFile(jobFile(kResultFile)), "#INTERMEDIATE\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n");
}

TEST_F(ConverterTest, FormatsAreTriedUpToTheFirstSuccessUnlessInBenchmarkMode) {
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
    ProgramRun result = run({"-p", "1", "-t", "dot,mrmc"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(exists("rudiz2uve_1.dot"));
    EXPECT_FALSE(exists("rudiz2uve_1.tra"));
    // MRMC comes after the success and is not tried, so it gets no record at all, not one of
    // failure.
    EXPECT_EQ(readFile(jobFile(kResultFile)), "#INTERMEDIATE\nfailed:rudiz2uve_1\n#RECORDS\n1,0,dot,rudiz2uve_1\n");

    // Removed so that finding it again proves that the second run wrote it.
    fs::remove(jobFile("rudiz2uve_1.dot"));
    result = run({"-p", "1", "-t", "dot,mrmc", "-b", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(exists("rudiz2uve_1.dot"));
    EXPECT_TRUE(exists("rudiz2uve_1.tra"));
    // The records put mrmc before dot although the command line names dot first: the order of "-t"
    // decides what is tried first, not how the result is listed.
    EXPECT_EQ(readFile(jobFile(kResultFile)),
              "#INTERMEDIATE\nfailed:rudiz2uve_1\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n1,0,dot,rudiz2uve_1\n");
}

TEST_F(ConverterTest, MrmcRefusesActionTransitionsAndTheNextFormatIsTried) {
    // A repair by an action without a rate: after hiding it is an internal
    // step from the labelled state, which minimisation keeps.
    copyFixture("repairable.xml");
    writeFile(jobFile("property_checking_record.txt"),
              "#TYPE\nSMV\n#MODEL\nrepairable.xml:\n#BASEFOLDER\n.\n#INTERMEDIATE\n#LABEL_MAP\nbroken:down\n"
              "#PROPERTY_MAP\n((PU [0, 1]) (tt) (broken)):4\n#RECORDS\n");
    // The list has one format that fails, one that succeeds and one after it, so the run must go
    // past the first and stop before the third.
    const ProgramRun result = run({"-p", "4", "-t", "mrmc,imca,dot"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(exists("rudiz2uve_4.tra"));
    EXPECT_TRUE(exists("rudiz2uve_4.ma"));
    EXPECT_FALSE(exists("rudiz2uve_4.dot"));
    // Output files carry the property's key, here 4, while intermediate files are numbered by
    // label set, so the first one is 1. A failed format has a blank in place of a file name.
    EXPECT_EQ(readFile(jobFile(kResultFile)),
              "#INTERMEDIATE\nbroken:rudiz2uve_1\n#RECORDS\n4,0,imca,rudiz2uve_4\n4,1,mrmc, \n");
}

// An IMCA file as read: states numbered from 1 as written.
struct ImcaChain {
    std::set<unsigned> initial, goals;
    // Holds the lines under a source whose action is "!", where time passes at the given rates.
    std::map<unsigned, std::vector<std::pair<unsigned, double>>> rates;  // per source: target, rate
    // An action is known by its position in this list, which is the number that goalProbability()
    // takes in pick.
    std::map<unsigned, std::vector<unsigned>> choices;                   // per source: the target of each action
};

// Reads line by line and keeps the current section and source. In the transitions, a line without
// a star opens a source with its action, and the star lines below it are that action's targets.
ImcaChain readImca(const std::string& path) {
    ImcaChain chain;
    std::istringstream text(readFile(path));
    std::string line, section;
    // Null while the current source has rates, otherwise the list that collects its targets. The
    // pointer stays valid while more sources are added, because a std::map does not move its
    // elements.
    std::vector<unsigned>* choice = nullptr;
    unsigned source = 0;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string first, second, third;
        words >> first >> second >> third;
        // Drops the first character of a state's name and reads the rest as its number, so "s3"
        // gives 3.
        const auto state = [](const std::string& word) { return unsigned(std::stoul(word.substr(1))); };
        if (first[0] == '#') {
            section = first;
        } else if (section == "#INITIALS") {
            chain.initial.insert(state(first));
        } else if (section == "#GOALS") {
            chain.goals.insert(state(first));
        } else if (first != "*") {
            source = state(first);
            // Several actions of one source share one list, since looking the source up again
            // finds the same entry.
            choice = second == "!" ? nullptr : &chain.choices[source];
        } else if (choice != nullptr) {
            // One target is expected per action; with two, positions in the list would no longer
            // be action numbers.
            choice->push_back(state(second));
        } else {
            chain.rates[source].emplace_back(state(second), std::stod(third));
        }
    }
    return chain;
}

// The probability of reaching a goal by time t when every choice takes the
// action that pick gives its state; a choice that is a goal is reached.
double goalProbability(const ImcaChain& chain, const std::map<unsigned, unsigned>& pick, double t) {
    // Becomes the highest state number found anywhere in the chain. States count from 1, so the
    // tables below have one entry more and entry 0 stays unused.
    unsigned states = 0;
    for (const auto* set : {&chain.initial, &chain.goals}) {
        // The last element of an ordered set is its largest. An empty set has none, so it must be
        // skipped before the dereference.
        if (!set->empty()) states = std::max(states, *set->rbegin());
    }
    for (const auto& from : chain.rates) {
        for (const auto& to : from.second) states = std::max({states, from.first, to.first});
    }
    for (const auto& from : chain.choices) {
        for (const unsigned to : from.second) states = std::max({states, from.first, to});
    }
    // A choice takes no time, so whatever enters it is sent on to the picked target at once,
    // unless the choice is itself a goal. Just one step is followed: a target that is another
    // choice would be left as it is, which suits a chain with a single choice. The picked number
    // must be a valid position, or at() throws.
    const auto settle = [&](unsigned s) {
        return pick.count(s) > 0 && chain.goals.count(s) == 0 ? chain.choices.at(s).at(pick.at(s)) : s;
    };
    std::vector<std::vector<double>> rates(states + 1, std::vector<double>(states + 1, 0.0));
    for (const auto& from : chain.rates) {
        // Dropping the rates out of goals makes them absorbing. Being in a goal at time t then
        // means having reached it by time t; otherwise a path that had passed through a goal and
        // left it would be lost.
        if (chain.goals.count(from.first) > 0) continue;
        // Added rather than assigned, because two targets may settle on the same state.
        for (const auto& to : from.second) rates[from.first][settle(to.first)] += to.second;
    }
    std::vector<double> start(states + 1, 0.0);
    // Starts from the lowest initial state alone, so the chain must have at least one; the calling
    // test asserts that there is exactly one.
    start[settle(*chain.initial.begin())] = 1.0;
    const std::vector<double> p = testsupport::transientDistribution(rates, start, t);
    double reached = 0.0;
    for (const unsigned goal : chain.goals) reached += goal <= states ? p[goal] : 0.0;
    return reached;
}

TEST_F(ConverterTest, ChoiceOfInternalStepsIsAGoalOnlyWhenEveryStepLeadsToOne) {
    // system = PAND(left = OR(A, B), right = OR(A, C)). When A fails first,
    // both inputs fail at once, and the state that notices them in either
    // order is a choice: left first fails the system, right first keeps it
    // from ever failing.
    copyFixture("pand_of_ors.xml");
    copyFixture("pand_of_ors.rates_map");
    writeFile(jobFile("property_checking_record.txt"),
              "#TYPE\nDFT\n#MODEL\npand_of_ors.xml:\npand_of_ors.rates_map:\n#BASEFOLDER\nir\n#INTERMEDIATE\n"
              "#LABEL_MAP\nsystem:failed\n#PROPERTY_MAP\n((PU [0, 1]) (tt) (system)):1\n#RECORDS\n");
    // The choice between internal steps is something MRMC cannot take, so the run falls through to
    // IMCA.
    const ProgramRun result = run({"-p", "1", "-t", "mrmc,imca"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(jobFile(kResultFile)),
              "#INTERMEDIATE\nsystem:rudiz2uve_1\n#RECORDS\n1,0,imca,rudiz2uve_1\n1,1,mrmc, \n");

    const ImcaChain chain = readImca(jobFile("rudiz2uve_1.ma"));
    // These size checks stop the test before the code below dereferences begin() or indexes next,
    // which would be undefined on an empty or shorter container.
    ASSERT_EQ(chain.initial.size(), 1u);
    ASSERT_EQ(chain.choices.size(), 1u);
    const unsigned choice = chain.choices.begin()->first;
    const std::vector<unsigned>& next = chain.choices.begin()->second;
    ASSERT_EQ(next.size(), 2u);
    // The choice can still end in a state where the system does not fail, so marking it as a goal
    // would count those paths as failures.
    EXPECT_EQ(chain.goals.count(choice), 0u);
    // Exactly one of the two steps must reach a goal, whichever the file lists first.
    EXPECT_EQ(chain.goals.count(next[0]) + chain.goals.count(next[1]), 1u);
    // A, at rate 1 from the start, leads to the choice.
    const auto& first = chain.rates.at(*chain.initial.begin());
    // Exact comparison is possible because 1.0 has an exact double, so reading it from text gives
    // the same value.
    EXPECT_NE(std::find(first.begin(), first.end(), std::make_pair(choice, 1.0)), first.end());

    // Within time 1 the system fails when B fails first (rate 0.5 of 1.75)
    // and A or C then (rate 1.25) in the time left; when A fails first
    // (rate 1), only if the choice goes that way.
    const double afterB = 0.5 * ((1 - std::exp(-1.75)) / 1.75 - std::exp(-1.25) * (1 - std::exp(-0.5)) / 0.5);
    // The same integral for A at rate 1, with no second failure to wait for: about 0.4721.
    const double afterA = (1 - std::exp(-1.75)) / 1.75;
    const double one = goalProbability(chain, {{choice, 0}}, 1.0);
    const double other = goalProbability(chain, {{choice, 1}}, 1.0);
    // The order of the actions in the file is left open, so the smaller result is matched with the
    // losing step and the larger with the failing one, about 0.1233 and 0.5955.
    EXPECT_NEAR(std::min(one, other), afterB, 1e-9);
    EXPECT_NEAR(std::max(one, other), afterB + afterA, 1e-9);
}

TEST_F(ConverterTest, FilesThatCannotBeWrittenAreNamedAndNotListed) {
    // Writes through links to /dev/full fail as on a full disk.
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
    // The folder must exist before the run so that the link can be placed inside it.
    fs::create_directory(jobFile("ir"));
    fs::create_symlink("/dev/full", jobFile("ir/rudiz2uve_1.ir"));
    fs::create_symlink("/dev/full", jobFile("rudiz2uve_1.dot"));
    const ProgramRun result = run({"-p", "1", "-t", "dot,mrmc"});
    // Failed writes do not change the exit code. They appear in the messages and, for a format, as
    // a record with status 1.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "Could not write job/ir/rudiz2uve_1.ir: No space left on device\n"
              "Could not write job/rudiz2uve_1.dot: No space left on device\n");
    // The intermediate file is gone, so it is not listed.
    EXPECT_EQ(readFile(jobFile(kResultFile)), "#INTERMEDIATE\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n1,1,dot, \n");
    EXPECT_EQ(jobFiles(), (std::vector<std::string>{kResultFile, "property_checking_record.txt", "rudiz2uve_1.init",
                                                     "rudiz2uve_1.lab", "rudiz2uve_1.tra", "two_state.xml"}));
}

TEST_F(ConverterTest, LinksThatLeadInACircleAreNotFollowedForEver) {
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
    // This link points to itself, and the next two point to each other, so opening any of them
    // ends with the system's error for too many links.
    fs::create_symlink("rudiz2uve_1.tra", jobFile("rudiz2uve_1.tra"));
    fs::create_symlink("loop", jobFile("ir"));
    fs::create_symlink("ir", jobFile("loop"));
    const ProgramRun result = run({"-p", "1"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              "Failed creating a directory: job/ir: Too many levels of symbolic links\n"
              "The .tra-output-file could not be opened: job/rudiz2uve_1.tra: Too many levels of symbolic links\n");
    // Neither kind of file could be written, so there is no intermediate line and MRMC is recorded
    // as failed.
    EXPECT_EQ(readFile(jobFile(kResultFile)), "#INTERMEDIATE\n#RECORDS\n1,1,mrmc, \n");
}

TEST_F(ConverterTest, OutputThatIsAnEarlierOutputOfTheRunIsNotWritten) {
    // The DOT file is a link to the MRMC file that the run writes first;
    // neither exists before the run.
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
    // The link dangles until the run writes the chain, so comparing the two paths before the run
    // could not tell that they are one file. Opening it for DOT without a check would then empty
    // the chain just written.
    fs::create_symlink("rudiz2uve_1.tra", jobFile("rudiz2uve_1.dot"));
    const ProgramRun result = run({"-p", "1", "-t", "mrmc,dot", "-b", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "The .dot-output-file could not be opened: job/rudiz2uve_1.dot: is the same file as "
              "job/rudiz2uve_1.tra, which the run also writes\n");
    EXPECT_EQ(readFile(jobFile(kResultFile)),
              "#INTERMEDIATE\nfailed:rudiz2uve_1\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n1,1,dot, \n");
    // The chain still starts with its own heading, so no DOT text has replaced it.
    EXPECT_EQ(readFile(jobFile("rudiz2uve_1.tra")).substr(0, 7), "STATES ");
}

TEST_F(ConverterTest, IntermediateFilesWrittenAgainAndAgainAreNoOtherFiles) {
    // The degrading-unit example with 40 properties whose labels alternate:
    // each writes its label set's intermediate file again, a new file in the
    // old one's place, and the system may hand the old one's number to the
    // next new file of the run.
    fs::copy_file(std::string(EXAMPLES_DIR) + "/drovak/degrading-unit/degrading-unit.xml",
                  jobFile("degrading-unit.xml"));
    std::string properties;
    // Benchmark mode makes every property write all three formats, which gives 120 output files
    // besides the intermediate ones.
    std::vector<std::string> arguments{"-t", "mrmc,imca,dot", "-b", "1"};
    std::string records;
    for (unsigned property = 1; property <= 40; ++property) {
        const std::string key = std::to_string(property);
        // Odd keys use "broken" and even keys "worn", so consecutive properties never share a
        // label set and the two intermediate files are written in turn.
        const std::string label = property % 2 == 1 ? "broken" : "worn";
        properties += "((PU [0, 100]) (tt) (" + label + ")):" + key + "\n";
        arguments.insert(arguments.end(), {"-p", key});
        for (const char* format : {"mrmc", "imca", "dot"}) {
            // One line per property and format, each a success: a single output mistaken for
            // another file of the run would turn its line into a failure.
            records += key + ",0," + format + ",rudiz2uve_" + key + "\n";
        }
    }
    writeFile(jobFile("property_checking_record.txt"),
              "#TYPE\nSMV\n#MODEL\ndegrading-unit.xml:\n#BASEFOLDER\nintermediate\n#INTERMEDIATE\n#LABEL_MAP\n"
              "worn:degraded\nbroken:failed\n#PROPERTY_MAP\n" +
                  properties + "#RECORDS\n");
    // The folder's history decides which numbers the system hands out.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The job is not cleaned between rounds, so later rounds replace the files of earlier
        // ones. The #RECORDS section stays empty, so nothing is skipped as already converted.
        const ProgramRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // "broken" belongs to property 1 and is converted first, so it gets number 1, although
        // "worn" is listed first, as in the label map.
        EXPECT_EQ(readFile(jobFile(kResultFile)),
                  "#INTERMEDIATE\nworn:rudiz2uve_2\nbroken:rudiz2uve_1\n#RECORDS\n" + records);
        std::vector<std::string> intermediates;
        for (fs::directory_iterator it(jobFile("intermediate")), end; it != end; ++it) {
            intermediates.push_back(it->path().filename().string());
        }
        std::sort(intermediates.begin(), intermediates.end());
        // Two label sets leave two files, however often they were replaced. A temporary file left
        // in the folder would show up here.
        EXPECT_EQ(intermediates, (std::vector<std::string>{"rudiz2uve_1.ir", "rudiz2uve_2.ir"}));
    }
}

TEST_F(ConverterTest, LabelsThatAFormatCannotCarry) {
    // MRMC reads a label with a blank as two labels, so that format fails
    // and the next one is tried; DOT shows each label as it is.
    copyFixture("power_supply.xml");
    copyFixture("power_supply.rates_map");
    writeFile(jobFile("property_checking_record.txt"),
              "#TYPE\nDFT\n#MODEL\npower_supply.rates_map:\npower_supply.xml:\n#BASEFOLDER\nir\n#INTERMEDIATE\n"
              "#LABEL_MAP\npower:power lost\ngenerator:t\"o\\p q\n#PROPERTY_MAP\n"
              "((PU [0, 2]) (tt) (power)):1\n((PU [0, 2]) (tt) (generator)):2\n#RECORDS\n");
    const ProgramRun result = run({"-p", "1", "-p", "2", "-t", "mrmc,dot"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "Could not write job/rudiz2uve_1.lab: MRMC cannot read the label 'power lost', which holds a blank\n"
              "Could not write job/rudiz2uve_2.lab: MRMC cannot read the label 't\"o\\p q', which holds a blank\n");
    // Within a property, the written format is listed before the failed one, although MRMC was
    // tried first.
    EXPECT_EQ(readFile(jobFile(kResultFile)),
              "#INTERMEDIATE\npower:rudiz2uve_1\ngenerator:rudiz2uve_2\n"
              "#RECORDS\n1,0,dot,rudiz2uve_1\n1,1,mrmc, \n2,0,dot,rudiz2uve_2\n2,1,mrmc, \n");
    // In these raw strings "\n" is a backslash and an n, the line break of a DOT label, not a new
    // line in the file. The second label shows the escaping: a quote and a backslash each gain a
    // backslash in front, so t"o\p q is written as t\"o\\p q.
    EXPECT_NE(readFile(jobFile("rudiz2uve_1.dot")).find(R"(\npower lost,\n")"), std::string::npos);
    EXPECT_NE(readFile(jobFile("rudiz2uve_2.dot")).find(R"(\nt\"o\\p q,\n")"), std::string::npos);
    // The .tra and .init files hold no label themselves, yet they must not stay when the label
    // file is refused: a failed format leaves no part of its set.
    for (const char* file : {"rudiz2uve_1.tra", "rudiz2uve_1.lab", "rudiz2uve_1.init", "rudiz2uve_2.lab"}) {
        EXPECT_FALSE(exists(file)) << file;
    }
}

TEST_F(ConverterTest, PathsAreNamedAsTheUserWroteThem) {
    // Each run fails to write one file, which stands as a folder, and names
    // it.
    const struct {
        std::vector<std::string> arguments;
        // Goes into the record file under #BASEFOLDER and is read relative to the working
        // directory.
        std::string baseFolder;
        // Made a folder in the job.
        std::string blocked;
        // The expected path is the working directory as typed, joined to the file with a single
        // slash. From "../job/" and "./ir/" comes "../job/ir/rudiz2uve_1.ir": the leading "./" of
        // the inner folder goes, while "./" as the working directory stays.
        std::string err;
    } cases[] = {
        {{"-d", ".", "--results-file", "./result"},
         "ir",
         "result",
         "Could not open results file: ./result: Is a directory\n"},
        {{"-d", "./", "-t", "dot"},
         "ir",
         "rudiz2uve_1.dot",
         "The .dot-output-file could not be opened: ./rudiz2uve_1.dot: Is a directory\n"},
        {{"-d", "."}, ".", "rudiz2uve_1.ir", "The .ir-output-file could not be opened: ./rudiz2uve_1.ir: Is a directory\n"},
        {{"-d", "../job/", "-t", "dot"},
         "./ir/",
         "ir/rudiz2uve_1.ir",
         "The .ir-output-file could not be opened: ../job/ir/rudiz2uve_1.ir: Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        // The folder that blocked the last case would block this one too, and copyFixture() cannot
        // copy over an existing file.
        fs::remove_all(job());
        fs::create_directory(job());
        copyFixture("two_state.xml");
        writeFile(jobFile("property_checking_record.txt"),
                  "#TYPE\nSMV\n#MODEL\n./two_state.xml:\n#BASEFOLDER\n" + c.baseFolder +
                      "\n#INTERMEDIATE\n#LABEL_MAP\nfailed:down\n#PROPERTY_MAP\n((PU [0, 3]) (tt) (failed)):1\n"
                      "#RECORDS\n");
        // Also makes the parent folder, which the last case needs for "ir/rudiz2uve_1.ir". It must
        // stand before the run to be in the way.
        fs::create_directories(jobFile(c.blocked));
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-p", "1"});
        // Started inside the job, so that both "." and "../job/" lead to it. run() does not fit
        // here, because it starts one folder higher and adds "-d job".
        const ProgramRun result = runDrovak(arguments, job());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(ConverterTest, FormulaWithoutLabelsIsRecordedAsFailed) {
    writeDumpJob("((ET) (tt)):1\n((PU [0, 3]) (tt) (failed)):2\n");
    const ProgramRun result = run({"-p", "1", "-p", "2", "-t", "imca,mrmc", "-b", "true"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "[WARNING] The formula of property 1 uses no label; its formats are recorded as failed.\n");
    EXPECT_FALSE(exists("rudiz2uve_1.ma"));
    // Benchmark mode gives the first property a failure for both formats. It has no label set and
    // so uses up no number: the intermediate file of property 2 is still number 1.
    EXPECT_EQ(readFile(jobFile(kResultFile)),
              "#INTERMEDIATE\nfailed:rudiz2uve_1\n#RECORDS\n"
              "1,1,mrmc, \n1,1,imca, \n2,0,mrmc,rudiz2uve_2\n2,0,imca,rudiz2uve_2\n");
}

TEST_F(ConverterTest, VerbosityAndARepeatedProperty) {
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
    // The same key twice is converted twice, so the progress text must appear a second time after
    // the first match.
    const ProgramRun result = run({"-p", "1", "-p", "1", "-v", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string progress = "label set simplification...\n";
    const auto first = result.out.find(progress);
    ASSERT_NE(first, std::string::npos) << result.out;
    EXPECT_NE(result.out.find(progress, first + 1), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("create intermediates simplification...\n"), std::string::npos);
    // Converted twice, recorded once.
    EXPECT_EQ(readFile(jobFile(kResultFile)), "#INTERMEDIATE\nfailed:rudiz2uve_1\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n");

    // Nothing was added to #RECORDS, so the property is converted again here and the lower level
    // alone explains the missing text. It takes level 2 to print it.
    EXPECT_EQ(run({"-p", "1", "-v", "1"}).out.find(progress), std::string::npos);
}

TEST_F(ConverterTest, PropertiesOfOneLabelSetShareTheirMinimisedChain) {
    // Properties 1 and 2 keep the label power, 3 the label generator; the
    // same fault tree converted for all three, and for each alone.
    const auto job = [this](const std::string& name) {
        // A folder of its own beside the fixture's "job" for each run, so that the files of the
        // four runs can be compared afterwards.
        const std::string folder = root.file(name);
        fs::create_directory(folder);
        for (const char* file : {"power_supply.xml", "power_supply.rates_map"}) {
            fs::copy_file(fixture(file), folder + "/" + file);
        }
        writeFile(folder + "/property_checking_record.txt",
                  "#TYPE\nDFT\n#MODEL\npower_supply.xml:\npower_supply.rates_map:\n#BASEFOLDER\nir\n"
                  "#INTERMEDIATE\n#LABEL_MAP\npower:power_lost\ngenerator:generator_failed\n#PROPERTY_MAP\n"
                  "((PU [0, 2]) (tt) (power)):1\n((PU [0, 5]) (tt) (power)):2\n((PU [0, 2]) (tt) (generator)):3\n"
                  "#RECORDS\n");
        return name;
    };
    // Counts how often the minimisation announces its start in the program's output, which stands
    // for the amount of work done.
    const auto minimisations = [](const ProgramRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::size_t count = 0;
        for (std::size_t at = run.out.find("Start weak stoch bisim"); at != std::string::npos;
             at = run.out.find("Start weak stoch bisim", at + 1)) {
            ++count;
        }
        return count;
    };
    const std::size_t all = minimisations(runDrovak({"-d", job("all"), "-p", "1", "-p", "2", "-p", "3"}, root.path()));
    const std::size_t first = minimisations(runDrovak({"-d", job("first"), "-p", "1"}, root.path()));
    const std::size_t second = minimisations(runDrovak({"-d", job("second"), "-p", "2"}, root.path()));
    const std::size_t third = minimisations(runDrovak({"-d", job("third"), "-p", "3"}, root.path()));
    // The model is read and minimised once per label set.
    EXPECT_EQ(first, second);
    // Minimising once per property would give first + second + third. The counts are compared with
    // one another because one minimisation may announce itself more than once.
    EXPECT_EQ(all, first + third);
    // Every file is the one that converting the property alone writes.
    const std::vector<std::pair<std::string, std::string>> same{
        {"first", "rudiz2uve_1.tra"}, {"second", "rudiz2uve_2.tra"}, {"second", "rudiz2uve_2.lab"},
        {"second", "rudiz2uve_2.init"}, {"third", "rudiz2uve_3.tra"}, {"third", "rudiz2uve_3.lab"}};
    for (const auto& file : same) {
        EXPECT_EQ(readFile(root.file("all/" + file.second)), readFile(root.file(file.first + "/" + file.second)))
            << file.second;
    }
    EXPECT_EQ(readFile(root.file("all/ir/rudiz2uve_1.ir")), readFile(root.file("second/ir/rudiz2uve_1.ir")));
    // The label set of property 3 comes second in the joint run but first when converted alone,
    // hence the two different numbers for equal content.
    EXPECT_EQ(readFile(root.file("all/ir/rudiz2uve_2.ir")), readFile(root.file("third/ir/rudiz2uve_1.ir")));
    EXPECT_EQ(readFile(root.file("all/" + std::string(kResultFile))),
              "#INTERMEDIATE\npower:rudiz2uve_1\ngenerator:rudiz2uve_2\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n"
              "2,0,mrmc,rudiz2uve_2\n3,0,mrmc,rudiz2uve_3\n");
}

TEST_F(ConverterTest, UnexpectedErrorStillWritesTheResultFile) {
    // The dump's label "down" is not a simple label of the record file.
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n((ET) (failed)):2\n", "2,1,mrmc, \n", "failed:gone\n");
    const ProgramRun result = run({"-p", "1"});
    EXPECT_EQ(result.exitCode, 2);
    // The message is expected twice: on its own line, and again in the closing line that names the
    // property.
    const std::string unknown = "Unknown label: down (no label of the record file has it as its simple label)";
    EXPECT_EQ(result.err, unknown + "\nError: the conversion of property 1 stopped: " + unknown + "\n");
    // The record of property 2 came from the record file and is kept although this run did not ask
    // for it. Property 1 gets no record, because its conversion stopped rather than failing in one
    // format.
    EXPECT_EQ(readFile(jobFile(kResultFile)), "#INTERMEDIATE\n#RECORDS\n2,1,mrmc, \n");
}

// Written, the rates that such a model sums would be "inf".
TEST_F(ConverterTest, RatesThatAddUpPastTheLargestDoubleWriteNoChain) {
    // The common end of both record files; each part of the test puts its own type and model lines
    // in front.
    const std::string record = "#BASEFOLDER\nir\n#INTERMEDIATE\n#LABEL_MAP\nsystem:down\n#PROPERTY_MAP\n"
                               "((PU [0, 1]) (tt) (system)):1\n#RECORDS\n";
    const std::string tooLarge = "add up past the largest double (about 1.8e308): job/";
    // "ir" is the intermediate folder: not even that may be created.
    const std::vector<std::string> chainFiles{"rudiz2uve_1.tra", "rudiz2uve_1.ma", "rudiz2uve_1.dot", "ir"};

    // The fault-tree reader ends the run at once.
    writeFile(jobFile("tree.xml"), "<faulttree><gate name='system' type='OR'><event name='A'/><event name='B'/>"
                                   "<event name='C'/></gate></faulttree>\n");
    // Each rate is a finite double and valid by itself. Only the sum out of the first state, about
    // 4.6e308, is beyond the range.
    writeFile(jobFile("tree.rates_map"), "A: 1.7976931348623157e308\nB: 1.7976931348623157e308\nC: 1e308\n");
    writeFile(jobFile("property_checking_record.txt"),
              "#TYPE\nDFT\n#MODEL\ntree.xml:\ntree.rates_map:\n" + record);
    ProgramRun result = run({"-p", "1", "-t", "mrmc,imca,dot", "-b", "1"});
    EXPECT_EQ(result.exitCode, 1);
    // This reader reports on standard output, whereas the dump's error further down is expected on
    // standard error.
    EXPECT_NE(result.out.find("\nThe rates in the rates-input-file " + tooLarge + "tree.rates_map\n"),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(exists(kResultFile));
    for (const std::string& file : chainFiles) EXPECT_FALSE(exists(file)) << file;

    // The conversion of a dump's property stops, and the result file is
    // still written.
    fs::copy_file(std::string(INPUT_FIXTURES_DIR) + "/../parsers/fixtures/exit_rate_past_the_largest_double.xml",
                  jobFile("dump.xml"));
    // Replaces the record file of the first part in the same job, so the fault tree's files are
    // still there but no longer named.
    writeFile(jobFile("property_checking_record.txt"), "#TYPE\nSMV\n#MODEL\ndump.xml:\n" + record);
    result = run({"-p", "1", "-t", "mrmc,imca,dot", "-b", "1"});
    EXPECT_EQ(result.exitCode, 2);
    const std::string message = "[ERROR] The rates out of a state, over its actions and targets, " + tooLarge + "dump.xml";
    EXPECT_EQ(result.err, message + "\nError: the conversion of property 1 stopped: " + message + "\n");
    // The file has no record for property 1, which tells a stopped conversion from a format that
    // failed.
    EXPECT_EQ(readFile(jobFile(kResultFile)), "#INTERMEDIATE\n#RECORDS\n");
    for (const std::string& file : chainFiles) EXPECT_FALSE(exists(file)) << file;
}

TEST_F(ConverterTest, ErrorsOfTheRecordFileEndTheRunBeforeAnyFile) {
    struct Case {
        std::string record;  // none: no record file
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
        // Cases that leave this out run on "job"; the others check that messages repeat the folder
        // as it was typed.
        std::string workingDirectory = "job";
    };
    const std::vector<Case> cases{
        {"", {"-p", "1"}, 102, "Could not open file: job/property_checking_record.txt\n"},
        {"", {"-r", "other.txt"}, 102, "Could not open file: job/other.txt\n"},
        // Named as the user would write it.
        {"", {"-p", "1"}, 102, "Could not open file: job/property_checking_record.txt\n", "job/"},
        {"", {"-r", "./other.txt"}, 102, "Could not open file: job/other.txt\n"},
        {"", {"-r", "./other.txt"}, 102, "Could not open file: ./other.txt\n", "."},
        {"#TYPE \nSMV\n", {"-p", "1"}, 103, "Parser error: 'expected '#TYPE'' on line 1\n"},
        {"#TYPE\r\nSMV\r\n",
         {"-p", "1"},
         103,
         "Parser error: 'expected '#TYPE', but the line ends are CR LF; the file must have LF line ends' on line 1\n"},
        {"#TYPE\nBDD\n#MODEL\nm.xml:\n#BASEFOLDER\n.\n#INTERMEDIATE\n#LABEL_MAP\nup:u\n#PROPERTY_MAP\n"
         "((ET) (up)):1\n#RECORDS\n",
         {"-p", "1"},
         103,
         "Parser error: 'Error parsing type: BDD is not a valid type, expected DFT or SMV' on line 2\n"},
        {"#TYPE\nDFT\n#MODEL\ncooling.xml:\ncooling.rates:\n#BASEFOLDER\n.\n#INTERMEDIATE\n#LABEL_MAP\nup:u\n"
         "#PROPERTY_MAP\n((ET) (up)):1\n#RECORDS\n",
         {"-p", "1"},
         103,
         "Parser error: 'Unexpected extension 'rates' of the model file 'cooling.rates'; a fault tree is read from one "
         "'.xml' file and one '.rates_map' file' on line 5\n"},
        {"#TYPE\nSMV\n#MODEL\nm.xml:\n#BASEFOLDER\n.\n#INTERMEDIATE\n#LABEL_MAP\nup:u\n#PROPERTY_MAP\n"
         "((PU [0, 5]) (tt) (up)) junk:1\n#RECORDS\n",
         {"-p", "1"},
         103,
         "Unexpected text in formula: 'junk'\n"
         "Parser error: 'Could not add property, property with index 1 could not be parsed.' on line 11\n"},
        {"#TYPE\nSMV\n#MODEL\nm.xml:\n#BASEFOLDER\n.\n#INTERMEDIATE\n#LABEL_MAP\nup:u\n#PROPERTY_MAP\n"
         "((ET) (up)):x\n#RECORDS\n",
         {},
         103,
         "Parser error: 'Property key is not an unsigned number: x' on line 11\n"},
        {"#TYPE\nSMV\n#MODEL\nm.xml:\n#BASEFOLDER\n.\n#INTERMEDIATE\n#LABEL_MAP\nup:u\n#PROPERTY_MAP\n"
         "((ET) (up)):1\n#RECORDS\n1,0,ma,rudiz2uve_1\n",
         {},
         103,
         "unknown output type\nParser error: 'Unknown output format: ma' on line 13\n"},
        {"#TYPE\nSMV\n#MODEL\nm.xml:\n#BASEFOLDER\n.\n#INTERMEDIATE\n#LABEL_MAP\nup:u\n#PROPERTY_MAP\n"
         "((ET) (up)):1\n#RECORDS\n",
         {"-p", "1", "-p", "2"},
         103,
         "Error checking property records. The record file defines no property with the key 2.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        fs::remove_all(job());
        fs::create_directory(job());
        // An empty record text means that the file must be missing, not empty, so nothing is
        // written.
        if (!c.record.empty()) writeFile(jobFile("property_checking_record.txt"), c.record);
        std::vector<std::string> arguments{"-d", c.workingDirectory};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // For "." the process has to start in the job itself; the other spellings are relative to
        // the folder above.
        const ProgramRun result = runDrovak(arguments, c.workingDirectory == "." ? job() : root.path());
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        // Neither the results file nor its lock may appear, so an earlier result would not be
        // replaced by a run that cannot start.
        EXPECT_FALSE(exists(kResultFile));
        EXPECT_FALSE(exists(kLockFile));
    }
}

TEST_F(ConverterTest, ModelErrorsEndTheRunWithTheReadersCodes) {
    copyFixture("power_supply.xml");
    writeFile(jobFile("property_checking_record.txt"),
              "#TYPE\nDFT\n#MODEL\npower_supply.xml:\nmissing.rates_map:\n#BASEFOLDER\nir\n#INTERMEDIATE\n"
              "#LABEL_MAP\npower:power_lost\n#PROPERTY_MAP\n((PU [0, 2]) (tt) (power)):1\n#RECORDS\n");
    const ProgramRun result = run({"-p", "1"});
    // The same code as for a record file that cannot be opened, although here the model reader
    // ends the run.
    EXPECT_EQ(result.exitCode, 102);
    EXPECT_EQ(result.err,
              "The rates-input-file could not be opened. job/missing.rates_map: No such file or directory\n");
    EXPECT_FALSE(exists(kResultFile));
    // The reader ended the process while the run held the lock.
    EXPECT_FALSE(exists(kLockFile));
}

TEST_F(ConverterTest, ResultFileThatIsAnInputIsAnOptionError) {
    const struct {
        std::vector<std::string> arguments;
        // The record file's name; a link "res" to it is made.
        std::string records;
        std::string err;
        // Whether the record file is empty, as a lock file is.
        bool empty = false;
    } cases[] = {
        {{"--results-file", "property_checking_record.txt"},
         "property_checking_record.txt",
         "Error: the results file job/property_checking_record.txt is the same file as the records file "
         "job/property_checking_record.txt\n"},
        {{"-r", "records.txt", "--results-file", "res"},
         "records.txt",
         "Error: the results file job/res is the same file as the records file job/records.txt\n"},
        {{"--results-file", "two_state.xml"},
         "property_checking_record.txt",
         "Error: the results file job/two_state.xml is the same file as the model file job/two_state.xml\n"},
        {{"-r", "result.lock", "--results-file", "result"},
         "result.lock",
         "Error: the lock file job/result.lock is the same file as the records file job/result.lock\n"},
        // Not removed as a lock file that the run made would be.
        {{"-r", "x.lock", "--results-file", "x"},
         "x.lock",
         "Error: the lock file job/x.lock is the same file as the records file job/x.lock\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        fs::remove_all(job());
        fs::create_directory(job());
        writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
        // Emptied after writeDumpJob() has filled it, so the refusal must come before the content
        // is parsed; otherwise a parser error would be reported.
        if (c.empty) writeFile(jobFile("property_checking_record.txt"), "");
        // Kept to show after the run that the program has not written to its own input.
        const std::string records = readFile(jobFile("property_checking_record.txt"));
        // writeDumpJob() writes under the default name, so cases with another name move the file
        // afterwards.
        if (c.records != "property_checking_record.txt") {
            fs::rename(jobFile("property_checking_record.txt"), jobFile(c.records));
        }
        // Locked where it stands at the lock file's path: only its owner may
        // open it.
        fs::permissions(jobFile(c.records), fs::owner_read | fs::owner_write);
        // The target is relative to the link's own folder, so "res" leads to the record file. The
        // names differ, so the program has to compare the files themselves.
        fs::create_symlink(c.records, jobFile("res"));
        std::vector<std::string> arguments{"-p", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(readFile(jobFile(c.records)), records);
        EXPECT_EQ(readFile(jobFile("two_state.xml")), readFile(fixture("two_state.xml")));
        // No result file, and no lock file left.
        std::vector<std::string> names;
        // Lists every entry directly in the job, folders and links included, so a new intermediate
        // folder would be noticed as well.
        for (fs::directory_iterator it(job()), end; it != end; ++it) names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected{c.records, "res", "two_state.xml"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

TEST_F(ConverterTest, HelpReadsNoFile) {
    const std::vector<std::string> arguments{"-p", "1", "-h", "-d", "missing"};
    // run() would put its own "-d job" in front, but this call needs the folder that does not
    // exist: an attempt to read it would give an error instead of the help text.
    const ProgramRun result = runDrovak(arguments, root.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind(callEcho(arguments) + "\nGeneric options:\n", 0), 0u) << result.out;
    // The folder "missing" was not created either.
    EXPECT_EQ(root.entries(), std::vector<std::string>{"job"});
}

TEST_F(ConverterTest, OptionErrors) {
    const std::vector<std::vector<std::string>> cases{
        {"-p", "1", "-b"}, {"--unknown"}, {"-p", "one"}, {"-p", "-1"}, {"-v", "2x"}, {"surplus"}, {"-b", "maybe"},
        // Nothing would be converted.
        {"-p", "1", "-t", "pdf"}, {"-p", "1", "-t", "MRMC"}, {"-p", "1", "-t", ""},
    };
    // The job itself can be converted, so a refusal must come from the arguments.
    writeDumpJob("((PU [0, 3]) (tt) (failed)):1\n");
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        // Started inside the job, where the default working directory finds the record file. A run
        // that went on despite the bad option would leave a results file for the last check to
        // find.
        const ProgramRun result = runDrovak(arguments, job());
        EXPECT_EQ(result.exitCode, 1);
        // Apart from the echoed call, nothing goes to standard output, neither a help text nor
        // progress.
        EXPECT_EQ(result.out, callEcho(arguments));
        EXPECT_EQ(result.err.rfind("Error: ", 0), 0u) << result.err;
        EXPECT_FALSE(exists(kResultFile));
    }
}

}  // namespace
