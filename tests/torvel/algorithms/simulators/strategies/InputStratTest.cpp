/*
 * Drives the interactive strategy with scripted console input and checks the step it chooses, the
 * text it prints and the clock it leaves behind. A ModelBuilder describes a small network, a
 * Harness built from it supplies the random draws and turns a step into a line of text, and
 * Console redirects the standard streams. Draws are scripted on the harness before the step is
 * asked for, and the Console must exist by then, since the strategy reads its commands from
 * std::cin. Further tests run the strategy inside a Simulator, or call the selection and the
 * reading helpers directly.
 */
#include "torvel/algorithms/simulators/strategies/InputStrat.h"

#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"

#include "StrategyHarness.h"
#include "TestFormulas.h"

#include "PrintedText.h"
#include "ScratchWorkingDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace strategytest;
using namespace testmodel;
using testsupport::printed;
using testsupport::ScratchWorkingDirectory;

// Standard input reads the script and standard output is recorded while
// the object lives.
class Console {
public:
    // Calling rdbuf with an argument installs the new buffer and returns the old one, so one call
    // both redirects the stream and saves what the destructor has to put back.
    explicit Console(const std::string& script)
        : input(script), oldInput(std::cin.rdbuf(input.rdbuf())), oldOutput(std::cout.rdbuf(output.rdbuf())) {}
    // The global streams must let go of the two buffers before these are destroyed. The body runs
    // before the members go, also when an exception leaves the scope. Clearing drops the end and
    // fail bits that an exhausted script leaves in std::cin.
    ~Console() {
        std::cin.rdbuf(oldInput);
        std::cin.clear();
        std::cout.rdbuf(oldOutput);
    }
    // A copy would put the old buffers back a second time, and its streams would not be the ones
    // that are installed.
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    std::string text() const { return output.str(); }
    // A closing line break adds no entry, but an empty line does: "a\n\n" gives "a" and "", and no
    // output gives an empty vector.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream all(output.str());
        for (std::string line; std::getline(all, line);) {
            result.push_back(line);
        }
        return result;
    }
    // Compares whole lines, so a message that is just a part of a longer line does not count.
    bool hasLine(const std::string& line) const {
        const std::vector<std::string> all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // What is left of the script.
    std::string unread() {
        // Takes the characters from the buffer itself, so a fail bit in std::cin does not matter.
        // This uses up the input: a second call returns an empty string.
        std::ostringstream rest;
        rest << std::cin.rdbuf();
        return rest.str();
    }

private:
    // Both streams must stay declared before the saved pointers. Members are initialised in this
    // order, and the initialisers of the pointers already hand out the buffers of the streams.
    std::istringstream input;
    std::ostringstream output;
    std::streambuf* oldInput;
    std::streambuf* oldOutput;
};

// Under an invariant until 5: transitions to a and b at once, to "late"
// from 3 on and to "broken" when the failure fires.
void panel(ModelBuilder& model) {
    // The order of the transitions fixes the indices that the tests type. At time 0 the guard of
    // "late" does not hold, so a is 0, b is 1 and "broken" is 2.
    model.component("Panel")
        .clock("c")
        .errorPort("fail", 1.0)
        .initialMode("wait", guard(clockVar("c"), "<=", 5))
        .mode("a")
        .mode("b")
        .mode("late")
        .mode("broken")
        .transition("wait", "a")
        .transition("wait", "b")
        .transition("wait", "late", when(guard(clockVar("c"), ">=", 3)))
        .transition("wait", "broken", on("fail"));
}

// Every step rewrites the topology dumps in the working directory.
class InputStratTest : public ::testing::Test {
protected:
    // A fixture object is created anew for each test, so dumps and links made by one test are not
    // seen by the next.
    const ScratchWorkingDirectory directory;
};

// Kept without its line break, because the command test counts the output lines that equal it
// exactly.
const std::string prompt =
    "Enter command (s = print state, d # = discrete transition, t #.# = timed transition, q = quit)";

