// The torvel program end to end: what it prints, its exit codes and its
// logging set-up.

#include "TestFolder.h"
#include "TorvelRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace torveltest;
namespace fs = std::filesystem;

// Runs the built torvel as a process of its own and checks the exit code, the output text and the
// probability intervals found in it. Small builder functions nest XML text: component and
// subcomponent give parts that model wraps into a package, pump makes a one-component model out of
// mode and transition text, and reaching puts a condition from equals into a property. A test
// writes such texts into its TestFolder, hands the paths to runTorvel and searches the output with
// contains, lines and intervals. The expected exit codes are 0 for a run that finished, 1 for
// arguments or input that allow no simulation, and 2 for a simulation that was aborted.
const std::string machine = example("machine.xml");
const std::string machineProperties = example("machine-props.xml");

// Counts matches that do not overlap, since the search goes on behind the end of the last match:
// "aa" is found once in "aaa". The part must not be empty, because the position would then never
// advance and the loop would not end.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A component type and an implementation of it with one mode.
std::string component(const std::string& type, const std::string& subcomponents = "") {
    // The implementation is named after its type, so component("Pump") gives "Pump.impl", the name
    // that subcomponent references and the candidate messages use. The two sibling elements have
    // no common parent yet and are no document of their own; model supplies the wrapping.
    return "<types><ComponentType><name>" + type + "</name><category>6</category></ComponentType></types>"
           "<implementations><ComponentImplementation><name>" + type + ".impl</name>"
           "<modes><Mode><name>on</name><type>0</type></Mode></modes><normal_mode_transitions/>"
           "<data_port_connections/><event_port_connections/><flows/><non_data_subcomponents>" +
           subcomponents + "</non_data_subcomponents><data_subcomponents/></ComponentImplementation>"
           "</implementations>";
}
// The implementation is the full name, such as "Pump.impl". Using an implementation here takes it
// out of the root candidates, which is how the one-root model below ends up with a single one.
std::string subcomponent(const std::string& name, const std::string& implementation) {
    return "<NonDataSubcomponent><name>" + name + "</name><implementation_ref>" + implementation +
           "</implementation_ref><accesses/><running_on/><stored_in/></NonDataSubcomponent>";
}
// Each text lands in a public_subpackage of its own inside the package "Plant", so two components
// in the list are two separate subpackages. The texts are inserted as they are, without escaping.
std::string model(const std::vector<std::string>& subpackages) {
    std::string text = "<CompileInformation><packages><Package><name>Plant</name>";
    for (const std::string& subpackage : subpackages) {
        text += "<public_subpackage>" + subpackage + "</public_subpackage>";
    }
    return text + "</Package></packages></CompileInformation>";
}

// A component "Pump" with the modes and transitions, the root of a model.
std::string pump(const std::string& modes, const std::string& transitions = "") {
    // Only the modes and transitions vary, so a failure of such a model can be put down to them.
    // Nothing uses Pump.impl as a subcomponent, which leaves it as the one root.
    return model({"<types><ComponentType><name>Pump</name><category>6</category></ComponentType></types>"
                  "<implementations><ComponentImplementation><name>Pump.impl</name><modes>" + modes +
                  "</modes><normal_mode_transitions>" + transitions +
                  "</normal_mode_transitions><data_port_connections/><event_port_connections/><flows/>"
                  "<non_data_subcomponents/><data_subcomponents/></ComponentImplementation></implementations>"});
}
// The tests need two types: 0 gives a mode in which a component can start, 3 one in which it
// cannot. A component with modes of type 3 alone is therefore refused as having no initial mode.
std::string mode(const std::string& name, int type) {
    return "<Mode><name>" + name + "</name><type>" + std::to_string(type) + "</type></Mode>";
}
// A property file with P<1 (true U[0,1] condition).
std::string reaching(const std::string& condition) {
    // The condition goes inside atomicProposition and must be a complete element, as equals
    // returns it. In messages the property reads P[<1]trueU[0,1] followed by the condition.
    return "<formulae><cslFormula><p><comparisonOperator><lessThan/></comparisonOperator><threshold><value>1"
           "</value></threshold><u><lowerBound><value>0</value></lowerBound><upperBound><value>1</value>"
           "</upperBound><true/><atomicProposition>" + condition + "</atomicProposition></u></p></cslFormula>"
           "</formulae>";
}
// `left` = `right`, with the node types of the two operands.
std::string equals(int leftType, const std::string& left, int rightType, const std::string& right) {
    // The right type decides the shape of the right operand: 13 gives an identifier with a name,
    // any other value a number. So equals(12, "mode", 13, "mode:off") is the condition "mode =
    // mode:off", and equals(1, "ghost", 1, "3") is "ghost = 3". The left operand is an identifier
    // in both.
    return "<e type='BinaryOperatorTreeNode'><node_type>0</node_type><left type='IdentifierTreeNode'><node_type>" +
           std::to_string(leftType) + "</node_type><name>" + left + "</name></left><right type='" +
           (rightType == 13 ? "IdentifierTreeNode" : "NumberTreeNode") + "'><node_type>" +
           std::to_string(rightType) + "</node_type>" + (rightType == 13 ? "<name>" : "<number>") + right +
           (rightType == 13 ? "</name>" : "</number>") + "</right><operator>4</operator></e>";
}

