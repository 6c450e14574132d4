#ifndef DROVAK_XMLINPUT_ATTRIBUTEVALUES_H
#define DROVAK_XMLINPUT_ATTRIBUTEVALUES_H

// The attribute values of a model file as the XML means them. The parser,
// which expands no entity, leaves the entity references of an attribute
// value in it, and keeps the default that a document type gives an
// attribute as it is written there, character and entity references
// included. Read from the tree as they stand, such values would be built
// again for each read, in time that grows with the square of their length,
// and a default would be read with its references as text.

#include <libxml/tree.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace drovak {

// What the entity references in the attribute values of one document may
// stand for in all, in bytes, each reference replaced counting one more
// (so that references that stand for nothing count too). No model needs
// nearly as much; a few entities that refer to each other stand for far
// more.
constexpr std::size_t kEntityTextBound = std::size_t(1) << 20;

// An attribute value that the readers cannot take: the element and the
// attribute, and what is wrong, for the reader to word in its own form
// while the document, which holds the element, is still there.
class AttributeValueError : public std::runtime_error {
public:
    AttributeValueError(const xmlNode& element, const std::string& attribute, const std::string& problem);

    const xmlNode& element() const { return *mElement; }
    const std::string& attribute() const { return mAttribute; }
    const std::string& problem() const { return mProblem; }

private:
    const xmlNode* mElement;
    std::string mAttribute;
    std::string mProblem;
};

// Builds every attribute value of the document's elements once, in time
// linear in its length: an attribute's entity and character references are
// replaced by the text they stand for, and so are those of a default that
// the document type gives an attribute in no namespace, which then reads as
// the same value written in each element that takes it would. Attributes
// read afterwards (XmlNames.h) give these values as they stand. An element
// that takes a default counts the default's entities once more; when the
// entities of the document's attribute values, in document order, come to
// stand for more than bound, the attribute at which they do is refused,
// and so is one that refers to an entity that stands for no text in an
// attribute value (one that is not declared, or an external one: the
// parser reports both), with an AttributeValueError.
void resolveAttributeValues(xmlDoc& document, std::size_t bound = kEntityTextBound);

}  // namespace drovak

#endif
