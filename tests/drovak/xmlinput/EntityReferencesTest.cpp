// Which entity references of a document the watch notes, and that the
// document is read as before.

#include "drovak/xmlinput/EntityReferences.h"

#include <gtest/gtest.h>

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// A file removed with the object, however the test ends.
class ScratchFile {
public:
    ScratchFile(const std::string& path, const std::string& text) : mPath(path) { std::ofstream(path) << text; }
    ~ScratchFile() { std::remove(mPath.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return mPath; }

private:
    const std::string mPath;
};

const xmlNode* firstElementChild(const xmlNode& node) {
    const xmlNode* child = node.children;
    while (child != nullptr && child->type != XML_ELEMENT_NODE) child = child->next;
    return child;
}

TEST(EntityReferencesTest, TheFirstReferenceInTheDocumentsOwnContentIsNoted) {
    const std::string internal = "<!DOCTYPE d [<!ENTITY a \"<x/>\"> <!ENTITY g \"<y>&a;</y>\"> <!ENTITY n \"A\">]>\n";
    const struct {
        const char* what;
        std::string xml;
        const char* noted;
    } cases[] = {
        {"none", "<d>\n<e/></d>", ""},
        // Replaced by the parser.
        {"predefined and character references", "<d>&amp;&lt;&#65;&#x42;<e name='&quot;'/></d>", ""},
        // Its value is what the attribute holds.
        {"internal entity in an attribute", internal + "<d><e name='&n;'/></d>", ""},
        {"internal entity", internal + "<d>\n\n<e/>&g;</d>", "&g; on line 4"},
        {"the first of two", internal + "<d>&n;\n&g;</d>", "&n; on line 2"},
        // The reference to a inside g is g's, noted as g.
        {"entity in an entity", internal + "<d>\n<e>&g;</e></d>", "&g; on line 3"},
        {"external entity", "<!DOCTYPE d [<!ENTITY t SYSTEM \"missing.xml\">]>\n<d>&t;</d>", "&t; on line 2"},
        // Declared, if anywhere, in the document type's file, which is not read.
        {"undeclared entity", "<!DOCTYPE d SYSTEM \"missing.dtd\">\n<d>\n&u;</d>", "&u; on line 3"},
        // The parser reports it as in the content, and leaves it out of the value.
        {"undeclared entity in an attribute", "<!DOCTYPE d SYSTEM \"missing.dtd\">\n<d>\n<e name='a&u;'/></d>",
         "&u; on line 3"},
        // In a default, or in an entity, the reference is not the document's.
        {"undeclared entity in a default",
         "<!DOCTYPE d SYSTEM \"missing.dtd\" [<!ATTLIST e name CDATA 'a&u;'>]>\n<d>\n<e/></d>", ""},
        {"undeclared entity in an entity in an attribute",
         "<!DOCTYPE d SYSTEM \"missing.dtd\" [<!ENTITY n 'a&u;'>]>\n<d>\n<e name='&n;'/></d>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
        ASSERT_TRUE(context);
        const drovak::EntityReferenceWatch watch(*context);
        testing::internal::CaptureStderr();  // libxml2's report of an undeclared entity
        const std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlCtxtReadMemory(
            context.get(), c.xml.data(), int(c.xml.size()), "test.xml", nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET));
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(document) << c.xml;
        EXPECT_EQ(watch.found(), *c.noted != '\0');
        EXPECT_EQ(watch.describe(), c.noted);
    }
}

TEST(EntityReferencesTest, TheDocumentIsBuiltAsWithoutTheWatch) {
    // The reference stays a reference: nothing is expanded or loaded.
    const ScratchFile entityFile(testing::TempDir() + "entity_references_test_content.xml", "<z/>");
    const std::string xml =
        "<!DOCTYPE d [<!ENTITY g \"<y/>\"> <!ENTITY t SYSTEM \"" + entityFile.path() + "\">]><d><e/>&g;&t;</d>";
    const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    ASSERT_TRUE(context);
    std::unique_ptr<xmlDoc, DocumentDeleter> document;
    {
        const drovak::EntityReferenceWatch watch(*context);
        document.reset(xmlCtxtReadMemory(context.get(), xml.data(), int(xml.size()), "test.xml", nullptr,
                                         XML_PARSE_NOBLANKS | XML_PARSE_NONET));
        EXPECT_EQ(watch.describe(), "&g; on line 1");
    }
    ASSERT_TRUE(document);
    const xmlNode* root = xmlDocGetRootElement(document.get());
    ASSERT_NE(root, nullptr);
    const xmlNode* e = firstElementChild(*root);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->name)), "e");
    ASSERT_NE(e->next, nullptr);
    EXPECT_EQ(e->next->type, XML_ENTITY_REF_NODE);
    ASSERT_NE(e->next->next, nullptr);
    EXPECT_EQ(e->next->next->type, XML_ENTITY_REF_NODE);
    const xmlEntity* external = xmlGetDocEntity(document.get(), reinterpret_cast<const xmlChar*>("t"));
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->children, nullptr);  // its file was not read
    EXPECT_EQ(e->next->next->next, nullptr);

    // Gone, the watch notes nothing more: the context reads as before.
    const std::string again = "<d>&amp;</d>";
    document.reset(xmlCtxtReadMemory(context.get(), again.data(), int(again.size()), "again.xml", nullptr,
                                     XML_PARSE_NONET));
    EXPECT_TRUE(document);
}

}  // namespace