// The progress line of a property: everything up to its line end.
std::string progressOf(const std::string& out) { return out.substr(0, out.find('\n')); }

TEST(ProgramTest, TheMachineEstimatedFromAFixedNumberOfTraces) {
    const TestFolder folder;
    // The seed makes the run repeatable, which the second run further down depends on. The log
    // level keeps lower messages out of the output, so that the progress characters are the very
    // first thing in it.
    const std::vector<std::string> arguments{"-n", "4000", "-s", "7", "-l", "error", machine, machineProperties};
    const ProgramRun run = runTorvel(arguments, folder.directory());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // 4000 progress characters, one line end and the result.
    const std::string progress = progressOf(run.out);
    EXPECT_EQ(progress.size(), 4000u);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), '.'), 4000);
    // The min keeps substr in range: if the output had no line end, progress would be the whole
    // text and size + 1 would lie behind its end, where substr throws instead of letting the
    // checks below report the output.
    const std::string result = run.out.substr(std::min(run.out.size(), progress.size() + 1));
    const auto found = intervals(result);
    ASSERT_EQ(found.size(), 1u) << result;
    EXPECT_EQ(result.rfind("Property holds with probability [", 0), 0u) << result;
    // With a fixed number of traces the observed ratio is printed as it is, so both ends of the
    // interval are the same value.
    EXPECT_EQ(found[0].first, found[0].second);
    // The expected value is about 0.632. A ratio over 4000 traces has a standard deviation of
    // sqrt(0.632 * 0.368 / 4000), about 0.0076, so the tolerance of 0.025 is a little over three
    // deviations. Fewer traces would need a wider tolerance.
    EXPECT_NEAR(found[0].first, 1.0 - std::exp(-1.0), 0.025);
    EXPECT_EQ(result.back(), ']');

    // The same seed, the same traces.
    const ProgramRun again = runTorvel(arguments, folder.directory());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, run.out);
}

TEST(ProgramTest, WithoutANumberOfTracesConfidenceAndErrorBoundDecide) {
    const TestFolder folder;
    // ln(2 / 0.1) / (2 * 0.1^2) = 149.79...: 150 traces, the observed
    // ratio widened by 0.1 on both sides.
    const ProgramRun run =
        runTorvel({"-c", "0.9", "-e", "0.1", "-s", "3", "-l", "error", machine, machineProperties}, folder.directory());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(progressOf(run.out).size(), 150u);
    const auto found = intervals(run.out);
    ASSERT_EQ(found.size(), 1u) << run.out;
    // The width is checked rather than the position, as it follows from the error bound alone: 2 *
    // 0.1. The ratio to be expected is near 0.63, so neither side comes close to 0 or 1. The small
    // tolerance allows for ends that are read back from printed decimals.
    EXPECT_NEAR(found[0].second - found[0].first, 0.2, 1e-5);

    // The number of traces grows with the inverse square of the error bound: at a confidence of
    // 0.9, a bound of 1e-6 would take about 1.5e12 traces. Such a request is expected to end as an
    // error on the error stream, with no interval printed.
    const ProgramRun tooFine = runTorvel({"-e", "1e-6", machine, machineProperties}, folder.directory());
    EXPECT_EQ(tooFine.exitCode, 1);
    EXPECT_EQ(tooFine.err.rfind("Error: ", 0), 0u) << tooFine.err;
    EXPECT_EQ(intervals(tooFine.out).size(), 0u);
}