TEST_F(InputStratTest, ListsTheEnabledAndTheFutureTransitionsAndTheTimeWindow) {
    ModelBuilder model;
    panel(model);
    Harness<InputStrat> harness(model);
    // The sample for the failure. The step of 1 takes its share from it, which leaves the 1.5
    // checked at the end.
    harness.script({2.5});
    Console console("t 1\n");
    EXPECT_EQ(harness.outcome(), "time 1");

    const EDA& main = harness.eda("main");
    // Prints the transition held by the network, so the expected text does not depend on how the
    // syntax of a transition is spelled.
    auto syntax = [&main](const std::string& to) {
        return printed(*testnetwork::transitionOf(main, "wait", to)->transition);
    };
    // The clock starts at 0, so "late" with its guard c >= 3 is listed as a future transition and
    // gets no index. The three enabled ones give the index range [0, 2], and the invariant c <= 5
    // ends the time range at 5.
    EXPECT_EQ(console.text(), "Current enabled transitions are:\n"
                              "0: main : " + syntax("a") + "\n"
                              "    active in: [0.000000, INFTY]\n"
                              "1: main : " + syntax("b") + "\n"
                              "    active in: [0.000000, INFTY]\n"
                              "2: main : " + syntax("broken") + "\n"
                              "    probabilistic: [0.000000, INFTY]\n"
                              "Future transitions are:\n"
                              "main : " + syntax("late") + "\n"
                              "    active in: [3.000000, INFTY]\n"
                              "Index in: [0, 2]\n"
                              "Time in:  [0.000000, 5.000000]\n" +
                              prompt + "\n"
                              "Taking timed transition, delay is 1\n");
    // The probabilistic sample is drawn, and aged by the time step.
    EXPECT_EQ(harness.strategy.getFirstSample().first, 1.5);
}

// One script for a single step with its expected effects. The messages need not be complete,
// except that the two "Bad ..." lines must be absent when they are not listed.
struct Row {
    const char* script;
    std::vector<const char*> messages;  // lines that the console shows
    std::string outcome;                // of the step, or "abort: " and the text
    double clock;                       // afterwards
    // How often the prompt is shown, which is the number of times a command was asked for,
    // including the attempt that meets the end of the input.
    int prompts;
};

TEST_F(InputStratTest, Commands) {
    // Unreadable, negative and overflowing times count as 0, and indices outside [0, 2] as 0,
    // after a message. "d 2" fires the failure at time 0 although its sample is 50, so the user
    // can act ahead of the sample. "x\n\nd1\nd 1\n" needs four prompts, as "d1" without the blank
    // is an unknown word.
    const std::vector<Row> rows = {
        {"t 2.5\n", {"Taking timed transition, delay is 2.5"}, "time 2.5", 2.5, 1},
        {"t -1\n", {"Bad time, assuming 0.0", "Taking timed transition, delay is 0"}, "time 0", 0.0, 1},
        {"t 100\n",
         {"Taking timed transition, delay is 100", "Whoops, sample exceed invariant. Capping at 5"},
         "time 5",
         5.0,
         1},
        {"t\n", {"Bad time, assuming 0.0"}, "time 0", 0.0, 1},
        {"t 1e999\n", {"Bad time, assuming 0.0"}, "time 0", 0.0, 1},
        {"t soon\n", {"Bad time, assuming 0.0"}, "time 0", 0.0, 1},
        {"d 1\n", {}, "discrete tau: main (wait)->(b)", 0.0, 1},
        {"d 2\n", {}, "discrete fail: main (wait)->(broken)", 0.0, 1},
        {"d 7\n", {"Bad index, assuming 0"}, "discrete tau: main (wait)->(a)", 0.0, 1},
        {"d\n", {"Bad index, assuming 0"}, "discrete tau: main (wait)->(a)", 0.0, 1},
        {"d -1\n", {"Bad index, assuming 0"}, "discrete tau: main (wait)->(a)", 0.0, 1},
        {"d 99999999999999999999999999\n", {"Bad index, assuming 0"}, "discrete tau: main (wait)->(a)", 0.0, 1},
        // Any other word and an empty line prompt again, without a message.
        {"x\n\nd1\nd 1\n", {}, "discrete tau: main (wait)->(b)", 0.0, 4},
        {"s\nq\n", {"Current state:", "Current time is:0"}, "abort: Simulation terminated by the user", 0.0, 2},
        {"q\n", {}, "abort: Simulation terminated by the user", 0.0, 1},
        {"", {}, "abort: No more input", 0.0, 1},
        // A last line without its line break ends the input too.
        {"q", {}, "abort: No more input", 0.0, 1},
        {"x\n", {}, "abort: No more input", 0.0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        ModelBuilder model;
        panel(model);
        Harness<InputStrat> harness(model);
        // The sample lies far behind the invariant's bound of 5, so the cap in the "t 100" row
        // comes from the invariant and not from the failure.
        harness.script({50.0});
        Console console(row.script);
        std::string outcome;
        // Turns the abort into text, so that rows that end the run and rows that return a step can
        // be compared in the same way.
        try {
            outcome = harness.outcome();
        } catch (const abort_exception& e) {
            outcome = std::string("abort: ") + e.what();
        }
        EXPECT_EQ(outcome, row.outcome);
        for (const char* message : row.messages) {
            EXPECT_TRUE(console.hasLine(message)) << message << " missing in\n" << console.text();
        }
        const std::vector<std::string> lines = console.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), prompt), row.prompts);
        // Checks these two messages in both directions: "d 1" must show neither of them, while "d
        // 7" must show the one about the index and not the one about the time.
        for (const char* message : {"Bad time, assuming 0.0", "Bad index, assuming 0"}) {
            // Both operands are const char*, so one becomes a std::string; a plain comparison
            // would compare addresses.
            const bool expected = std::find_if(row.messages.begin(), row.messages.end(), [message](const char* m) {
                                      return std::string(m) == message;
                                  }) != row.messages.end();
            EXPECT_EQ(console.hasLine(message), expected) << message;
        }
        // Reads the clock in the network itself, which shows that the step was carried out and not
        // just reported.
        EXPECT_EQ(testnetwork::valueOf<ZarnClock>(harness.eda("main"), "c"), row.clock);
    }
}

