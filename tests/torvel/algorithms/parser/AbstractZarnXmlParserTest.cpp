/*
 * Checks how the reader base finds its way through an XML document: selecting children by name or
 * position, following references from objref to objid, and turning names, data types and mode
 * lists into values. The fixture parses a text, has the reader build its context, and hands out
 * elements of that document to call the reader on or to compare results with. Results are compared
 * as element pointers, so a check tells the very element and not just an equal one. Failures are
 * checked by exception type and full message, which includes the name of the parent. The last test
 * stands apart and checks the table of tag names.
 */
#include "XmlTestDocument.h"

#include "torvel/algorithms/parser/AbstractZarnXmlParser.h"
#include "torvel/algorithms/parser/XmlUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using namespace torvel::parser;
using parsertest::TestReader;
using parsertest::XmlTestDocument;
using testsupport::thrownMessage;
using xercesc::DOMElement;

// A document read by the reader base, with its context built.
class ReaderBaseTest : public testing::Test {
protected:
    // The context has to be built before a reader method meets an objref, as references are looked
    // up in it. A second call replaces the document, so elements taken from the earlier one must
    // not be used any more.
    void read(const std::string& text) {
        mDocument = std::make_unique<XmlTestDocument>(text);
        mReader.buildContext(mDocument->document());
    }
    // Counts from 0 in document order over the whole document, not just among the children of one
    // parent. The name is the full one with its prefix, such as "f:p".
    const DOMElement* element(const char16_t* name, XMLSize_t n = 0) const { return mDocument->element(name, n); }

    // Gives the node name followed by the attribute n where there is one, so <Mode n='1'/> becomes
    // "Mode1". That tells elements of the same name apart in one readable list.
    std::vector<std::string> names(const std::vector<const DOMElement*>& elements) const {
        std::vector<std::string> result;
        for (const DOMElement* e : elements) {
            result.push_back(util::nodeName(e, false) + (e->hasAttribute(u"n") ? util::transcode(e->getAttribute(u"n")) : ""));
        }
        return result;
    }

    // The reader is constructed from this context, so the context must be declared before it.
    // Tests look at it directly to see what the reader has stored.
    XmlContext mContext;
    std::unique_ptr<XmlTestDocument> mDocument;
    TestReader mReader{mContext};
};

// Text, comments and processing instructions are child nodes but not elements. Searching and
// listing report nothing, while firstChild, which has to return an element, throws. It was asked
// for no name, hence the empty quotes in the message.
TEST_F(ReaderBaseTest, ParentWithoutElementChildren) {
    read("<p>text<!-- comment --><?pi data?>more</p>");
    const DOMElement* p = element(u"p");
    EXPECT_EQ(mReader.findChildWithName(p, u"name", false), nullptr);
    EXPECT_TRUE(mReader.listChildren(p).empty());
    EXPECT_EQ(thrownMessage<ZarnXmlNodeMissingException>([&] { mReader.firstChild(p); }),
              "Error while parsing:  (Expected child node '' missing from 'p')");
}

TEST_F(ReaderBaseTest, PositionsCountElementChildrenOnly) {
    read("<p>\n<a/>\n<!-- c --><b/>\n</p>");
    const DOMElement* p = element(u"p");
    EXPECT_EQ(mReader.firstChild(p), element(u"a"));
    EXPECT_EQ(mReader.indexChild(p, 1), element(u"b"));
    // The index counts elements, but the total in the message counts all child nodes: three line
    // ends, a, the comment and b make 6.
    EXPECT_EQ(thrownMessage<ZarnXmlNodeMissingException>([&] { mReader.indexChild(p, 2); }),
              "Error while parsing:  (Expected child node '(index 2 out of 6)' missing from 'p')");
}

TEST_F(ReaderBaseTest, MissingIndexNamesAllChildNodes) {
    read("<p> <a/> <b/> </p>");
    // Here the spaces count as well: three texts and two elements make 5, though only the indexes
    // 0 and 1 are valid.
    EXPECT_EQ(thrownMessage<ZarnXmlNodeMissingException>([&] { mReader.indexChild(element(u"p"), 2); }),
              "Error while parsing:  (Expected child node '(index 2 out of 5)' missing from 'p')");
}

