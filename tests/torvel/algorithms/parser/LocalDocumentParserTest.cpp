#include "LocalFiles.h"
#include "XmlTestDocument.h"

#include "torvel/algorithms/parser/LocalDocumentParser.h"
#include "torvel/algorithms/parser/ReferenceExpansion.h"
#include "torvel/algorithms/parser/XmlUtil.h"

#include <gtest/gtest.h>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <filesystem>
#include <fstream>
#include <string>

// The XML library (3.2) leaks a small object while it scans any DOCTYPE with
// an external identifier, whatever the parser's settings.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XMLScanner::scanProlog\n"; }

namespace {

using namespace torvel::parser;
using parsertest::LocalFiles;
using parsertest::TestReader;
using testsupport::thrownMessage;

// A DTD that gives the root an attribute by default: the attribute shows
// whether the DTD was read.
const std::string dtd = "<!ATTLIST root marker CDATA 'read from the DTD'>\n";

TEST(LocalDocumentParserTest, ExternalDtdIsNotOpened) {
    const LocalFiles files;
    files.write("grammar.dtd", dtd);
    const std::string model = files.write("model.xml", "<?xml version='1.0'?>\n"
                                                       "<!DOCTYPE root SYSTEM 'grammar.dtd'>\n"
                                                       "<root><name>m</name></root>");
    LocalDocumentParser parser;
    const xercesc::DOMElement* root = parser.parseFile(model)->getDocumentElement();
    EXPECT_EQ(util::getStringContent(root), "m");
    EXPECT_FALSE(root->hasAttribute(u"marker"));

    // The library on its defaults reads the same DTD.
    xercesc::XercesDOMParser plain;
    plain.parse(model.c_str());
    EXPECT_TRUE(plain.getDocument()->getDocumentElement()->hasAttribute(u"marker"));
}

TEST(LocalDocumentParserTest, NoNetworkForExternalEntities) {
    LocalDocumentParser parser;
    // Port 1 of the local host refuses connections: an attempt to fetch the
    // DTD would fail the parse.
    const xercesc::DOMDocument* document = parser.parseText("<?xml version='1.0'?>\n"
                                                            "<!DOCTYPE root SYSTEM 'http://127.0.0.1:1/grammar.dtd'>\n"
                                                            "<root>ok</root>",
                                                            "test");
    EXPECT_EQ(util::getStringContent(document->getDocumentElement()), "ok");
}

// An internal subset is refused with a message that says so, even an empty
// one; a DOCTYPE without one is read.
TEST(LocalDocumentParserTest, InternalSubsetsAreRefused) {
    const LocalFiles files;
    const std::string secret = files.write("secret.txt", "secret");
    const std::string refused = "Error while parsing: A document type declaration with an internal subset is not "
                                "supported: test (Invalid xml.)";
    for (const std::string& doctype : {"<!DOCTYPE root [<!ENTITY leak SYSTEM '" + secret + "'>]>",
                                       std::string("<!DOCTYPE root []>"), std::string("<!DOCTYPE root [\n]>")}) {
        SCOPED_TRACE(doctype);
        LocalDocumentParser parser;
        EXPECT_EQ(thrownMessage<ZarnInvalidXmlException>(
                      [&] { parser.parseText("<?xml version='1.0'?>\n" + doctype + "\n<root>&leak;</root>", "test"); }),
                  refused);
    }
    LocalDocumentParser parser;
    const std::string model = files.write("model.xml", "<!DOCTYPE root [ ]><root/>");
    EXPECT_EQ(thrownMessage<ZarnInvalidXmlException>([&] { parser.parseFile(model); }),
              "Error while parsing: A document type declaration with an internal subset is not supported: " + model +
                  " (Invalid xml.)");
    // The parser reads the next document as usual.
    EXPECT_EQ(util::nodeName(parser.parseText("<!DOCTYPE root><root/>", "test")->getDocumentElement(), false),
              "root");
}

// Elements nested in each other: `depth` levels.
std::string nested(std::size_t depth) {
    std::string text;
    text.reserve(depth * 7);
    for (std::size_t i = 0; i < depth; ++i) {
        text += "<e>";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += "</e>";
    }
    return text;
}

TEST(LocalDocumentParserTest, NestingDeeperThanTheLimitIsRefusedWhileReading) {
    const std::string tooDeep = "Error while parsing: XML elements nested deeper than 1000 levels (Xml encoded "
                                "invalid zarn.)";
    LocalDocumentParser parser;
    EXPECT_EQ(util::nodeName(parser.parseText(nested(maxNestingDepth), "test")->getDocumentElement(), false), "e");
    EXPECT_EQ(thrownMessage<ZarnXmlCorruptedZarnException>([&] { parser.parseText(nested(maxNestingDepth + 1), "test"); }),
              tooDeep);
    // Empty elements and the ends of elements count down again.
    std::string wide = "<r>";
    for (std::size_t i = 0; i < 2 * maxNestingDepth; ++i) {
        wide += "<a/><b></b>";
    }
    EXPECT_NO_THROW(parser.parseText(wide + "</r>", "test"));
    // A million levels: the library alone would take minutes for them
    // before anything could count them.
    EXPECT_EQ(thrownMessage<ZarnXmlCorruptedZarnException>([&] { parser.parseText(nested(1000000), "test"); }),
              tooDeep);
    // Not well-formed beyond the limit: the depth is what is reported.
    EXPECT_EQ(thrownMessage<ZarnXmlCorruptedZarnException>(
                  [&] { parser.parseText(nested(maxNestingDepth + 1).substr(0, 3 * (maxNestingDepth + 1)), "test"); }),
              tooDeep);
}

TEST(LocalDocumentParserTest, PathsAreLocalFiles) {
    const LocalFiles files;
    LocalDocumentParser parser;
    for (const std::string& path : {std::string("http://127.0.0.1:1/model.xml"), files.directory(),
                                    files.directory() + "/absent.xml", std::string("/dev/zero")}) {
        EXPECT_EQ(thrownMessage<ZarnXmlParserException>([&] { parser.parseFile(path); }),
                  "Error while parsing: Cannot read file: " + path + " (Parser failed.)");
    }
    const std::string model = files.write("Modell für Tür.xml", "<root/>");
    EXPECT_EQ(util::nodeName(parser.parseFile(model)->getDocumentElement(), false), "root");
}

TEST(LocalDocumentParserTest, DocumentThatIsNotWellFormed) {
    LocalDocumentParser parser;
    EXPECT_THROW(parser.parseText("<root><open></root>", "test"), xercesc::SAXParseException);
    // Validation errors of a document without grammar are ignored.
    EXPECT_NO_THROW(parser.parseText("<root><any/></root>", "test"));
}

// Readers and parsers taken and given back in any order keep the library up
// while one of them lives; it stops with the last and starts again with the
// next.
TEST(LocalDocumentParserTest, LibraryStartsAndStopsWithItsUsers) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(util::xercesInitialized());
        XmlContext context;
        auto reader = std::make_unique<TestReader>(context);
        auto parser = std::make_unique<LocalDocumentParser>();
        const xercesc::DOMDocument* document =
            parser->parseText("<r><a objid='a'><name>x</name></a><b><name objref='a'/></b></r>", "test");
        reader->buildContext(document);
        {
            const TestReader second(context);
            EXPECT_EQ(second.getNameFromChildNodes(document->getDocumentElement()->getLastElementChild()), "x");
        }
        reader.reset();
        EXPECT_TRUE(util::xercesInitialized());
        parser.reset();
        EXPECT_FALSE(util::xercesInitialized());
    }
}

}  // namespace
