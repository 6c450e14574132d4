// The files of every format, byte for byte against files written by hand,
// rates that read back exactly, and which chains and formulas each format
// takes.

#include "drovak/outputs/ModelCreation.h"

#include "OutputFiles.h"
#include "TestChain.h"

#include "sevrin/internal/FormulaNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

using drovaktest::TempFolder;
using drovaktest::TestChain;
using drovaktest::readFile;

namespace {

// Two views of the same labels: kLabels leads from name to number for parsing formulas, kNames
// from number to name for the writers. Both must pair the same names and numbers, or a formula
// would mean another label than the file shows.
const std::map<std::string, unsigned> kLabels{{"alpha", 0}, {"beta", 1}};
const imc_output::LabelNames kNames{{0, "alpha"}, {1, "beta"}};

// The path is relative, so the tests must run in the folder that holds "golden". A file that can't
// be opened fails the test through readFile's own check and reads as empty.
std::string golden(const std::string& name) { return readFile("golden/" + name); }

// Writes the chain as property 1 and returns the status; what the attempt
// printed on standard output goes to `printed`.
unsigned write(OutputFormatType type, const sevrin::ImcInterface& chain, const TempFolder& folder,
               const imc_output::LabelNames& names = kNames, const std::string& formula = "((PU [0, 10]) (tt) (beta))",
               std::string* printed = nullptr) {
    ModelCreation creation(type, chain);
    // The property must be set before create: its number 1 ends up in the file names, as in
    // "rudiz2uve_1.tra", and the formula is what the format is asked to express.
    creation.setProperty(1, sevrin::Formula(formula, kLabels));
    // Capturing around create alone keeps its messages out of the test log and lets a caller
    // compare them. Callers must not be capturing standard output themselves, since GoogleTest
    // allows one capture per stream at a time; capturing standard error around this call is fine.
    testing::internal::CaptureStdout();
    creation.create(folder.path(), names);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = out;
    return creation.getStatus();
}

TEST(WritersTest, MrmcExample) {
    // Initial state 5, 5 -> 9 at rate 2, "up" on 9.
    TestChain chain(10, 1);
    chain.addInitialState(5);
    chain.addMarkovianTransition(5, 9, 2.0);
    // The label comes first and the state second, unlike the transitions, which begin with their
    // source state.
    chain.attachLabelToState(0, 9);
    TempFolder folder;
    // A status of 0 means that the files were written. Asserting it first stops the test here
    // rather than letting it go on to read files that may not exist.
    ASSERT_EQ(write(OFT_MRMC, chain, folder, {{0, "up"}}), 0u);
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.tra")), golden("mrmc_example.tra"));
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.lab")), golden("mrmc_example.lab"));
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.init")), golden("mrmc_example.init"));
    // Comparing the whole listing also shows that nothing else is left in the folder.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"rudiz2uve_1.init", "rudiz2uve_1.lab", "rudiz2uve_1.tra"}));
}

TEST(WritersTest, MrmcNumbersInitialStatesFirstAndSortsTargets) {
    // 0 -> 1 comes before 0 -> 2, but 2 is initial and so numbered 1.
    TestChain sorted(4);
    sorted.addInitialState(2);
    sorted.addMarkovianTransition(0, 1, 0.25);
    sorted.addMarkovianTransition(0, 2, 4e-7);
    TempFolder first;
    ASSERT_EQ(write(OFT_MRMC, sorted, first), 0u);
    // The initial state 2 becomes 1, then 0 becomes 2 and 1 becomes 3. State 3 is not initial and
    // has no transition, so it is left out and the header counts 3 states instead of 4. In the new
    // numbers 0 -> 2 reads "2 1" and 0 -> 1 reads "2 3", and the rows are sorted by these, not by
    // the order of adding.
    EXPECT_EQ(readFile(first.file("rudiz2uve_1.tra")),
              "STATES 3\nTRANSITIONS 2\n2 1 0.0000004000000000\n2 3 0.2500000000000000\n");
    EXPECT_EQ(readFile(first.file("rudiz2uve_1.init")), "INITIAL_STATES\n1\n");
    EXPECT_EQ(readFile(first.file("rudiz2uve_1.lab")), "#DECLARATION\n\n#END\n");

    // Two initial states; a state with two labels; a label without states.
    TestChain labelled(4, 3);
    labelled.addInitialState(3);
    labelled.addInitialState(1);
    labelled.addMarkovianTransition(1, 3, 1.0);
    labelled.addMarkovianTransition(3, 0, 2.0);
    labelled.attachLabelToState(0, 1);
    labelled.attachLabelToState(0, 3);
    labelled.attachLabelToState(1, 1);
    TempFolder second;
    ASSERT_EQ(write(OFT_MRMC, labelled, second, {{0, "up"}, {1, "down"}, {2, "none"}}), 0u);
    // States 1 and 3 are initial and become 1 and 2 in the order of their old numbers, though 3
    // was added first. State 0 becomes 3, and state 2, without any transition, is dropped.
    EXPECT_EQ(readFile(second.file("rudiz2uve_1.tra")),
              "STATES 3\nTRANSITIONS 2\n1 2 1.0000000000000000\n2 3 2.0000000000000000\n");
    EXPECT_EQ(readFile(second.file("rudiz2uve_1.init")), "INITIAL_STATES\n1\n2\n");
    // The label "none" is still declared though no state carries it, and the new state 3 has no
    // line because it has no label.
    EXPECT_EQ(readFile(second.file("rudiz2uve_1.lab")), "#DECLARATION\nup down none \n#END\n1 up down\n2 up\n");
}

TEST(WritersTest, ImcaFileWithMarkovianAndActionTransitions) {
    const auto chain = drovaktest::makeMixedChain();
    TempFolder folder;
    std::string printed;
    ASSERT_EQ(write(OFT_IMCA, *chain, folder, kNames, "((PU [0, 10]) (tt) (beta))", &printed), 0u);
    // The IMCA writer reports its count of goal states on standard output, which is why this test
    // asks for the printed text.
    EXPECT_EQ(printed, "Number of goal states:2\n");
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.ma")), golden("mixed.ma"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"rudiz2uve_1.ma"});
}

TEST(WritersTest, ImcaFileWithoutGoalStates) {
    TestChain chain(2);
    chain.addInitialState(0);
    chain.addMarkovianTransition(0, 1, 0.5);
    TempFolder folder;
    std::string printed;
    ASSERT_EQ(write(OFT_IMCA, chain, folder, kNames, "((ET) (alpha))", &printed), 0u);
    EXPECT_EQ(printed, "Number of goal states:0\n");
    // IMCA states count from one, so states 0 and 1 appear as s1 and s2. The "#GOALS" heading
    // stays even when no state follows it.
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.ma")), "#INITIALS\ns1\n#GOALS\n#TRANSITIONS\ns1 !\n* s2 0.500000\n");
}

TEST(WritersTest, IntermediateFile) {
    const auto chain = drovaktest::makeMixedChain();
    TempFolder folder;
    ModelCreation creation(OFT_IR, *chain);
    // No property is set here, so the number in the file name comes from this call and the helper
    // above, which always sets a formula, is not used.
    creation.setFileNumber(1);
    creation.create(folder.path(), kNames);
    ASSERT_EQ(creation.getStatus(), 0u);
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.ir")), golden("mixed.ir"));
}

TEST(WritersTest, DotFile) {
    const auto chain = drovaktest::makeMixedChain();
    TempFolder folder;
    ASSERT_EQ(write(OFT_DOT, *chain, folder), 0u);
    EXPECT_EQ(readFile(folder.file("rudiz2uve_1.dot")), golden("mixed.dot"));
}

TEST(WritersTest, LabelsShowInDotAsTheyAre) {
    // Inside a DOT string a quote mark would end it and a backslash begin an
    // escape of Graphviz's; "\n" after each name is Graphviz's line break.
    const struct {
        std::string name;
        // These are raw strings: the \n in them is a backslash and an "n", exactly as the file
        // must hold them, not a line break. In the last case the name is backslash, quote,
        // backslash, and each of the three gains a backslash in front.
        std::string node;
    } cases[] = {
        {"up", R"(s0 [label="0:\nup,\n"])"},
        {"top failed", R"(s0 [label="0:\ntop failed,\n"])"},
        {R"(t"o)", R"(s0 [label="0:\nt\"o,\n"])"},
        {R"(t"o\np)", R"(s0 [label="0:\nt\"o\\np,\n"])"},
        {R"(back\)", R"(s0 [label="0:\nback\\,\n"])"},
        {R"(\"\)", R"(s0 [label="0:\n\\\"\\,\n"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With one state and no transitions, the node's line is all that stands between the
        // opening and closing lines of the graph.
        TestChain chain(1, 1);
        chain.addInitialState(0);
        chain.attachLabelToState(0, 0);
        TempFolder folder;
        ASSERT_EQ(write(OFT_DOT, chain, folder, {{0, c.name}}), 0u);
        EXPECT_EQ(readFile(folder.file("rudiz2uve_1.dot")), "digraph IMC {\n" + c.node + "\n}\n");
    }
}

TEST(WritersTest, LabelThatMrmcCannotReadFailsTheFormat) {
    // A ".lab" line is a state and its labels parted by blanks. The label is
    // the second of the chain and carries no state, so that only the
    // declaration would name it; a name given for no label of the chain
    // counts for nothing.
    const struct {
        // The names with \x01 and \0 are built from a counted piece of 4 characters. The count
        // keeps the zero character, at which a plain C string would end, and adding "failed"
        // separately keeps its "fa" from being read as more digits of the \x01 escape.
        std::string name;
        // How the message names it and why; empty when it is written.
        std::string refused;
    } cases[] = {
        {"down", ""},
        {"power-lost", ""},
        {R"(t"o\p)", ""},
        {"top failed", "'top failed', which holds a blank"},
        {"top\tfailed", "'top\\tfailed', which holds a tab"},
        {"", "'', which is empty"},
        {"top\rfailed", "'top\\rfailed', which holds a control character"},
        {std::string("top\x01", 4) + "failed", "'top\\x01failed', which holds a control character"},
        {std::string("top\0", 4) + "failed", "'top\\x00failed', which holds a control character"},
        {"top\x7f", "'top\\x7f', which holds a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestChain chain(2, 2);
        chain.addInitialState(0);
        chain.addMarkovianTransition(0, 1, 1.0);
        // The state numbered 1 here is written as 2, because the initial state 0 takes number 1.
        // That is the "2 up" expected below.
        chain.attachLabelToState(0, 1);
        TempFolder folder;
        testing::internal::CaptureStderr();
        const unsigned status = write(OFT_MRMC, chain, folder, {{0, "up"}, {1, c.name}, {2, "not in the chain"}});
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.refused.empty()) {
            EXPECT_EQ(status, 0u);
            EXPECT_EQ(errors, "");
            EXPECT_EQ(readFile(folder.file("rudiz2uve_1.lab")), "#DECLARATION\nup " + c.name + " \n#END\n2 up\n");
        } else {
            EXPECT_EQ(status, 1u);
            EXPECT_EQ(errors, "Could not write " + folder.file("rudiz2uve_1.lab") + ": MRMC cannot read the label " +
                                  c.refused + "\n");
            // A refused label leaves no file at all, not even the ".tra" or ".init", which the
            // label does not touch.
            EXPECT_EQ(folder.entries(), std::vector<std::string>{});
        }
    }
}

double readBack(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text left over after the number fails here. An empty text passes and gives 0, which then
    // differs from every rate under test.
    EXPECT_EQ(*end, '\0') << text;
    return value;
}

// The rate of the only transition as each format writes it.
std::string writtenRate(OutputFormatType type, const std::string& fileText) {
    // Each prefix is the transition from state 0 to state 1 in the numbering of its format: "1 2"
    // for MRMC, "s2" as the target for IMCA and the intermediate file, "s0 -> s1" for DOT. Calling
    // rfind with position 0 matches only at the start of a line. The DOT prefix is 17 characters
    // long, and 3 more close the line after the number.
    std::istringstream lines(fileText);
    std::string line;
    while (std::getline(lines, line)) {
        if (type == OFT_MRMC && line.rfind("1 2 ", 0) == 0) return line.substr(4);
        if ((type == OFT_IMCA || type == OFT_IR) && line.rfind("* s2 ", 0) == 0) return line.substr(5);
        if (type == OFT_DOT && line.rfind("s0 -> s1 [label=\"", 0) == 0) {
            return line.substr(17, line.size() - 17 - 3);
        }
    }
    ADD_FAILURE() << "no rate in\n" << fileText;
    return "";
}

TEST(WritersTest, RatesReadBackExactly) {
    const struct {
        OutputFormatType type;
        const char* extension;
    } formats[] = {{OFT_MRMC, ".tra"}, {OFT_IMCA, ".ma"}, {OFT_IR, ".ir"}, {OFT_DOT, ".dot"}};
    // The sum 0.1 + 0.2 is not the double nearest to 0.3 and needs 17 significant digits to read
    // back, while 1e-300 needs hundreds of decimals when written without an exponent.
    for (const double rate : {4e-7, 1.4e-6, 3e-20, 0.1 + 0.2, 1e-300, 2.5}) {
        TestChain chain(2);
        chain.addInitialState(0);
        chain.addMarkovianTransition(0, 1, rate);
        chain.setGoalStates({1});
        for (const auto& format : formats) {
            // DOT shows six significant digits: exact for typical failure rates only.
            if (format.type == OFT_DOT && rate != 4e-7 && rate != 1.4e-6 && rate != 2.5) continue;
            SCOPED_TRACE(std::string(format.extension) + " " + std::to_string(rate));
            TempFolder folder;
            ASSERT_EQ(write(format.type, chain, folder), 0u);
            const std::string text = writtenRate(format.type, readFile(folder.file("rudiz2uve_1" + std::string(format.extension))));
            EXPECT_EQ(readBack(text), rate) << text;
            // Only DOT may use an exponent, and only for small rates: 4e-7 and 1.4e-6 have one,
            // 2.5 does not. The other formats must spell out even 1e-300 in plain decimals.
            EXPECT_EQ(text.find('e') != std::string::npos, format.type == OFT_DOT && rate < 1e-4) << text;
        }
    }
}

TEST(WritersTest, FormatsThatMrmcTakes) {
    TestChain markovian(2);
    markovian.addInitialState(0);
    markovian.addMarkovianTransition(0, 1, 1.0);
    TestChain interactive(2);
    interactive.addInitialState(0);
    interactive.addMarkovianTransition(0, 1, 1.0);
    interactive.addActionTransition(1, 0, 0);
    const struct {
        // Held by reference, so the chains above must outlive the table.
        const TestChain& chain;
        const char* formula;
        bool supported;
    } cases[] = {
        {markovian, "((PU [0, 10]) (tt) (beta))", true},
        {markovian, "((PU [2, 10]) (alpha) (beta))", true},
        {interactive, "((PU [0, 10]) (tt) (beta))", false},
        {markovian, "((ET) (beta))", false},
        {markovian, "((LRA) (beta))", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        ModelCreation creation(OFT_MRMC, c.chain);
        creation.setProperty(3, sevrin::Formula(c.formula, kLabels));
        // Support is asked without calling create, so no folder is needed. One action transition
        // is enough to rule a chain out for a formula that MRMC takes otherwise, and of the
        // formulas only the bounded untils pass, with a lower bound of 0 or above.
        EXPECT_EQ(creation.isSupported(), c.supported);
    }
}

TEST(WritersTest, FormulasThatImcaTakes) {
    using namespace sevrin::internal;
    // Built node by node, the formula reads: true until, within [0, 5], the formula "alpha until,
    // within [0, 3], beta". The label numbers 0 and 1 are those of kLabels.
    auto* nested = new ProbabilisticUntilNode(0, 5);
    nested->setLhsNode(new BooleanNode(true));
    auto* inner = new ProbabilisticUntilNode(0, 3);
    inner->setLhsNode(new LabelNode(0));
    inner->setRhsNode(new LabelNode(1));
    nested->setRhsNode(inner);
    const sevrin::Formula nestedUntil(nested);

    // The left side matters only when the lower bound is above 0: alpha passes with [0, 5] but not
    // with [2, 5], where only "tt" does. The nested until is refused although its bounds start at
    // 0 and its left side is true, because its right side is an until itself.
    const struct {
        sevrin::Formula formula;
        bool supported;
    } cases[] = {
        {sevrin::Formula("((ET) (beta))", kLabels), true},
        {sevrin::Formula("((LRA) (beta))", kLabels), true},
        {sevrin::Formula("((PU [0, 5]) (alpha) (beta))", kLabels), true},
        {sevrin::Formula("((PU [2, 5]) (tt) (beta))", kLabels), true},
        {sevrin::Formula("((PU [2, 5]) (alpha) (beta))", kLabels), false},
        {sevrin::Formula("((PU [2, 5]) (! (alpha)) (beta))", kLabels), false},
        {nestedUntil, false},
    };
    // The chain does not matter, not even its action transitions.
    const auto chain = drovaktest::makeMixedChain();
    for (const auto& c : cases) {
        // The table holds parsed formulas rather than their text, so the trace prints each one
        // from its root node.
        SCOPED_TRACE(c.formula.getRootNode()->toString());
        ModelCreation creation(OFT_IMCA, *chain);
        creation.setProperty(3, c.formula);
        EXPECT_EQ(creation.isSupported(), c.supported);
    }
}

}  // namespace
