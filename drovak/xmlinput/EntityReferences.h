#ifndef DROVAK_XMLINPUT_ENTITYREFERENCES_H
#define DROVAK_XMLINPUT_ENTITYREFERENCES_H

// Entity references in the content of a model file. The readers expand no
// entity, so the content that a reference stands for would be dropped
// unread; they refuse a file with one instead.

#include <libxml/parser.h>

#include <string>

namespace drovak {

// While it lives, the parser of its context notes the first entity
// reference in the content of the document it reads, and builds the
// document as before: nothing more is loaded or expanded. The parser notes
// a reference in an attribute value too when the entity is not declared
// (and leaves it out of the value). References in the replacement text of
// an entity or in a default of the document type are not the document's
// own (the entity's reference is), and character references and the five
// predefined entities are replaced by the parser.
class EntityReferenceWatch {
public:
    explicit EntityReferenceWatch(xmlParserCtxt& context);
    ~EntityReferenceWatch();
    EntityReferenceWatch(const EntityReferenceWatch&) = delete;
    EntityReferenceWatch& operator=(const EntityReferenceWatch&) = delete;

    bool found() const { return !mName.empty(); }
    // "&name; on line 7" for the first reference (the line while the parser
    // counts lines), empty while there is none.
    std::string describe() const;

private:
    static void noteReference(void* context, const xmlChar* name);

    xmlParserCtxt& mContext;
    void* const mSavedPrivate;
    const referenceSAXFunc mSavedReference;
    std::string mName;
    long mLine = 0;
};

}  // namespace drovak

#endif
