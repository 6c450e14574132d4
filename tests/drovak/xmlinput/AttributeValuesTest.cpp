// Attribute values built once as the XML means them: entity and character
// references replaced in written values and in the defaults of a document
// type, and the bound on what the entities of one document stand for.

#include "drovak/xmlinput/AttributeValues.h"
#include "drovak/xmlinput/XmlNames.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
typedef std::unique_ptr<xmlDoc, DocumentDeleter> Document;

Document read(const std::string& xml) {
    testing::internal::CaptureStderr();  // the parser's reports
    Document document(xmlReadMemory(xml.data(), int(xml.size()), "test.xml", nullptr, XML_PARSE_NONET));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(document) << xml;
    return document;
}

// The element children of the document element, in order.
std::vector<const xmlNode*> elements(const xmlDoc& document) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* node = xmlDocGetRootElement(&document)->children; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) found.push_back(node);
    }
    return found;
}

// "Attribute 'b' of e on line 3: problem", or "(taken)".
std::string refusal(xmlDoc& document, std::size_t bound) {
    try {
        drovak::resolveAttributeValues(document, bound);
    } catch (const drovak::AttributeValueError& error) {
        return "Attribute '" + error.attribute() + "' of " + drovak::expandedName(error.element()) + " on line " +
               std::to_string(error.element().line) + ": " + error.problem();
    }
    return "(taken)";
}

