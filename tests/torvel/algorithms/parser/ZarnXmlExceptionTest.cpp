/*
 * Pins the exact text of the parser's exceptions. Each table row pairs a function that throws with
 * the message expected; the parameterized test calls it, catches the result by the common base
 * class and compares, then repeats the comparison on a copy. A separate test reads the description
 * and the type message on their own.
 */
#include "torvel/algorithms/parser/ZarnXmlException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace torvel::parser;
using torvel::ZarnXmlException;

// Holds a function, not an exception object, so that each row throws its own concrete type and the
// handler has to catch it through the base.
struct Case {
    const char* name;
    std::function<void()> raise;
    std::string what;
};

// The description comes first and the type message follows in parentheses. An empty description
// still leaves its place, hence the two blanks in "parsing:  (Unexpected node". The names become
// part of the test names, so they must be unique and limited to characters googletest accepts.
const Case cases[] = {
    {"Base", [] { throw ZarnXmlException("d"); }, "Error while parsing: d (General parser error)"},
    {"Parser", [] { throw ZarnXmlParserException("Failure initializing xerces"); },
     "Error while parsing: Failure initializing xerces (Parser failed.)"},
    {"InvalidXml", [] { throw ZarnInvalidXmlException("No root element found"); },
     "Error while parsing: No root element found (Invalid xml.)"},
    {"Corrupted", [] { throw ZarnXmlCorruptedZarnException("Found no packages"); },
     "Error while parsing: Found no packages (Xml encoded invalid zarn.)"},
    {"MutualExclusive", [] { throw MutualExclusiveException("Port flags", "nonblocking", "alarm"); },
     "Error while parsing: Port flags (Xml encoded invalid zarn.nonblocking and alarm are mutual exclusive.)"},
    {"UnknownType", [] { throw UnknownTypeException("", "Pump"); },
     "Error while parsing:  (Xml encoded invalid zarn.Unknown type Pump not found in package.)"},
    {"UnexpectedRoot", [] { throw ZarnXmlUnexpectedNodeException("CompileInformation", "foo", ""); },
     "Error while parsing:  (Unexpected node:\n\tExpected: CompileInformation .\n\tFound: foo)"},
    {"UnexpectedValue", [] { throw ZarnXmlUnexpectedValueException("Any number.", "abc", "Threshold must be double"); },
     "Error while parsing: Threshold must be double (Unexpected value:\n\tExpected: Any number. .\n\tFound: abc)"},
    {"MissingChild",
     [] { throw ZarnXmlNodeMissingException("value", "threshold", "P node must have threshold"); },
     "Error while parsing: P node must have threshold (Expected child node 'value' missing from 'threshold')"},
};

// Found by googletest through the namespace of Case; without it a failing row would be printed as
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ZarnXmlExceptionTest : public testing::TestWithParam<Case> {};

// Every class is caught as the base class the driver catches, and composes
// the same text on every call.
TEST_P(ZarnXmlExceptionTest, ComposesItsMessage) {
    try {
        GetParam().raise();
        FAIL() << "nothing thrown";
    } catch (const ZarnXmlException& e) {
        const char* first = e.what();
        EXPECT_EQ(std::string(first), GetParam().what);
        // Compares the two pointers, not the characters: the second call must return the same
        // buffer, so the pointer from the first stays usable.
        EXPECT_EQ(e.what(), first);
        // Copying into a base object slices off the derived part, so the whole text has to be
        // available from the base alone.
        const ZarnXmlException copy = e;
        EXPECT_EQ(std::string(copy.what()), GetParam().what);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ZarnXmlExceptionTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ZarnXmlExceptionPartsTest, DescriptionAndTypeMessageAreApart) {
    // The last argument is the description; the first two, child and parent, go into the type
    // message only.
    const ZarnXmlNodeMissingException missing("name", "Package", "Packages are named");
    EXPECT_EQ(missing.errorDescription(), "Packages are named");
    EXPECT_EQ(missing.errorTypeMsg(), "Expected child node 'name' missing from 'Package'");

    // Held by a pointer to the intermediate base, so "value" can come only from a call dispatched
    // to the derived class.
    const std::unique_ptr<ZarnXmlUnexpected_Exception> unexpected =
        std::make_unique<ZarnXmlUnexpectedValueException>("Either True or False", "true", "");
    EXPECT_EQ(unexpected->whatIsMissing(), "value");
    EXPECT_EQ(ZarnXmlUnexpectedNodeException("a", "b", "").whatIsMissing(), "node");
}

}  // namespace