TEST_F(InputStratTest, TheStateCommandShowsTheNetworkAndTheTimeOfTheRun) {
    ModelBuilder model;
    panel(model);
    const InputStrat prototype;
    Simulator simulator(model.root(), &prototype);
    simulator.stepBound = 3;
    // After "t 2" the automaton is still in "wait", so the formula is undecided within its bounds
    // of 0 to 10. The run therefore asks for another step, which reads "s" and "q".
    const testformula::Formula formula(testformula::until(testformula::tt(), testformula::inMode("a"), 0, 10));
    simulator.setProperty(formula.get());

    Console console("t 2\ns\nq\n");
    // The capture keeps the run's error output out of the test log. It has to be ended by
    // GetCapturedStderr before another capture can start.
    testing::internal::CaptureStderr();
    // The inner handler checks the text and throws the same exception on, so that the macro can
    // still check its type.
    EXPECT_THROW(
        {
            try {
                simulator.performRun(simulator.property.get());
            } catch (const abort_exception& e) {
                EXPECT_STREQ(e.what(), "Simulation terminated by the user");
                throw;
            }
        },
        abort_exception);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(simulator.currentTime(), 2.0);
    std::ostringstream network;
    // No step is taken between "s" and "q", so the network printed now must match the one shown
    // during the run.
    network << *simulator.network;
    EXPECT_NE(console.text().find("Current state:\n" + network.str() + "\nCurrent time is:2\n"), std::string::npos)
        << console.text();
}

// The automaton may wait until 5 but has no transition at all. The empty output shows that the
// lock is reported before the prompt, so "t 1" has no effect.
TEST_F(InputStratTest, AnActionLockWithoutActiveTransition) {
    ModelBuilder model;
    model.component("Idle").clock("c").initialMode("wait", guard(clockVar("c"), "<=", 5));
    Harness<InputStrat> harness(model);
    Console console("t 1\n");
    EXPECT_EQ(harness.outcome(), "deadlock: No possible simulation step found: Actionlock");
    EXPECT_EQ(console.text(), "");
}

// The invariant needs "ok", which nothing here sets, and it fails from the start. The time window
// is then empty, printed as [-], and a wish for 3 time units ends as a delay of 0 just like a wish
// for 0.
TEST_F(InputStratTest, WithTheInvariantsBrokenNoTimePasses) {
    ModelBuilder model;
    model.component("Broken")
        .clock("c")
        .data(ZarnBoolTag, "ok")
        .initialMode("wait", guard(boolVar("ok")))
        .mode("done")
        .transition("wait", "done");
    for (const char* script : {"t 0\n", "t 3\n"}) {
        SCOPED_TRACE(script);
        Harness<InputStrat> harness(model);
        Console console(script);
        EXPECT_EQ(harness.outcome(), "time 0");
        EXPECT_TRUE(console.hasLine("Time in:  [-]")) << console.text();
        EXPECT_EQ(testnetwork::valueOf<ZarnClock>(harness.eda("main"), "c"), 0.0);
    }
}

