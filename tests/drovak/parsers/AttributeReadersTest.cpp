// Numbers and texts in the attributes of dump elements.

#include "drovak/parsers/AttributeReaders.h"

#include "trelkin-1.5/src/ParseError.h"

#include "PrintedText.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Checks how XML attributes are turned into numbers and texts, and the exact message of the
// ParseError thrown when one is refused. The tests build a small document in memory with libxml2,
// hand a node of it to a reader and compare the value or the message. A node belongs to its
// document, so the fixture or a local unique_ptr has to keep the document alive while the node is
// used. A refusal is also written to standard error, so calls expected to throw run while that
// stream is captured.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

class AttributeReadersTest : public testing::Test {
protected:
    const xmlNode& element(const std::string& attributes) {
        const std::string text = "<e " + attributes + "/>";
        document.reset(xmlReadMemory(text.c_str(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET));
        return *xmlDocGetRootElement(document.get());
    }

    // The value read, or the message of the ParseError.
    std::string readInt(const std::string& value) {
        const xmlNode& e = element("v=\"" + value + "\"");
        testing::internal::CaptureStderr();
        // The value is dropped here; this call finds out whether the reader throws.
        std::string result = testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readIntAttribute(e, "v"); });
        testing::internal::GetCapturedStderr();
        // The marker "(nothing thrown)" means that the value was accepted, so it is read a second
        // time, now for the result: "007" gives the marker first and then "7".
        return result == "(nothing thrown)" ? std::to_string(drovak::readIntAttribute(e, "v")) : result;
    }

    // Owns the tree behind the node that element() returned last. The test framework makes a new
    // fixture for each test, so no document passes from one test to the next.
    std::unique_ptr<xmlDoc, DocumentDeleter> document;
};

TEST_F(AttributeReadersTest, UnsignedNumbersAreDecimalWithBlanksBeforeAndNothingAfter) {
    // Taken from the type, so that the expected range follows the width of unsigned: 4294967295
    // where it has 32 bits.
    const std::string largest = std::to_string(std::numeric_limits<unsigned>::max());
    const std::string outOfRange =
        "[ERROR] Attribute \"v\" of element \"e\" on line 1 is not a number from 0 to " + largest;
    // Read as 0, it would be a number that the dump never gave.
    const std::string empty =
        "[ERROR] Attribute \"v\" of element \"e\" on line 1 is empty, not a number from 0 to " + largest;
    // The value is quoted as it was given, so the blank at the end of "12 " must show up in the
    // message.
    const auto notNumber = [](const std::string& value) {
        return "[ERROR] String is not a number: \"" + value + "\" in attribute \"v\" of element \"e\" on line 1";
    };
    // There are three ways to fail: nothing but blanks, text that is no decimal number, and a
    // number outside the range. A minus sign with digits is out of range, even for "-0", while "-"
    // alone is not a number. XML turns a literal tab in an attribute value into a space, so "
    // \t12" reaches the reader with two spaces in front.
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"", empty},
        {"  ", empty},
        {" \t", empty},
        {"17", "17"},
        {" \t12", "12"},
        {"+3", "3"},
        {"007", "7"},
        {"12 ", notNumber("12 ")},
        {"1x", notNumber("1x")},
        {"0x10", notNumber("0x10")},
        {"-", notNumber("-")},
        {"-1", outOfRange + ": \"-1\""},
        {"-0", outOfRange + ": \"-0\""},
        {"99999999999999999999999", outOfRange + ": \"99999999999999999999999\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(readInt(c.value), c.expected);
    }
    // The upper limit itself still belongs to the range.
    EXPECT_EQ(readInt(largest), largest);
}

