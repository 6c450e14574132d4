#include "XmlTestDocument.h"

#include "torvel/algorithms/parser/ReferenceExpansion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace torvel::parser;
using parsertest::TestReader;
using parsertest::XmlTestDocument;
using testsupport::thrownMessage;

// The text buildContext raises for the document, or "(nothing thrown)".
std::string contextFailure(const std::string& text) {
    const XmlTestDocument document(text);
    XmlContext context;
    const TestReader reader(context);
    return thrownMessage<ZarnXmlCorruptedZarnException>([&] { reader.buildContext(document.document()); });
}

// The same for `depth` elements nested in each other, built in memory: the
// document parser would refuse to read them from text beyond the limit.
std::string nestingFailure(std::size_t depth) {
    const XmlTestDocument document("<e/>");
    xercesc::DOMElement* inner = document.document()->getDocumentElement();
    for (std::size_t i = 1; i < depth; ++i) {
        inner = static_cast<xercesc::DOMElement*>(inner->appendChild(document.document()->createElement(u"e")));
    }
    XmlContext context;
    const TestReader reader(context);
    return thrownMessage<ZarnXmlCorruptedZarnException>([&] { reader.buildContext(document.document()); });
}

std::string corrupted(const std::string& description) {
    return "Error while parsing: " + description + " (Xml encoded invalid zarn.)";
}

// `depth` elements nested in each other, the outer one carrying `attributes`.
std::string nested(std::size_t depth, const std::string& attributes = "") {
    std::string text = "<e " + attributes + ">";
    for (std::size_t i = 1; i < depth; ++i) {
        text += "<e>";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += "</e>";
    }
    return text;
}

// Element k refers twice to element k-1, so the last one reads as 2^levels
// elements.
std::string doubling(int levels) {
    std::string text = "<r><d objid='0'/>";
    for (int k = 1; k <= levels; ++k) {
        const std::string previous = std::to_string(k - 1);
        text += "<d objid='" + std::to_string(k) + "'><x objref='" + previous + "'/><x objref='" + previous + "'/></d>";
    }
    return text + "</r>";
}

TEST(ReferenceExpansionTest, ReferencesThatStayFinite) {
    const std::string nothing = "(nothing thrown)";
    EXPECT_EQ(contextFailure("<r><a objid='a'><b/></a><c objref='a'/><c objref='a'/></r>"), nothing);
    EXPECT_EQ(contextFailure("<r><c objref='later'/><a objid='later'/></r>"), nothing);
    EXPECT_EQ(contextFailure("<r><c objref='missing'/></r>"), nothing);  // left to the reader that meets it
    EXPECT_EQ(contextFailure("<r><a objid='self' objref='self'><b/></a></r>"), nothing);
    EXPECT_EQ(contextFailure(doubling(12)), nothing);
}

TEST(ReferenceExpansionTest, ReferenceToAnEnclosingElement) {
    EXPECT_EQ(contextFailure("<r><a objid='a'><b><c objref='a'/></b></a></r>"),
              corrupted("XML reference to an element that encloses it: a"));
    EXPECT_EQ(contextFailure("<r objid='root'><c objref='root'/></r>"),
              corrupted("XML reference to an element that encloses it: root"));
    // Two elements referring to each other.
    EXPECT_EQ(contextFailure("<r><a objid='a'><x objref='b'/></a><b objid='b'><y objref='a'/></b></r>"),
              corrupted("XML reference to an element that encloses it: a"));
}

TEST(ReferenceExpansionTest, ExponentialExpansion) {
    // 2^30 elements would be read; the check itself stays linear.
    EXPECT_EQ(contextFailure(doubling(30)), corrupted("XML references expand to more than 1000000 elements"));
}

TEST(ReferenceExpansionTest, NestingDepth) {
    EXPECT_EQ(contextFailure(nested(maxNestingDepth)), "(nothing thrown)");
    EXPECT_EQ(nestingFailure(maxNestingDepth), "(nothing thrown)");
    EXPECT_EQ(nestingFailure(maxNestingDepth + 1), corrupted("XML elements nested deeper than 1000 levels"));
    // Far deeper than a stack of readers would survive.
    EXPECT_EQ(nestingFailure(20000), corrupted("XML elements nested deeper than 1000 levels"));
}

TEST(ReferenceExpansionTest, NestingDepthThroughReferences) {
    // Each chain is shallow enough on its own; a reference from the bottom of
    // one to the other stacks them.
    const std::string chain = nested(600, "objid='deep'");
    EXPECT_EQ(contextFailure("<r>" + chain + "<x objref='deep'/></r>"), "(nothing thrown)");
    std::string stacked = nested(600);
    stacked.replace(stacked.find("</e>"), 0, "<x objref='deep'/>");
    EXPECT_EQ(contextFailure("<r>" + chain + stacked + "</r>"), corrupted("XML elements nested deeper than 1000 levels"));
    // The same when the referenced chain has been walked before.
    EXPECT_EQ(contextFailure("<r>" + stacked + chain + "</r>"), corrupted("XML elements nested deeper than 1000 levels"));
}

}  // namespace