TEST_F(InputStratTest, TheTopologyDumpsAreRewrittenAtEveryStep) {
    ModelBuilder model;
    panel(model);
    Harness<InputStrat> harness(model);
    harness.script({0.5, 0.5});
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        // Removing the old dumps first makes sure that the text read below was written by this
        // very step and not by the one before.
        std::remove("DD_output.txt");
        std::remove("EC_output.txt");
        Console console("t 1\n");
        harness.step();
        for (const char* file : {"DD_output.txt", "EC_output.txt"}) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // the beginning of the file without looking through the rest.
            EXPECT_EQ(directory.read(file).rfind("digraph EC {\n", 0), 0u) << file;
        }
    }
}

// A dump that cannot be written is said on standard error, naming the file
// and the reason, and the step goes on: a folder cannot be opened as a file,
// and /dev/full takes no byte.
TEST_F(InputStratTest, ADumpThatCannotBeWrittenIsSaidOnStandardError) {
    ModelBuilder model;
    panel(model);
    Harness<InputStrat> harness(model);
    harness.script({0.5, 0.5});
    std::filesystem::create_directory("DD_output.txt");
    // Not every platform has this device. Without it the second dump is written normally, and the
    // expected text below has no line for it.
    const bool full = std::filesystem::exists("/dev/full");
    if (full) {
        std::filesystem::create_symlink("/dev/full", "EC_output.txt");
    }
    Console console("t 1\n");
    testing::internal::CaptureStderr();
    const std::string outcome = harness.outcome();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome, "time 1");
    // The order is part of the check: the message about EC_output.txt comes before the one about
    // DD_output.txt.
    EXPECT_EQ(errors, std::string(full ? "Could not write EC_output.txt: No space left on device\n" : "") +
                          "Could not write DD_output.txt: Is a directory\n");
}

// Two switches that each could take either of two transitions.
void twoSwitches(ModelBuilder& model) {
    model.component("Switch").inEventPort("go").initialMode("off").mode("left").mode("right")
        .transition("off", "left", on("go"))
        .transition("off", "right", on("go"));
    // One "press" reaches both switches, so a single step moves three automata: the board with its
    // one transition, and each switch with a choice of two.
    model.component("Board")
        .outEventPort("press")
        .initialMode("idle")
        .mode("pressed")
        .subcomponent("s1", "Switch")
        .subcomponent("s2", "Switch")
        .eventConnection("press", "s1.go")
        .eventConnection("press", "s2.go")
        .transition("idle", "pressed", on("press"));
}

