// The reader on files: a whole tree with its rates, progress output, reading
// again, and how every input error ends the process (status and message).

#include "drovak/dft2imc/Dft2Imc.h"
#include "drovak/dft2imc/DftInput.h"

#include "OutputFiles.h"

#include <gtest/gtest.h>
#include <libxml/xmlmemory.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <streambuf>
#include <string>

using drovak::DftElement;
using drovak::DftInput;

namespace {

// Runs the whole reader on fixture files, or on trees written to a temporary folder, and checks
// either the element graph it builds or the way it ends the process. Reads that succeed run inside
// the test itself. Reads that fail run in a child process through EXPECT_EXIT, where parseMarked
// makes a fresh reader and sends standard output to standard error with a mark. One expected
// pattern therefore checks the text and also which of the two streams carried it.
std::string fixture(const std::string& name) { return std::string(DFT_FIXTURES_DIR) + "/" + name; }

// Rates of A, B and C (1.5, 2.0 and 0.25). Tests whose subject is the tree share this file.
const std::string kRates = fixture("abc.rates_map");

// A death test sees only standard error: while this lives, what goes to
// std::cout is copied there, each line marked "stdout: ".
class MarkedStandardOutput : public std::streambuf {
public:
    // Installing this buffer returns the one it replaces, so a single call both redirects
    // std::cout and saves what the destructor has to put back.
    MarkedStandardOutput() : mSaved(std::cout.rdbuf(this)) {}
    // Without this, std::cout would go on writing to a buffer that no longer exists.
    ~MarkedStandardOutput() override { std::cout.rdbuf(mSaved); }

protected:
    // The class sets up no put area, so every character written to std::cout arrives here one at a
    // time.
    int overflow(int c) override {
        // An eof argument carries no character to write. The result must differ from eof, which
        // would report a failure to the stream.
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        // The mark is written before a line's first character, not after the previous newline, so
        // output that ends in a newline leaves no stray mark. "a\nb\n" becomes "stdout: a\nstdout:
        // b\n".
        if (mAtLineStart) std::fputs("stdout: ", stderr);
        std::fputc(c, stderr);
        mAtLineStart = c == '\n';
        return c;
    }

private:
    std::streambuf* mSaved;
    // True at the start, so that the very first line is marked too.
    bool mAtLineStart = true;
};

// A regular expression that matches text literally.
std::string literal(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        // Only characters with a special meaning in a regular expression get a backslash: "AND(A,
        // B)" becomes "AND\(A, B\)". A newline stays as it is and matches itself.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Takes full paths, not fixture names. If the parse returns instead of ending the process, so does
// this function, and the EXPECT_EXIT around it fails.
void parseMarked(const std::string& rates, const std::string& tree) {
    MarkedStandardOutput mark;
    DftInput(0).parse(rates, tree);
}

TEST(DftInputTest, ReadsRatesAndTree) {
    DftInput reader(0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reader.parse(kRates, fixture("and_or_and.xml")));
    // At verbosity 0 a successful read prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(reader.getRateMap(), (drovak::DftRateMap{{"A", 1.5}, {"B", 2.0}, {"C", 0.25}}));
    const DftElement* top = reader.getDftRootElement();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getName(), "system");
    EXPECT_EQ(top->getType(), drovak::DFT_AND_GATE);
    // The sizes are asserted before the children are indexed, because operator[] does not check
    // its range.
    ASSERT_EQ(top->getChildren().size(), 2u);
    const DftElement& either = *top->getChildren()[0];
    const DftElement& both = *top->getChildren()[1];
    EXPECT_EQ(either.getType(), drovak::DFT_OR_GATE);
    EXPECT_EQ(both.getType(), drovak::DFT_AND_GATE);
    ASSERT_EQ(either.getChildren().size(), 2u);
    ASSERT_EQ(both.getChildren().size(), 2u);
    // A under both gates is one basic event.
    EXPECT_EQ(either.getChildren()[0], both.getChildren()[0]);
    EXPECT_EQ(either.getChildren()[0]->getName(), "A");
    EXPECT_EQ(either.getChildren()[0]->getRate(), 1.5);
    EXPECT_EQ(either.getChildren()[1]->getRate(), 2.0);
    EXPECT_EQ(both.getChildren()[1]->getRate(), 0.25);
}

// C is in no gate: its rate is in none of the chain's sums.
TEST(DftInputTest, RatesOfEventsOutsideTheTreeAddToNothing) {
    DftInput reader(0);
    const std::string rates = fixture("largest_rate_outside_the_tree.rates_map");
    reader.parse(rates, fixture("or_gate.xml"));
    // Shows that the huge rate was really read and kept. Otherwise the sums below could come out
    // right merely because C was missing from the map.
    EXPECT_EQ(reader.getRateMap().at("C"), std::numeric_limits<double>::max());
    // Captured only to keep whatever the translation prints out of the test's output; the text is
    // not compared.
    testing::internal::CaptureStdout();
    const std::unique_ptr<sevrin::ImcInterface> chain =
        drovak::translateFaultTree(*reader.getDftRootElement(), {{"system", 0}}, rates);
    testing::internal::GetCapturedStdout();
    // A and B fail, one before the other.
    std::multiset<double> chainRates;
    // The rates go into a multiset because equal rates must be counted and the order of the
    // transitions does not matter here.
    for (auto it = chain->getMarkovianTransitionsIteratorBegin(); it != chain->getMarkovianTransitionsIteratorEnd();
         ++it) {
        chainRates.insert(it->rate);
    }
    // Either event can fail first and the other follows, which makes two paths, 0.5 then 2 and 2
    // then 0.5. Each rate therefore occurs twice, and C's occurs nowhere.
    EXPECT_EQ(chainRates, (std::multiset<double>{0.5, 0.5, 2.0, 2.0}));
}

// An entity reference in an attribute value stands for text, which the
// parser puts in its place; only one in the content is refused.
TEST(DftInputTest, EntitiesInAttributeValuesAreReplaced) {
    DftInput reader(0);
    reader.parse(kRates, fixture("entity_in_attribute.xml"));
    const DftElement* top = reader.getDftRootElement();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getName(), "system");
    EXPECT_EQ(top->getType(), drovak::DFT_OR_GATE);
    ASSERT_EQ(top->getChildren().size(), 2u);
    EXPECT_EQ(top->getChildren()[0]->getName(), "A");
    EXPECT_EQ(top->getChildren()[0]->getRate(), 1.5);
}

