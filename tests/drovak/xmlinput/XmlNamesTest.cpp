// Names of elements and attributes in and out of namespaces.

#include "drovak/xmlinput/XmlNames.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <memory>
#include <optional>
#include <string>

namespace {

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// The prefix does not matter, only the namespace it stands for: x:gate and a gate in the default
// namespace urn:x both give {urn:x}gate. An empty xmlns means no namespace, so no braces appear.
TEST(XmlNamesTest, ElementsInANamespaceAreNamedWithIt) {
    const struct {
        const char* xml;
        const char* name;
    } cases[] = {
        {"<gate/>", "gate"},
        {"<x:gate xmlns:x='urn:x'/>", "{urn:x}gate"},
        {"<gate xmlns='urn:x'/>", "{urn:x}gate"},
        {"<gate xmlns=''/>", "gate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlReadDoc(
            reinterpret_cast<const xmlChar*>(c.xml), nullptr, nullptr, XML_PARSE_NONET));
        ASSERT_TRUE(document);
        EXPECT_EQ(drovak::expandedName(*xmlDocGetRootElement(document.get())), c.name);
    }
}

TEST(XmlNamesTest, AttributesAreThoseInNoNamespace) {
    const struct {
        const char* xml;
        // An attribute written as name='' holds an empty string, while an absent one is nullopt.
        // The two cases with both name and x:name differ in order only, so a search that stopped
        // at the first local name would fail one of them.
        std::optional<std::string> name;
    } cases[] = {
        {"<e name='a'/>", "a"},
        {"<e name=''/>", ""},
        {"<e/>", std::nullopt},
        {"<e xmlns:x='urn:x' x:name='b'/>", std::nullopt},
        {"<e xmlns:x='urn:x' x:name='b' name='a'/>", "a"},
        {"<e xmlns:x='urn:x' name='a' x:name='b'/>", "a"},
        {"<e xmlns='urn:x' name='a'/>", "a"},
        {"<!DOCTYPE e [<!ATTLIST e name CDATA 'c'>]><e/>", "c"},
        // Replaced by the parser.
        {"<!DOCTYPE e [<!ENTITY t 'OR'>]><e name='&t;&amp;&#65;'/>", "OR&A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlReadDoc(
            reinterpret_cast<const xmlChar*>(c.xml), nullptr, nullptr, XML_PARSE_NONET));
        ASSERT_TRUE(document);
        // The element belongs to document and is valid only until the end of this pass of the
        // loop.
        const xmlNode& e = *xmlDocGetRootElement(document.get());
        EXPECT_EQ(drovak::plainAttribute(e, "name"), c.name);
        // Presence has to agree with the value read above: name='' counts as present, and so does
        // the default 'c' from the document type.
        EXPECT_EQ(drovak::hasPlainAttribute(e, "name"), c.name.has_value());
    }
}

}  // namespace
