// Which reports of the XML parser count as errors of the document read.

#include "drovak/xmlinput/ParserErrors.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <memory>
#include <string>

namespace {

// Freeing a parser context leaves the document it built alone, which is why the document has an
// owner of its own.
struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// Each case reads with a new context, so no report of one case can show up in the next.
TEST(ParserErrorsTest, ErrorsThatTheParserGoesOnAfterCountAndWarningsDoNot) {
    const struct {
        const char* what;
        const char* xml;
        bool built;         // the parser built a document
        // Neither of these two follows from the other. In "error, then a warning" reported is true
        // and the text is empty, because reported covers the whole document and the text only its
        // last report; in "element declared twice" it is the other way round, with a text but no
        // counted error.
        bool reported;      // an error
        const char* error;  // the last report when it is an error, "" otherwise
    } cases[] = {
        {"none", "<d><e name='&amp;'/></d>", true, false, ""},
        {"warning", "<?xml version='1.5'?><d/>", true, false, ""},
        {"parameter entity not read", "<!DOCTYPE d SYSTEM 'd.dtd' [%p;]><d/>", true, false, ""},
        // A validity error, on a declaration that the parser then ignores:
        // it keeps the first.
        {"element declared twice", "<!DOCTYPE d [<!ELEMENT d ANY><!ELEMENT d ANY>]><d/>", true, false,
         "Redefinition of element d, on line 1"},
        {"entity not declared within an entity", "<!DOCTYPE d SYSTEM 'd.dtd' [<!ENTITY n 'B&u;'>]>\n<d name='&n;'/>",
         true, true, "Entity 'u' not defined, on line 2"},
        {"prefix not declared", "<d>\n<e x:name='a'/></d>", true, true,
         "Namespace prefix x for name on e is not defined, on line 2"},
        {"namespace without a name", "<d xmlns:x=''/>", true, true,
         "xmlns:x: Empty XML namespace is not allowed, on line 1"},
        {"xml:id that is no name", "<d xml:id='1 2'/>", true, true,
         "xml:id : attribute value 1 2 is not an NCName, on line 1"},
        // The last report is the warning.
        {"error, then a warning", "<!DOCTYPE d SYSTEM 'd.dtd' [<!ATTLIST d name CDATA '&u;'> %p;]><d/>", true, true,
         ""},
        {"not well-formed", "<d><e></d>", false, true, "Premature end of data in tag d line 1, on line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
        ASSERT_TRUE(context);
        // Without XML_PARSE_NOERROR the parser prints its reports to stderr. They are held back
        // here and shown only when the check of reported fails. Googletest allows one capture of
        // stderr at a time, so it has to end before the next case begins.
        testing::internal::CaptureStderr();
        const std::string xml = c.xml;
        const std::unique_ptr<xmlDoc, DocumentDeleter> document(
            xmlCtxtReadMemory(context.get(), xml.data(), int(xml.size()), "test.xml", nullptr, XML_PARSE_NONET));
        const std::string reports = testing::internal::GetCapturedStderr();
        EXPECT_EQ(document != nullptr, c.built);
        // Both functions take the context and not the document, so they can be asked even in the
        // case that is not well-formed, where document is null.
        EXPECT_EQ(drovak::parserReportedError(*context), c.reported) << reports;
        EXPECT_EQ(drovak::lastParserError(*context), c.error);
    }
}

// The state is that of the last document read.
TEST(ParserErrorsTest, ReadingAgainStartsAfresh) {
    // The one context serves both reads, unlike in the test above; xmlCtxtReadMemory resets it
    // before it parses.
    const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    ASSERT_TRUE(context);
    const std::string wrong = "<d>\n<e x:name='a'/></d>", right = "<d/>";
    testing::internal::CaptureStderr();
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlCtxtReadMemory(context.get(), wrong.data(), int(wrong.size()), "test.xml", nullptr, XML_PARSE_NONET));
    testing::internal::GetCapturedStderr();
    // Shows that the first read did leave an error behind; without this the checks after the
    // second read would prove nothing.
    EXPECT_TRUE(drovak::parserReportedError(*context));
    document.reset(
        xmlCtxtReadMemory(context.get(), right.data(), int(right.size()), "test.xml", nullptr, XML_PARSE_NONET));
    EXPECT_FALSE(drovak::parserReportedError(*context));
    EXPECT_EQ(drovak::lastParserError(*context), "");
}

}  // namespace