TEST(DftInputTest, ProgressAtVerbosityOne) {
    DftInput reader(1);
    // The rates come first because building an event looks up its rate. The call stays outside the
    // capture, so the text expected below is that of the tree alone.
    reader.parseRateFile(kRates);
    testing::internal::CaptureStdout();
    reader.parseFaultTree(fixture("single_event.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Parsing XML document ...finished.\nCreating DFT data structure ...\nfinished.\n");
    ASSERT_NE(reader.getDftRootElement(), nullptr);
    // Ids start at the top element, which here is the basic event itself.
    EXPECT_EQ(reader.getDftRootElement()->getId(), 0u);
    EXPECT_EQ(reader.getDftRootElement()->getType(), drovak::DFT_BASIC_EVENT);
}

TEST(DftInputTest, ReadingAgainKeepsEarlierElements) {
    DftInput reader(0);
    reader.parse(kRates, fixture("single_event.xml"));
    const DftElement* first = reader.getDftRootElement();
    // Reads only a new tree; the rates from the first call still serve its events.
    reader.parseFaultTree(fixture("or_gate.xml"));
    const DftElement* second = reader.getDftRootElement();
    ASSERT_NE(second, first);
    // Reads through the old pointer after the second parse, so the reader has to keep the elements
    // of earlier trees alive.
    EXPECT_EQ(first->getName(), "A");
    EXPECT_EQ(second->getName(), "system");
    // Ids start again at 0 for each tree, so they tell elements apart only within one tree.
    EXPECT_EQ(second->getId(), 0u);
    ASSERT_EQ(second->getChildren().size(), 2u);
    EXPECT_EQ(second->getChildren()[0]->getId(), 1u);
    EXPECT_EQ(second->getChildren()[1]->getId(), 2u);
}

// The message names the file and the system's reason.
TEST(DftInputDeathTest, UnreadableRatesFileIsStatus102) {
    // In this style the child starts the test program anew and runs this test from its beginning
    // up to the EXPECT_EXIT, so everything before that point must give the same result when
    // repeated.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = fixture("missing.rates_map");
    const struct {
        std::string rates;
        std::string tree;
        std::string message;
    } cases[] = {
        {missing, fixture("single_event.xml"), missing + ": No such file or directory"},
        // Opened, a folder fails on the first read.
        {DFT_FIXTURES_DIR, fixture("single_event.xml"), std::string(DFT_FIXTURES_DIR) + ": Is a directory"},
        // The rates file is read first.
        {missing, fixture("not_well_formed.xml"), missing + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rates + " " + c.tree);
        // The pattern is anchored at both ends and has no "stdout: " mark, so the message must be
        // all that is written, and on standard error.
        EXPECT_EXIT(parseMarked(c.rates, c.tree), testing::ExitedWithCode(102),
                    "^" + literal("The rates-input-file could not be opened. " + c.message + "\n") + "$");
    }
}

TEST(DftInputDeathTest, TreeThatIsNoXmlDocumentIsStatus5) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* tree;
        const char* diagnostic;  // libxml2's own
    } cases[] = {
        {"missing.xml", "failed to load external entity"},
        {"not_well_formed.xml", "parser error : Opening and ending tag mismatch"},
        {"billion_laughs.xml", "parser error : Detected an entity reference loop"},
        // Errors that the parser goes on after: the entities would stand for
        // no text, the attribute would be named as written.
        {"undeclared_entity_in_entity.xml", "parser error : Entity 'u' not defined"},
        {"undeclared_prefix.xml", "namespace error : Namespace prefix x for type on gate is not defined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        // Not anchored, because libxml2 puts the file and line around its message. The diagnostics
        // are used as patterns without literal(), so one containing special characters would need
        // escaping.
        EXPECT_EXIT(parseMarked(kRates, fixture(c.tree)), testing::ExitedWithCode(5), c.diagnostic);
    }
}