TEST_F(AttributeReadersTest, RealNumbersTakeTheUsualFormsAndNaNAndInfinity) {
    // All values share one element because a second call of element() would free this one.
    const xmlNode& e = element("a=\"2.5e1\" b=\"\" c=\" -0.125\" d=\"nan\" f=\"-inf\" g=\"1.5 \"");
    EXPECT_EQ(drovak::readDoubleAttribute(e, "a"), 25.0);
    // Unlike the integer reader, this one takes an empty value and gives 0.
    EXPECT_EQ(drovak::readDoubleAttribute(e, "b"), 0.0);
    EXPECT_EQ(drovak::readDoubleAttribute(e, "c"), -0.125);
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(drovak::readDoubleAttribute(e, "d")));
    EXPECT_EQ(drovak::readDoubleAttribute(e, "f"), -std::numeric_limits<double>::infinity());
    testing::internal::CaptureStderr();
    EXPECT_EQ(testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readDoubleAttribute(e, "g"); }),
              "[ERROR] String is not a number: \"1.5 \" in attribute \"g\" of element \"e\" on line 1");
    testing::internal::GetCapturedStderr();
}

// A double holds numbers down to about 4.9e-324; below that strtod reads 0.
TEST_F(AttributeReadersTest, RealNumbersReadAsZeroOnlyWhenTheyAreZero) {
    const std::string underflow = "[ERROR] Attribute \"v\" of element \"e\" on line 1 is a number too close to 0 for "
                                  "a double, which would read it as 0: ";
    // Zero digits stay zero whatever the exponent, so "0e-400" is read. 1e-310 is below the
    // smallest normal double, about 2.2e-308, but still has a subnormal value. " 0.00002e-320" is
    // 2e-325, less than half of 4.9e-324, so it would round to 0 and is refused.
    const struct {
        const char* value;
        double expected;
        std::string message;  // empty when the value is read
    } cases[] = {
        {"0e-400", 0.0, ""},
        {"-0.000e-999", -0.0, ""},
        {"0x0p-2000", 0.0, ""},
        {"1e-310", 1e-310, ""},
        {"4.9e-324", 4.9e-324, ""},
        {"1e-400", 0.0, underflow + "\"1e-400\""},
        {"-1e-400", 0.0, underflow + "\"-1e-400\""},
        {" 0.00002e-320", 0.0, underflow + "\" 0.00002e-320\""},
        {"0x1p-2000", 0.0, underflow + "\"0x1p-2000\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const xmlNode& e = element("v=\"" + std::string(c.value) + "\"");
        testing::internal::CaptureStderr();
        const std::string message =
            testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readDoubleAttribute(e, "v"); });
        testing::internal::GetCapturedStderr();
        // For a refused value, expected plays no part and the message alone is compared.
        if (c.message.empty()) {
            EXPECT_EQ(message, "(nothing thrown)");
            EXPECT_EQ(drovak::readDoubleAttribute(e, "v"), c.expected);
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST_F(AttributeReadersTest, AbsentAttributesAreReportedByEveryReader) {
    const xmlNode& e = element("name=\"x y\" empty=\"\"");
    // An attribute with an empty value is present all the same.
    EXPECT_TRUE(drovak::hasAttribute(e, "empty"));
    EXPECT_FALSE(drovak::hasAttribute(e, "other"));
    EXPECT_EQ(drovak::readStringAttribute(e, "name"), "x y");
    testing::internal::CaptureStderr();
    const std::string missing = "[ERROR] Attribute not found: \"other\" of element \"e\" on line 1";
    EXPECT_EQ(testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readStringAttribute(e, "other"); }),
              missing);
    EXPECT_EQ(testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readIntAttribute(e, "other"); }), missing);
    EXPECT_EQ(testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readDoubleAttribute(e, "other"); }),
              missing);
    // One capture spans the three refusals, so this also shows that each reader writes its message
    // exactly once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), missing + "\n" + missing + "\n" + missing + "\n");
}