TEST_F(ReaderBaseTest, NamedChildrenInDocumentOrder) {
    read("<p><Mode n='1'/><x/><Mode n='2'/><mode/></p>");
    const DOMElement* p = element(u"p");
    // The first match in document order wins. Names are compared with their case, so the last
    // child, "mode", is missing from the list of "Mode" elements below.
    EXPECT_EQ(mReader.findChildWithName(p, u"Mode", false), element(u"Mode", 0));
    EXPECT_EQ(names(mReader.listChildrenWithTag(p, u"Mode", false)), (std::vector<std::string>{"Mode1", "Mode2"}));
    EXPECT_EQ(names(mReader.listChildren(p)), (std::vector<std::string>{"Mode1", "x", "Mode2", "mode"}));
    EXPECT_EQ(mReader.expectChildNode(p, u"x", "unused", false), element(u"x"));
    EXPECT_EQ(thrownMessage<ZarnXmlNodeMissingException>([&] { mReader.expectChildNode(p, u"y", "P needs y", false); }),
              "Error while parsing: P needs y (Expected child node 'y' missing from 'p')");
}

TEST_F(ReaderBaseTest, LocalNamesAllowAPrefix) {
    read("<f:formulae xmlns:f='urn:csl'><f:p/></f:formulae>");
    const DOMElement* root = mDocument->root();
    // The last argument selects the local name for the comparison. With true, "f:p" is found as
    // "p"; with false the full name is compared and "p" does not match. The message for a missing
    // child still shows the parent with its prefix.
    EXPECT_EQ(mReader.findChildWithName(root, u"p", true), element(u"f:p"));
    EXPECT_EQ(mReader.findChildWithName(root, u"p", false), nullptr);
    EXPECT_EQ(thrownMessage<ZarnXmlNodeMissingException>([&] { mReader.expectChildNode(root, u"q", "", true); }),
              "Error while parsing:  (Expected child node 'q' missing from 'f:formulae')");
}

// The name is tested on the child itself; the element it refers to is
// returned whatever its own name.
TEST_F(ReaderBaseTest, ReferencesAreFollowedOnce) {
    read("<r>"
         "<p><Mode objref='later' n='ref'/><Mode n='own'/></p>"
         "<other objid='later' n='1'/>"
         "<q><Mode objref='twice'/></q>"
         "<hop objid='twice' objref='later'/>"
         "</r>");
    const DOMElement* p = element(u"p");
    // The child is selected because it is called Mode itself, and then its target is returned,
    // which is called "other".
    EXPECT_EQ(mReader.findChildWithName(p, u"Mode", false), element(u"other"));
    // The n of the target shows up, not the "ref" of the referring element: the reference is
    // replaced as a whole and nothing of it is merged into the target.
    EXPECT_EQ(names(mReader.listChildren(p)), (std::vector<std::string>{"other1", "Modeown"}));
    EXPECT_EQ(mReader.firstChild(p), element(u"other"));
    EXPECT_EQ(mReader.indexChild(p, 0), element(u"other"));
    // A target that refers on is not followed a second time.
    EXPECT_EQ(mReader.firstChild(element(u"q")), element(u"hop"));
    // Asked about hop directly, the same reader does follow its reference, so the single step
    // above is a limit per call. An element without objref comes back unchanged.
    EXPECT_EQ(mReader.checkReference(element(u"hop")), element(u"other"));
    EXPECT_EQ(mReader.checkReference(element(u"r")), element(u"r"));
}

TEST_F(ReaderBaseTest, DuplicateIdsResolveToTheLaterElement) {
    read("<r><a objid='x' n='1'/><use objref='x'/><a objid='x' n='2'/></r>");
    EXPECT_EQ(mReader.checkReference(element(u"use")), element(u"a", 1));
    // The later element replaces the earlier one under the same id, so the context holds one entry
    // and not two.
    EXPECT_EQ(mContext.size(), 1u);
}

TEST_F(ReaderBaseTest, DanglingReference) {
    // There is an id in the document, but a different one, so the lookup fails in a context that
    // is not empty.
    read("<r><a objid='y'/><p><use objref='X'/></p></r>");
    const DOMElement* p = element(u"p");
    const std::string dangling = "Error while parsing: XML references object that has not been parsed yet: X (Parser failed.)";
    EXPECT_EQ(thrownMessage<ZarnXmlParserException>([&] { mReader.listChildren(p); }), dangling);
    EXPECT_EQ(thrownMessage<ZarnXmlParserException>([&] { mReader.findChildWithName(p, u"use", false); }), dangling);
    // Only selected children are resolved.
    EXPECT_EQ(mReader.findChildWithName(p, u"other", false), nullptr);
}

