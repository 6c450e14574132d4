/*
 * Exercises the XML helpers from counting library uses, through reading an element's content as a
 * Boolean, number or string, to matching and returning node names. The number and Boolean checks
 * are driven by a table: each row's content is wrapped in an element, parsed into its own document
 * and read by the function its kind selects, and the outcome is either a value or the full text of
 * the refusal. The test documents keep the XML library running while they live, so they stay local
 * to their tests.
 */
#include "XmlTestDocument.h"

#include "torvel/algorithms/parser/XmlUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

namespace {

using namespace torvel::parser;
using parsertest::XmlTestDocument;
using testsupport::thrownMessage;

// The count goes 1, 2, 1, 0, and the extra clean at zero must leave it there. The opening
// assertion holds only while nothing else in the process has a use outstanding; a test document
// with static lifetime would break it.
TEST(XmlLibraryUseTest, CountsUsesAndStopsWithTheLast) {
    ASSERT_FALSE(util::xercesInitialized());
    ASSERT_TRUE(util::initialize());
    ASSERT_TRUE(util::initialize());
    util::clean();
    EXPECT_TRUE(util::xercesInitialized());
    EXPECT_EQ(util::transcode(u"still running"), "still running");
    util::clean();
    EXPECT_FALSE(util::xercesInitialized());
    util::clean();  // nothing left to give back
    EXPECT_FALSE(util::xercesInitialized());

    // A use taken later starts the library again.
    {
        // The inner block ends this use before the last check, which shows that the destructor
        // gives it back.
        const util::LibraryUse use;
        EXPECT_TRUE(use.granted());
        EXPECT_TRUE(util::xercesInitialized());
    }
    EXPECT_FALSE(util::xercesInitialized());
}

enum class Kind { Boolean, Natural, Integer, Real };

// A double can carry the result of all four kinds: it represents every 32-bit integer exactly, and
// a Boolean is stored as 1 or 0.
struct ContentCase {
    Kind kind;
    std::string content;
    // The value read, or the expected text of the refusal.
    std::variant<double, std::string> outcome;
};

// The space and full stop after the expected text belong to the message, so "Any number." appears
// as "Any number. .". The found text is the content unchanged, blanks included.
std::string refusal(const std::string& expected, const std::string& found) {
    return "Error while parsing: value of v (Unexpected value:\n\tExpected: " + expected + " .\n\tFound: " + found + ")";
}

const std::string natural = "An integer number larger than or equal 0";
const std::string integer = "Any integer number.";
const std::string real = "Any number.";
const std::string boolean = "Either True or False";

// The rows copy the four texts above, which must stay defined first because initialization follows
// the order in the file. Rows sit on both sides of the 32-bit limits: 4294967295 is read,
// 4294967296 refused. "-4294967295" would wrap to 1 in an unsigned 32-bit conversion, so it shows
// that the sign is checked; "1e999" exceeds the range of a double.
const ContentCase contentCases[] = {
    {Kind::Boolean, "True", 1.0},
    {Kind::Boolean, "False", 0.0},
    {Kind::Boolean, "true", boolean},
    {Kind::Boolean, " True", boolean},
    {Kind::Natural, "+3", 3.0},
    {Kind::Natural, "-0", 0.0},
    {Kind::Natural, "4294967295", 4294967295.0},
    {Kind::Natural, "-3", natural},
    {Kind::Natural, "-4294967295", natural},
    {Kind::Natural, "4294967296", natural},
    {Kind::Natural, " 3", natural},
    {Kind::Natural, "3 ", natural},
    {Kind::Natural, "", natural},
    {Kind::Integer, "-2147483648", -2147483648.0},
    {Kind::Integer, "+12", 12.0},
    {Kind::Integer, "2147483648", integer},
    {Kind::Integer, "1.5", integer},
    {Kind::Real, "1e3", 1000.0},
    {Kind::Real, "2.5", 2.5},
    {Kind::Real, "-0.25", -0.25},
    {Kind::Real, "abc", real},
    {Kind::Real, "", real},
    {Kind::Real, "nan", real},
    {Kind::Real, "inf", real},
    {Kind::Real, "-infinity", real},
    {Kind::Real, "1e999", real},
    {Kind::Real, "2.5x", real},
};

double read(Kind kind, const xercesc::DOMElement* element) {
    const std::string description = "value of v";
    switch (kind) {
    case Kind::Boolean:
        return util::getBooleanContent(element, description) ? 1 : 0;
    case Kind::Natural:
        return util::getNaturalNumberContent(element, description);
    case Kind::Integer:
        return util::getIntegerNumberContent(element, description);
    case Kind::Real:
        return util::getRealNumberContent(element, description);
    }
    // Reached only if kind holds none of the enumerators, since each case returns or throws.
    return -1;
}

TEST(XmlContentTest, ReadsOrRefusesTheWholeContent) {
    for (const ContentCase& c : contentCases) {
        SCOPED_TRACE("content [" + c.content + "] kind " + std::to_string(static_cast<int>(c.kind)));
        // The content goes in unescaped, so a row containing < or & would be parsed as markup.
        const XmlTestDocument document("<v>" + c.content + "</v>");
        if (std::holds_alternative<double>(c.outcome)) {
            EXPECT_EQ(read(c.kind, document.root()), std::get<double>(c.outcome));
        } else {
            EXPECT_EQ(thrownMessage<ZarnXmlUnexpectedValueException>([&] { read(c.kind, document.root()); }),
                      refusal(std::get<std::string>(c.outcome), c.content));
        }
    }
}

TEST(XmlContentTest, StringContentJoinsTheTextOfDescendants) {
    // The pieces are " a", "b", "c" and "d "; the comment adds nothing, and the blanks at both
    // ends are kept.
    const XmlTestDocument document("<v> a<b>b<c>c</c></b><!-- no -->d </v>");
    EXPECT_EQ(util::getStringContent(document.root()), " abcd ");
}

// Names and content arrive as UTF-8 whatever the process locale is (the
// tests run under the C locale).
TEST(XmlContentTest, TranscodesToUtf8) {
    // The emoji lies beyond the 16-bit range: a surrogate pair in the library's UTF-16, four bytes
    // in UTF-8.
    const XmlTestDocument document("<?xml version='1.0' encoding='UTF-8'?><Zürich>λ → ∞ 😀</Zürich>");
    EXPECT_EQ(util::nodeName(document.root(), false), "Zürich");
    EXPECT_EQ(util::getStringContent(document.root()), "λ → ∞ 😀");
    EXPECT_EQ(util::transcode(nullptr), "");
}

TEST(XmlNameTest, LocalOrQualifiedName) {
    const XmlTestDocument document("<r xmlns:z='urn:zarn'><z:value/><value/></r>");
    const xercesc::DOMElement* prefixed = util::firstElement(document.root()->getFirstChild());
    // Starts at the following sibling, because a search from the prefixed element would find that
    // element again.
    const xercesc::DOMElement* plain = util::firstElement(prefixed->getNextSibling());

    // With true the prefix is ignored; with false the name must match as written, prefix and case
    // included.
    EXPECT_TRUE(util::elemMatchesTag(prefixed, u"value", true));
    EXPECT_FALSE(util::elemMatchesTag(prefixed, u"value", false));
    EXPECT_TRUE(util::elemMatchesTag(prefixed, u"z:value", false));
    EXPECT_TRUE(util::elemMatchesTag(plain, u"value", false));
    EXPECT_FALSE(util::elemMatchesTag(plain, u"Value", false));
    EXPECT_EQ(util::nodeName(prefixed, false), "z:value");
    EXPECT_EQ(util::nodeName(prefixed, true), "value");
}

}  // namespace