// The files are asked for in order, the model first and the properties second, so the message
// tells which one is lacking. These messages are compared whole and come on the error stream,
// unlike the log lines for unusable files, which the other tests look for in the normal output.
TEST(ProgramTest, CommandLineErrors) {
    const TestFolder folder;
    const ProgramRun alone = runTorvel({}, folder.directory());
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(alone.err, "Error: Must specify exactly one input file\n");
    const ProgramRun modelOnly = runTorvel({machine}, folder.directory());
    EXPECT_EQ(modelOnly.exitCode, 1);
    EXPECT_EQ(modelOnly.err, "Error: Must specify exactly one property file\n");
    // Both files are valid here, so the missing interval shows that --help wins over a run that
    // could have been made. Its exit code is 1, not 0, and the usage text comes on the normal
    // output.
    const ProgramRun help = runTorvel({"--help", machine, machineProperties}, folder.directory());
    EXPECT_EQ(help.exitCode, 1);
    EXPECT_EQ(help.out.rfind("Usage: torvel [options] input-file property-file\n", 0), 0u);
    EXPECT_EQ(intervals(help.out).size(), 0u);
}

TEST(ProgramTest, TheInputStrategyRunsOneWorkerOnTheConsole) {
    const TestFolder folder;
    // Two traces: the breakdown is taken at once (it holds), then two hours
    // pass without it (it does not hold).
    const ProgramRun run = runTorvel({"--strategy", "input", "-t", "4", "-n", "2", "-s", "5", machine,
                                      machineProperties},
                                     folder.directory(), "d 0\nt 2\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "WARN - The strategy 'input' reads the console from one worker thread, not from 4"))
        << run.out;
    // One listing per trace: no other worker prompts.
    EXPECT_EQ(occurrences(run.out, "Current enabled transitions are:\n"), 2u) << run.out;
    // One trace takes the discrete transition and the other the timed one, so the delay line
    // appears once for the two traces.
    EXPECT_EQ(occurrences(run.out, "Taking timed transition, delay is 2\n"), 1u) << run.out;
    // One of the two traces satisfies the property, 1 / 2 = 0.5, and the fixed number of traces
    // leaves the interval without a width.
    EXPECT_EQ(intervals(run.out), (std::vector<std::pair<double, double>>{{0.5, 0.5}})) << run.out;
    // Both files are expected in the folder the program was run from, so the removal of the test
    // folder takes them away as well.
    EXPECT_TRUE(fs::exists(folder.directory() + "/DD_output.txt"));
    EXPECT_TRUE(fs::exists(folder.directory() + "/EC_output.txt"));

    // The end of the input aborts the property.
    const ProgramRun ended = runTorvel({"--strategy", "input", "-n", "2", machine, machineProperties},
                                       folder.directory(), "d 0\n");
    // An aborted simulation has a code of its own, 2, which tells it from the 1 of unusable input.
    // No interval is printed either: a trace decided before the abort does not become a partial
    // result.
    EXPECT_EQ(ended.exitCode, 2);
    EXPECT_TRUE(contains(ended.out, "Simulation aborted: Exception occurred during simulation")) << ended.out;
    EXPECT_EQ(intervals(ended.out).size(), 0u);
}

TEST(ProgramTest, InputFilesThatCannotBeUsed) {
    const TestFolder folder;
    // Neither component uses the other as a subcomponent, so both implementations are root
    // candidates.
    const std::string twoRoots = folder.file("two-roots.xml", model({component("Pump"), component("Valve")}));
    // Plant.impl contains Pump.impl as its subcomponent p, which leaves Plant.impl as the only
    // root. The property file cases below need a model that is accepted, so that the property file
    // alone decides the outcome.
    const std::string oneRoot = folder.file(
        "one-root.xml", model({component("Pump"), component("Plant", subcomponent("p", "Pump.impl"))}));
    const std::string malformed = folder.file("malformed.xml", "<CompileInformation><packages>");
    const std::string noFormulas = folder.file("ltl.xml", "<formulae><ltlFormula/></formulae>");
    // The column in the expected message can be counted here: "<formulae><cslFormula>" takes 22
    // characters, the "</" of the wrong end tag columns 23 and 24, and its name starts at column
    // 25. A change to this text moves the column.
    const std::string brokenFormulas = folder.file("broken.xml", "<formulae><cslFormula></formulae>");
    // This file is well-formed XML and fails on its content: the upper bound is -1. The message
    // names the negative bound, not the fact that it lies below the lower bound of 0.
    const std::string negativeBound = folder.file(
        "negative.xml",
        "<formulae><cslFormula><p><comparisonOperator><lessThan/></comparisonOperator><threshold><value>1</value>"
        "</threshold><u><lowerBound><value>0</value></lowerBound><upperBound><value>-1</value></upperBound><true/>"
        "<true/></u></p></cslFormula></formulae>");
    // The file is never written, and the folder is emptied when the test starts, so the path is
    // sure to lead nowhere.
    const std::string absent = folder.directory() + "/absent.xml";
    const std::string parsingProperties = "Parsing properties from: ";

    // A model that cannot be read ends the run before the properties.
    const ProgramRun bad = runTorvel({malformed, machineProperties}, folder.directory());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(contains(bad.out, "ERROR - Exception during parsing of Zarn: Error while parsing: ")) << bad.out;
    EXPECT_FALSE(contains(bad.out, parsingProperties));
    EXPECT_EQ(runTorvel({absent, machineProperties}, folder.directory()).exitCode, 1);

    const ProgramRun roots = runTorvel({twoRoots, machineProperties}, folder.directory());
    EXPECT_EQ(roots.exitCode, 1);
    const std::vector<std::string> rootLines = lines(roots.out);
    const std::vector<std::string> expected{"ERROR - Need exactly 1 root candidate in specification, found 2",
                                            "ERROR -   Candidate: Pump.impl", "ERROR -   Candidate: Valve.impl"};
    // The three lines must follow each other directly and in this order, but other log lines may
    // stand before and after them. Comparing all the output would tie the test to unrelated
    // messages.
    EXPECT_TRUE(std::search(rootLines.begin(), rootLines.end(), expected.begin(), expected.end()) != rootLines.end())
        << roots.out;
    EXPECT_FALSE(contains(roots.out, parsingProperties));

    // Property files: unreadable or invalid ones are errors, one without
    // formulas is not.
    const std::string noneLoaded = "WARN - No properties were loaded, no simulation performed";
    // A null error marks the case that must succeed; the checks in the loop derive their
    // expectation from it. A file with an ltlFormula only is readable but yields no property,
    // hence the exit code 0.
    const struct {
        std::string file;
        int exitCode;
        const char* error;
    } cases[] = {
        {absent, 1, "ERROR - Exception during parsing of properties: Error while parsing: Cannot read file: "},
        {brokenFormulas, 1, "ERROR - Exception during parsing of properties: Error while parsing: expected end of "
                            "tag 'cslFormula' at line 1, column 25 (Invalid xml.)"},
        {negativeBound, 1, "ERROR - Exception during parsing of properties: Error while parsing: Upper bound must "
                           "not be negative"},
        {noFormulas, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramRun run = runTorvel({oneRoot, c.file}, folder.directory());
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only a file that was read says that it held nothing to estimate.
        EXPECT_EQ(contains(run.out, noneLoaded), c.error == nullptr) << run.out;
        // The test for null comes first because contains would otherwise build a string from a
        // null pointer. Without an expected error both sides are false and the check holds by
        // itself.
        EXPECT_EQ(c.error != nullptr && contains(run.out, c.error), c.error != nullptr) << run.out;
        EXPECT_FALSE(contains(run.out, "Evaluating property"));
    }
}

// What only a realisation of the model finds is found once, before any
// worker starts: an input error like any other.
TEST(ProgramTest, AModelOrPropertyThatCannotBeSimulatedIsFoundBeforeTheSimulation) {
    const TestFolder folder;
    // on -> off when the clock "ghost", which the model lacks, reaches 2.
    const std::string ghostGuard =
        "<ModeTransition><source_mode>on</source_mode><target_mode>off</target_mode><label><guard "
        "type='BinaryOperatorTreeNode'><node_type>0</node_type><left type='IdentifierTreeNode'><node_type>5"
        "</node_type><name>ghost</name></left><right type='NumberTreeNode'><node_type>2</node_type><number>2"
        "</number></right><operator>3</operator></guard><clauses><Clause><equations><LinExp><constant "
        "type='NumberTreeNode'><node_type>2</node_type><number>2</number></constant><operator>3</operator><terms>"
        "<Term><factor type='NumberTreeNode'><node_type>2</node_type><number>1</number></factor><var "
        "type='IdentifierTreeNode'><node_type>5</node_type><name>ghost</name></var></Term></terms></LinExp>"
        "</equations></Clause></clauses></label></ModeTransition>";
    // There is a mode "off" but no transition, so it can be named in a property and yet never be
    // reached. The last check of this test uses both facts.
    const std::string good = folder.file("good.xml", pump(mode("on", 0) + mode("off", 3)));
    const std::string reachesOff = folder.file("off.xml", reaching(equals(12, "mode", 13, "mode:off")));
    const std::string noFormula = folder.file("none.xml", "<formulae/>");
    const char* const noInitialMode = "FATAL - The model cannot be simulated: Error during EDA construction: The "
                                      "model for main does not contain an initial/activation mode";
    // The first two cases share one faulty model, once with a property and once without any: the
    // model is checked even if there is nothing to estimate. The last two pair the good model with
    // a property that names something it lacks, so the message starts with the property instead of
    // the model.
    const struct {
        const char* name;
        std::string model;
        std::string properties;
        const char* fatal;
    } cases[] = {
        {"no initial mode", folder.file("no-initial.xml", pump(mode("on", 3))), reachesOff, noInitialMode},
        {"no initial mode, no formula", folder.file("no-initial.xml", pump(mode("on", 3))), noFormula,
         noInitialMode},
        {"an unknown variable in a guard",
         folder.file("ghost-guard.xml", pump(mode("on", 0) + mode("off", 3), ghostGuard)), reachesOff,
         "FATAL - The model cannot be simulated: Unable to find id linked to variable ghost in condition \"ghost "
         ">= 2\" of main (Pump.impl)"},
        {"a property over an unknown variable", good, folder.file("ghost.xml", reaching(equals(1, "ghost", 1, "3"))),
         "FATAL - Property P[<1]trueU[0,1]ghost = 3: The property cannot be bound to the model: ghost = 3: Unable "
         "to find id linked to variable ghost"},
        {"a property over an unknown mode", good,
         folder.file("nowhere.xml", reaching(equals(12, "mode", 13, "mode:nowhere"))),
         "FATAL - Property P[<1]trueU[0,1]mode = mode:nowhere: The property cannot be bound to the model: mode = "
         "mode:nowhere: Unable to find mode nowhere of the mode literal mode:nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runTorvel({"-n", "10", "-t", "2", c.model, c.properties}, folder.directory());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.out, c.fatal)) << run.out;
        // The missing start message is what shows that the error was found before the simulation.
        // An exit code of 1 alone would not tell when it happened.
        EXPECT_FALSE(contains(run.out, "Starting simulations")) << run.out;
        EXPECT_EQ(intervals(run.out).size(), 0u);
    }

    // The model and the property that fit are estimated.
    const ProgramRun run = runTorvel({"-n", "10", "-t", "2", good, reachesOff}, folder.directory());
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // No transition leads to "off", so none of the 10 traces satisfies the property, and 0 / 10
    // gives exactly 0.0 for both ends.
    EXPECT_EQ(intervals(run.out), (std::vector<std::pair<double, double>>{{0.0, 0.0}})) << run.out;
}

TEST(ProgramTest, AnAbortedSimulationSkipsTheRemainingProperties) {
    const TestFolder folder;
    // The cooling system is down after two steps. A step bound of 2 counts
    // the evaluation at the start and allows one step: too few for the first
    // property of most traces, unless the bound is ignored and such a trace
    // counts as not satisfied. The other two properties are decided by the
    // first step.
    std::vector<std::string> arguments{"-b", "2", "-n", "300", "-s", "5", example("cooling-system.xml"),
                                       example("cooling-system-props.xml")};
    const ProgramRun bounded = runTorvel(arguments, folder.directory());
    EXPECT_EQ(bounded.exitCode, 2);
    EXPECT_TRUE(contains(bounded.out, "ERROR - Simulation aborted: Exception occurred during simulation"))
        << bounded.out;
    EXPECT_EQ(intervals(bounded.out).size(), 0u);
    const std::vector<std::string> all = lines(bounded.out);
    // The property file holds three properties, as the second run shows. One "Evaluating property"
    // line means that the abort in the first kept the other two from being started.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& line) { return contains(line, "Evaluating property "); }),
              1);

    // Everything else, the seed included, stays as in the first run, so the option alone accounts
    // for the different outcome.
    arguments.insert(arguments.begin(), "--ignorebounderror");
    const ProgramRun ignored = runTorvel(arguments, folder.directory());
    EXPECT_EQ(ignored.exitCode, 0);
    const auto found = intervals(ignored.out);
    ASSERT_EQ(found.size(), 3u) << ignored.out;
    // The first property needs two steps and the bound allows one, so all 300 traces count as not
    // satisfied. The intervals come in the order of the properties; the other two only have to be
    // above zero, since the bound still lets their deciding step happen.
    EXPECT_EQ(found[0], std::make_pair(0.0, 0.0));
    EXPECT_GT(found[1].first, 0.0);
    EXPECT_GT(found[2].first, 0.0);
}

}  // namespace