// An attribute or element in a namespace is another one than that of its
// local name, whatever the order of the attributes; the defaults of a
// document type count as attributes.
TEST(AttributeReadersNamespaceTest, OnlyAttributesAndElementsInNoNamespaceAreTheDumps) {
    // Stops before the element's name; a row adds the rest.
    const std::string missing = "[ERROR] Attribute not found: \"v\" of element ";
    const struct {
        std::string xml;
        std::string read;  // the value of "v", or the message
        std::string name;  // of the element
    } cases[] = {
        {"<e xmlns:x='urn:x' x:v='5' v='4'/>", "4", "e"},
        {"<e xmlns:x='urn:x' v='4' x:v='5'/>", "4", "e"},
        {"<e xmlns:x='urn:x' x:v='5'/>", missing + "\"e\" on line 1", "e"},
        // A default namespace is not the attributes'.
        {"<e xmlns='urn:x' v='3'/>", "3", "{urn:x}e"},
        {"<x:e xmlns:x='urn:x' x:v='5' v='2'/>", "2", "{urn:x}e"},
        {"<!DOCTYPE e [<!ATTLIST e v CDATA '7'>]><e/>", "7", "e"},
        {"<!DOCTYPE e [<!ATTLIST e v CDATA '7'>]><e xmlns:x='urn:x' x:v='5'/>", "7", "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::unique_ptr<xmlDoc, DocumentDeleter> document(
            xmlReadMemory(c.xml.c_str(), int(c.xml.size()), nullptr, nullptr, XML_PARSE_NONET));
        // Ends the test before the root of a document that failed to parse is dereferenced.
        ASSERT_TRUE(document);
        const xmlNode& e = *xmlDocGetRootElement(document.get());
        testing::internal::CaptureStderr();
        std::string read = testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readIntAttribute(e, "v"); });
        testing::internal::GetCapturedStderr();
        if (read == "(nothing thrown)") read = std::to_string(drovak::readIntAttribute(e, "v"));
        EXPECT_EQ(read, c.read);
        // The values in the table are single digits and the messages are longer, so a length of 1
        // marks the rows where "v" exists.
        EXPECT_EQ(drovak::hasAttribute(e, "v"), c.read.size() == 1);
        // The name is built from the namespace's URI and not from the prefix: a default namespace
        // and the prefix x give the same "{urn:x}e".
        EXPECT_EQ(drovak::elementName(e), c.name);
    }
}

// The message names the node that lacks the attribute (the first child of
// the document element, read as the dump reader reads) and its line while
// libxml2 counts lines.
TEST(AttributeReadersMessageTest, AbsentAttributeNamesTheNodeAndItsLine) {
    const struct {
        std::string what;
        std::string xml;
        std::string place;
    } cases[] = {
        {"element", "<dump>\n\n  <dd/></dump>", "element \"dd\" on line 3"},
        {"comment", "<dump>\n<!-- x --><dd/></dump>", "a comment, not an element, on line 2"},
        {"text", "<dump>x<dd/></dump>", "a text, not an element, on line 1"},
        // libxml2 stores one line number for every line from 65535 on.
        {"late element", std::string(70000, '\n') + "<dump><dd/></dump>", "element \"dd\""},
        {"element on the last line counted", std::string(65533, '\n') + "<dump><dd/></dump>",
         "element \"dd\" on line 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // XML_PARSE_NOBLANKS drops the text nodes made of blanks. Otherwise the first child in the
        // "element" case would be the line breaks before "dd" and not "dd" itself.
        const std::unique_ptr<xmlDoc, DocumentDeleter> document(
            xmlReadMemory(c.xml.c_str(), int(c.xml.size()), nullptr, nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET));
        ASSERT_TRUE(document);
        const xmlNode& node = *xmlDocGetRootElement(document.get())->children;
        testing::internal::CaptureStderr();
        EXPECT_EQ(testsupport::thrownMessage<trelkin::ParseError>([&] { drovak::readStringAttribute(node, "type"); }),
                  "[ERROR] Attribute not found: \"type\" of " + c.place);
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