// Entries are matched to the automata in the order of the selection, and an entry that gives no
// valid index is replaced by a random draw.
TEST_F(InputStratTest, TheUserChoosesAmongTheTransitionsOfEachAutomaton) {
    struct Case {
        const char* line;
        std::deque<unsigned long> draws;
        const char* first;  // the targets chosen
        const char* second;
    };
    // An index of 0 is "left" and 1 is "right", for typed entries and draws alike. "1,a" with a
    // draw of 0 gives right for s1 and left for s2. An index after "a" still counts: "a,1" draws
    // once and then takes right. Surplus entries are ignored, as in "1,0,5", and missing ones are
    // drawn. Unlike a command, a last line without its line break is still used, as "1" shows.
    const std::vector<Case> cases = {
        {"1,a\n", {0}, "right", "left"},
        {"1,a\n", {1}, "right", "right"},
        {"a,1\n", {0}, "left", "right"},
        {"0 1\n", {}, "left", "right"},
        {"1,0,5\n", {}, "right", "left"},
        {"r,R\n", {1, 0}, "right", "left"},
        {",1\n", {1}, "right", "right"},
        {"\n", {0, 1}, "left", "right"},
        {"2,-1\n", {1, 1}, "right", "right"},
        {" 1x,+1\n", {1}, "right", "right"},
        {"99999999999999999999999,1\n", {0}, "left", "right"},
        {"1", {0}, "right", "left"},
        {"", {1, 0}, "right", "left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ModelBuilder model;
        twoSwitches(model);
        Harness<InputStrat> harness(model);
        harness.script({}, {}, c.draws);
        EDA& s1 = harness.eda("main.s1");
        EDA& s2 = harness.eda("main.s2");
        auto both = [](const EDA& eda) {
            return std::vector<const RealisedTransition*>{testnetwork::transitionOf(eda, "off", "left"),
                                                           testnetwork::transitionOf(eda, "off", "right")};
        };
        Console console(c.line);
        const SimulationStrategy::Selection chosen =
            harness.strategy.selectTransitions({{&s1, both(s1)}, {&s2, both(s2)}});
        ASSERT_EQ(chosen.size(), 2u);
        EXPECT_EQ(chosen[0].first, &s1);
        EXPECT_EQ(chosen[0].second->target->name, c.first);
        EXPECT_EQ(chosen[1].first, &s2);
        EXPECT_EQ(chosen[1].second->target->name, c.second);
        // Every scripted draw must be used up, so a typed index that replaced a draw by mistake
        // would be noticed here.
        EXPECT_TRUE(harness.random->indices.empty()) << "draws left";
    }

    ModelBuilder model;
    twoSwitches(model);
    Harness<InputStrat> harness(model);
    EDA& s1 = harness.eda("main.s1");
    auto syntax = [&s1](const std::string& to) {
        return printed(*testnetwork::transitionOf(s1, "off", to)->transition);
    };
    Console console("1\n");
    // The selection itself is dropped, as this part checks just the text. The candidates are
    // listed in the order of their indices.
    harness.strategy.selectTransitions({{&s1, {testnetwork::transitionOf(s1, "off", "left"),
                                               testnetwork::transitionOf(s1, "off", "right")}}});
    EXPECT_EQ(console.text(), "Choose non-deterministic transitions:\n"
                              " main.s1\n"
                              "  " + syntax("left") + "\n"
                              "  " + syntax("right") + "\n"
                              "\n"
                              "Select transitions to take ( r,#,#,r,a )\n"
                              "a/A: Select for all following EDAs automatically\n"
                              "r/R: Select for given EDA randomly\n"
                              "  #: Select for given EDA manually\n");
}

TEST_F(InputStratTest, AnEventStepAsksOnlyWhenAnAutomatonHasAChoice) {
    // The token of the sender's entry is read but not used.
    ModelBuilder model;
    twoSwitches(model);
    Harness<InputStrat> harness(model);
    Console console("d 0\n7,1,0\n");
    EXPECT_EQ(harness.outcome(), "discrete press: main (idle)->(pressed) main.s1 (off)->(right) main.s2 (off)->(left)");
    EXPECT_EQ(console.unread(), "");

    // A single candidate per automaton: a line end, nothing read.
    ModelBuilder single;
    single.component("Lamp").initialMode("off").mode("on").transition("off", "on");
    Harness<InputStrat> lamp(single);
    // The second line is bait: it must still be unread after the step, as there was nothing to
    // choose.
    Console lampConsole("d 0\nleft over\n");
    EXPECT_EQ(lamp.outcome(), "discrete tau: main (off)->(on)");
    EXPECT_EQ(lampConsole.unread(), "left over\n");
    const std::vector<std::string> lines = lampConsole.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "");
}

TEST_F(InputStratTest, IndicesAreReadWithRangeChecks) {
    constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
    const std::string largestText = std::to_string(largest);
    std::string beyond = largestText;
    // Turning the last 5 into a 6 needs no carry, so the text is exactly one more than the largest
    // value, the first number that does not fit.
    beyond.back() = static_cast<char>(beyond.back() + 1);  // ends in 5 on every width
    // Leading blanks, a plus sign and text behind the digits are accepted. A minus sign is
    // accepted for zero alone, and text without a leading number gives no value.
    const struct {
        std::string text;
        std::optional<std::size_t> value;
    } cases[] = {
        {"0", 0},           {"  12", 12},     {"+3", 3},         {"4abc", 4}, {"-0", 0},
        {"-1", std::nullopt}, {"", std::nullopt}, {"a", std::nullopt}, {"+", std::nullopt},
        {largestText, largest}, {beyond, std::nullopt}, {largestText + "0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readIndex(c.text), c.value);
    }
}

TEST_F(InputStratTest, GetLineReplacesTheLine) {
    std::istringstream in("first\nsecond");
    std::stringstream line("old text");
    // The stream starts out failed and with old text, so getLine has to reset both its state and
    // its content before a word can be read.
    line.setstate(std::ios::failbit);
    EXPECT_TRUE(getLine(in, line));
    std::string word;
    EXPECT_TRUE(static_cast<bool>(line >> word));
    EXPECT_EQ(word, "first");
    // This failing read also leaves the stream in a failed state for the second call, as a caller
    // that reads to the end of a line would.
    EXPECT_FALSE(static_cast<bool>(line >> word));
    EXPECT_TRUE(getLine(in, line));
    EXPECT_EQ(line.str(), "second");
    // The last line has no line break, so the input ends while it is read, and the line is still
    // delivered.
    EXPECT_TRUE(in.eof());
}

}  // namespace