TEST(AttributeValuesTest, ValuesReadAsTheXmlMeansThem) {
    const std::string entities =
        "<!ENTITY t 'O&r;'> <!ENTITY r 'R'> <!ENTITY amp2 '&#38;#38;'> <!ENTITY mixed '[&amp;|&#x41;|&amp2;|&t;]'> "
        "<!ENTITY empty ''>";
    const struct {
        const char* what;
        std::string xml;
        std::vector<std::optional<std::string>> names;  // of the elements below the document element
    } cases[] = {
        {"written",
         "<!DOCTYPE d [" + entities + "]><d><e name='&t;'/><e name='a&mixed;b&empty;'/><e name='&#38;'/></d>",
         {"OR", "a[&|A|&|OR]b", "&"}},
        // A default reads as the same value written in the element would.
        {"defaults",
         "<!DOCTYPE d [" + entities +
             "<!ATTLIST e name CDATA 'a&amp;b'> <!ATTLIST f name CDATA '&mixed;'> <!ATTLIST g name CDATA '&#65;&t;'>]>"
             "<d><e/><f/><g/><e name='&t;'/><h/></d>",
         {"a&b", "[&|A|&|OR]", "AOR", "OR", std::nullopt}},
        // The first declaration of an attribute counts.
        {"declared twice",
         "<!DOCTYPE d [" + entities + "<!ATTLIST e name CDATA '&t;'> <!ATTLIST e name CDATA 'other'>]><d><e/></d>",
         {"OR"}},
        // The document type names an element by its qualified name; the
        // attribute is in no namespace.
        {"default of an element in a namespace",
         "<!DOCTYPE d [" + entities + "<!ATTLIST x:e name CDATA '&t;'> <!ATTLIST e name CDATA 'plain'>]>"
         "<d xmlns:x='urn:x'><x:e/><e/></d>",
         {"OR", "plain"}},
        // Not the attribute in no namespace, whatever its entities.
        {"attribute in a namespace", "<!DOCTYPE d [" + entities + "]><d xmlns:x='urn:x'><e x:name='&t;'/></d>",
         {std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Document document = read(c.xml);
        ASSERT_TRUE(document);
        drovak::resolveAttributeValues(*document);
        std::vector<std::optional<std::string>> names;
        for (const xmlNode* element : elements(*document)) names.push_back(drovak::plainAttribute(*element, "name"));
        EXPECT_EQ(names, c.names);
    }
}

// Each value is built once: afterwards the attribute holds it as one text,
// which reading takes as it stands.
TEST(AttributeValuesTest, WrittenValueBecomesOneText) {
    const Document document = read("<!DOCTYPE d [<!ENTITY t 'OR'>]><d><e name='a&t;b&t;' type='plain'/></d>");
    ASSERT_TRUE(document);
    drovak::resolveAttributeValues(*document);
    const xmlNode& e = *elements(*document).at(0);
    for (const char* name : {"name", "type"}) {
        SCOPED_TRACE(name);
        const xmlAttr* attribute = xmlHasNsProp(&e, reinterpret_cast<const xmlChar*>(name), nullptr);
        ASSERT_NE(attribute, nullptr);
        ASSERT_NE(attribute->children, nullptr);
        EXPECT_EQ(attribute->children->type, XML_TEXT_NODE);
        EXPECT_EQ(attribute->children->next, nullptr);
        EXPECT_EQ(attribute->last, attribute->children);
    }
    EXPECT_EQ(drovak::plainAttribute(e, "name"), "aORbOR");
}

// What the entities of the attribute values stand for, with one for each
// reference replaced, counts up over the document in document order; a
// default counts for each element that takes it. Character references and
// predefined entities count only within an entity.
TEST(AttributeValuesTest, TheEntitiesOfAllValuesStandForNoMoreThanTheBound) {
    const std::string five = "<!DOCTYPE d [<!ENTITY f '12345'> <!ENTITY e ''> <!ENTITY g '&f;&#65;&amp;'>";
    // The refusal of the attribute of an element (as "'b' of x on line 3").
    const auto past = [](const std::string& where, std::size_t bound, bool defaulted = false) {
        return "Attribute " + where + ": with " +
               (defaulted ? "the default that the document type gives it" : std::string("it")) +
               ", the entities in the attribute values of the file stand for more than " + std::to_string(bound) +
               " bytes, far more than a model needs";
    };
    const std::string defaultOfX = five + "<!ATTLIST x a CDATA '&f;'>]><d>\n<x/>\n<x a='written'/>\n<x/>";
    const struct {
        const char* what;
        std::string xml;
        std::size_t bound;
        std::string refusal;
    } cases[] = {
        {"two values at the bound", five + "]><d>\n<x a='&f;'/>\n<x b='&f;'/></d>", 12, "(taken)"},
        {"two values past it", five + "]><d>\n<x a='&f;'/>\n<x b='&f;'/></d>", 11, past("'b' of x on line 3", 11)},
        {"one value past it", five + "]><d>\n<x a='&f;&f;'/></d>", 11, past("'a' of x on line 2", 11)},
        {"references to nothing", five + "]><d><x a='&e;&e;&e;'/></d>", 3, "(taken)"},
        {"references to nothing past it", five + "]><d><x a='&e;&e;&e;&e;'/></d>", 3, past("'a' of x on line 1", 3)},
        // g: one, f: one and five, two characters.
        {"nested, with characters", five + "]><d><x a='&#65;&amp;&g;'/></d>", 9, "(taken)"},
        {"nested, with characters past it", five + "]><d><x a='&#65;&amp;&g;'/></d>", 8,
         past("'a' of x on line 1", 8)},
        {"literal text and characters", five + "]><d><x a='" + std::string(100, 'z') + "&#65;&amp;'/></d>", 0,
         "(taken)"},
        {"a default for each element", defaultOfX + "</d>", 12, "(taken)"},
        {"a default past it at its third element", defaultOfX + "\n<x/></d>", 12,
         past("'a' of x on line 5", 12, true)},
        {"a default that alone passes it", five + "<!ATTLIST x a CDATA '&f;&f;&f;'>]><d>\n<y/>\n<x/></d>", 12,
         past("'a' of x on line 3", 12, true)},
        {"a default that no element takes", five + "<!ATTLIST x a CDATA '&f;&f;&f;'>]><d><y/></d>", 12, "(taken)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Document document = read(c.xml);
        ASSERT_TRUE(document);
        EXPECT_EQ(refusal(*document, c.bound), c.refusal);
    }
}

// The parser reports such an entity and goes on; the value is refused, not
// built without it.
TEST(AttributeValuesTest, EntityThatStandsForNoTextIsRefused) {
    const Document document =
        read("<!DOCTYPE d SYSTEM 'd.dtd' [<!ENTITY n 'B&suffix;'>]><d>\n<e name='&n;'/></d>");
    ASSERT_TRUE(document);
    EXPECT_EQ(refusal(*document, drovak::kEntityTextBound),
              "Attribute 'name' of e on line 2: it refers to the entity &suffix;, which the file does not declare");
}

}  // namespace