// A fault tree of `levels` levels: a line of OR gates down to one event.
std::string lineOfGates(unsigned levels) {
    std::string tree = "<dft>";
    // Counting from 1 makes one gate fewer than there are levels, since the event is the last
    // level. For 3 levels, g1 holds g2, which holds A; the dft element is not counted.
    for (unsigned i = 1; i < levels; ++i) tree += "<gate name=\"g" + std::to_string(i) + "\" type=\"OR\">";
    tree += "<event name=\"A\"></event>";
    for (unsigned i = 1; i < levels; ++i) tree += "</gate>";
    return tree + "</dft>\n";
}

TEST(DftInputDeathTest, TreesNestAtMost256Levels) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs these lines too and so has a folder of its own. Exiting does not run the
    // destructors of local objects, hence the removeAtExit call inside the death test.
    const drovaktest::TempFolder folder;
    const std::string deepest = folder.file("deepest.xml"), tooDeep = folder.file("too_deep.xml");
    drovaktest::writeFile(deepest, lineOfGates(256));
    drovaktest::writeFile(tooDeep, lineOfGates(257));

    // The deepest tree allowed is read in the test itself: 255 gates and the event make 256
    // levels. One gate more must fail.
    DftInput reader(0);
    reader.parse(kRates, deepest);
    EXPECT_EQ(reader.getDftRootElement()->getName(), "g1");

    // The library's hint names an option that no user can set; the last line
    // says what the limit is.
    EXPECT_EXIT(
        {
            drovaktest::removeAtExit(folder);
            parseMarked(kRates, tooDeep);
        },
        testing::ExitedWithCode(5),
        "Excessive depth in document(.|\n)*" +
            literal("\nThe fault tree nests deeper than 256 levels (its top element the first), the most that the "
                    "XML reader takes.\n") +
            "$");
}