TEST_F(ReaderBaseTest, NameChild) {
    read("<r><port><name objref='l'/></port><label objid='l'>pump.out</label>"
         "<Mode><name>  on </name></Mode><port2/></r>");
    // The name element is itself a reference, so the text comes from the label. The text is taken
    // as it stands: the spaces around "on" below are kept.
    EXPECT_EQ(mReader.getNameFromChildNodes(element(u"port")), "pump.out");
    EXPECT_EQ(mReader.getNameFromChildNodes(element(u"Mode")), "  on ");
    EXPECT_EQ(thrownMessage<ZarnXmlNodeMissingException>([&] { mReader.getNameFromChildNodes(element(u"port2")); }),
              "Error while parsing:  (Expected child node 'name' missing from 'port2')");
}

TEST_F(ReaderBaseTest, DataTypes) {
    const std::map<std::string, ZarnDataTypeTag> types = {
        {"Bool", ZarnBoolTag},   {"Real", ZarnRealTag}, {"Int", ZarnIntTag},          {"Continuous", ZarnContinuousTag},
        {"Clock", ZarnClockTag}, {"Enum", ZarnEnumTag}, {"IntRange", ZarnIntervalTag},
    };
    for (const auto& [name, tag] : types) {
        read("<DataPort><data_type type='" + name + "'/></DataPort>");
        EXPECT_EQ(mReader.getDataTypeFromChildNodes(mDocument->root()), tag) << name;
    }
    const std::string unknown =
        "Error while parsing:  (Unexpected value:\n\tExpected: One out of {Bool, Clock, Continuous, Enum, Int, "
        "IntRange, Real} .\n\tFound: ";
    // The type must match exactly: "int" fails on its case and " Int" on the leading space, which
    // XML keeps in such an attribute.
    for (const std::string name : {"int", "Mode", " Int"}) {
        read("<DataPort><data_type type='" + name + "'/></DataPort>");
        EXPECT_EQ(thrownMessage<ZarnXmlUnexpectedValueException>(
                      [&] { mReader.getDataTypeFromChildNodes(mDocument->root()); }),
                  unknown + name + ")");
    }
    // A missing type attribute reads as an empty string, so it fails like an unknown type, with
    // nothing after "Found: ". A missing data_type element, checked next, is a different error.
    read("<DataPort><data_type/></DataPort>");
    EXPECT_EQ(thrownMessage<ZarnXmlUnexpectedValueException>(
                  [&] { mReader.getDataTypeFromChildNodes(mDocument->root()); }),
              unknown + ")");
    read("<DataPort><type type='Int'/></DataPort>");
    EXPECT_EQ(thrownMessage<ZarnXmlNodeMissingException>([&] { mReader.getDataTypeFromChildNodes(mDocument->root()); }),
              "Error while parsing: Data type specification is needed for data elements (Expected child node "
              "'data_type' missing from 'DataPort')");
}

TEST_F(ReaderBaseTest, ModeLists) {
    read("<r><Flow/><Flow><in_modes><Mode>on</Mode> <x>off</x><Mode objref='m'/></in_modes></Flow>"
         "<modes><Mode objid='m'>standby</Mode></modes></r>");
    // A flow without in_modes gives an empty list and no error.
    EXPECT_TRUE(mReader.inModes(element(u"Flow", 0)).empty());
    // Each element child counts as a mode whatever its name, so "off" is taken from <x>. The space
    // between the elements is skipped, and the last entry is the text of the referenced mode.
    EXPECT_EQ(mReader.inModes(element(u"Flow", 1)), (std::vector<std::string>{"on", "off", "standby"}));
}

TEST(ZarnXmlTagsTest, EveryNameOnceExceptTheFourSharedOnes) {
    // Declared before the tags so that it is destroyed after them: Xerces has to be initialised
    // while its strings are in use.
    const util::LibraryUse use;
    const ZarnXmlTags tags;
    ASSERT_EQ(tags.all().size(), 90u);
    EXPECT_EQ(tags.all().front(), tags.clause);
    EXPECT_EQ(tags.all().back(), tags.value);
    std::map<std::string, int> counts;
    for (const XMLCh* name : tags.all()) {
        ++counts[util::transcode(name)];
    }
    const std::map<std::string, int> shared = {{"passive", 2}, {"operator", 2}, {"default_value", 2}, {"observable", 2}};
    for (const auto& [name, count] : counts) {
        // With 82 names appearing once and the 4 shared ones twice, the 90 entries add up to 86
        // different names. A name entered twice by mistake fails here under its own text.
        EXPECT_EQ(count, shared.count(name) != 0 ? shared.at(name) : 1) << name;
    }
}

}  // namespace