// These three stand in for libxml2's allocation functions and always report that memory has run
// out.
void* failingMalloc(std::size_t) { return nullptr; }
void* failingRealloc(void*, std::size_t) { return nullptr; }
char* failingStrdup(const char*) { return nullptr; }

TEST(DftInputDeathTest, NoParserContextIsStatus6) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The allocators are replaced inside the statement, so only the child has them and libxml2
    // keeps working for the other tests.
    EXPECT_EXIT(
        {
            xmlMemSetup(std::free, failingMalloc, failingRealloc, failingStrdup);
            parseMarked(kRates, fixture("single_event.xml"));
        },
        testing::ExitedWithCode(6), literal("Failed to allocate parser context\n") + "$");
}

TEST(DftInputDeathTest, ContentErrorsAreStatus1OnStandardOutput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One file of each pair is at fault: cases about the tree use the good rates, and cases about
    // the rates use the good single_event.xml.
    const struct {
        const char* rates;
        const char* tree;
        const char* message;
    } cases[] = {
        {"abc.rates_map", "empty_dft.xml", "Empty DFT!"},
        // Entities are not expanded: the elements they stand for would be dropped.
        {"abc.rates_map", "external_entity.xml", "Entity reference &tree; on line 7: entities are not expanded"},
        {"abc.rates_map", "entity_in_gate.xml", "Entity reference &g; on line 10: entities are not expanded"},
        {"abc.rates_map", "entity_in_event.xml", "Entity reference &g; on line 8: entities are not expanded"},
        {"abc.rates_map", "entity_text_past_the_bound.xml",
         "Attribute 'name' of event on line 12: with it, the entities in the attribute values of the file stand for "
         "more than 1048576 bytes, far more than a model needs"},
        {"abc.rates_map", "invalid_element.xml", "Invalid XML element: basic"},
        {"abc.rates_map", "wrong_gate.xml", "Wrong gate: XOR (gate 'system' on line 3)"},
        {"abc.rates_map", "gate_without_type.xml", "Attribute 'type' missing from gate 'both' on line 5"},
        {"abc.rates_map", "event_with_nested_element.xml",
         "Element nested in basic event 'A' on line 5: event 'B' on line 6"},
        {"abc.rates_map", "no_rate.xml", "No rate specified for event: pump"},
        {"abc.rates_map", "event_without_name.xml", "Attribute 'name' missing from event on line 6"},
        {"abc.rates_map", "gate_without_inputs.xml", "Gate without inputs: spare"},
        {"abc.rates_map", "cycle.xml", "Cycle in DFT through element: system"},
        {"abc.rates_map", "gate_defined_twice.xml",
         "Element 'G' defined twice, differently: as AND(A, B) on line 5 and as OR(A, B) on line 11"},
        {"abc.rates_map", "event_named_like_gate.xml",
         "Element 'G' defined twice, differently: as OR(A, B) on line 5 and as event on line 11"},
        {"abc.rates_map", "two_top_elements.xml",
         "More than one top element: 'system' on line 4 and 'backup' on line 8"},
        {"second_rate.rates_map", "single_event.xml",
         "Line 3 of the rates-input-file gives a second rate for event 'A' (line 1 gave the first): A: 0.5"},
        {"missing_colon.rates_map", "single_event.xml",
         "Line 2 of the rates-input-file is not of the form 'event: rate': B  2"},
        {"not_a_number.rates_map", "single_event.xml",
         "Line 3 of the rates-input-file gives no number as the rate of event 'B': two per hour"},
        {"negative.rates_map", "single_event.xml",
         "Line 1 of the rates-input-file gives a negative or infinite rate for event 'A': -0.5"},
        // Read by its start, the rate would be 0 and C would never fail.
        {"decimal_comma.rates_map", "single_event.xml",
         "Line 3 of the rates-input-file gives text after the number in the rate of event 'C': 0,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        // The mark must appear exactly once, at the very start. This shows that the message went
        // to standard output as a single line and that standard error stayed empty.
        EXPECT_EXIT(parseMarked(fixture(c.rates), fixture(c.tree)), testing::ExitedWithCode(1),
                    "^" + literal(std::string("stdout: ") + c.message + "\n") + "$");
    }
}

}  // namespace
