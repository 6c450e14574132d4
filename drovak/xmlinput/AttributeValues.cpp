#include "drovak/xmlinput/AttributeValues.h"

#include <libxml/dict.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace drovak {

namespace {

const char* chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

std::string toString(const xmlChar* text) { return text == nullptr ? std::string() : std::string(chars(text)); }

// The text that the entity references of the document's attribute values
// may still stand for.
class EntityBudget {
public:
    explicit EntityBudget(std::size_t bound) : mBound(bound), mLeft(bound) {}

    std::size_t bound() const { return mBound; }
    std::size_t spent() const { return mBound - mLeft; }

    // False, and nothing spent, when the amount is more than is left.
    bool spend(std::size_t amount) {
        if (amount > mLeft) return false;
        mLeft -= amount;
        return true;
    }

private:
    const std::size_t mBound;
    std::size_t mLeft;
};

// Builds one attribute value, its entity and character references replaced,
// and charges what entities stand for to a budget. The parser has replaced
// the references in the text of a written value, not in an entity's
// replacement text nor in a default; those are read as the parser reads
// the text of an attribute value.
class ValueBuilder {
public:
    ValueBuilder(const xmlDoc& document, const xmlNode& element, const xmlChar* attribute, bool defaulted,
                 EntityBudget& budget)
        : mDocument(document), mElement(element), mAttribute(toString(attribute)), mDefaulted(defaulted),
          mBudget(budget) {}

    // Text in which references are no longer text.
    void appendLiteral(const xmlChar* literal) { append(literal, std::size_t(xmlStrlen(literal)), false); }

    void appendEntity(const xmlChar* name) {
        const xmlChar* const replacement = appendReference(name, name + xmlStrlen(name), false);
        if (replacement != nullptr) expand(replacement, true);
    }

    // Text that may hold references.
    void appendWithReferences(const xmlChar* text) { expand(text, false); }

    // Charges text that entities stand for, refusing the attribute when the
    // budget has not that much left.
    void charge(std::size_t amount) {
        if (!mBudget.spend(amount)) {
            refuse("with " + subject() + ", the entities in the attribute values of the file stand for more than " +
                   std::to_string(mBudget.bound()) + " bytes, far more than a model needs");
        }
    }

    std::string take() { return std::move(mValue); }

private:
    // A place in a text being read.
    struct Place {
        const xmlChar* at;
        bool entityText;  // within an entity's replacement text
    };

    std::string subject() const { return mDefaulted ? "the default that the document type gives it" : "it"; }

    [[noreturn]] void refuse(const std::string& problem) const {
        throw AttributeValueError(mElement, mAttribute, problem);
    }

    void append(const xmlChar* from, std::size_t length, bool entityText) {
        if (entityText) charge(length);
        mValue.append(chars(from), length);
    }

    // A predefined entity, or an internal one that the document declares:
    // the others stand for no text in an attribute value.
    const xmlEntity& entityNamed(const std::string& name) const {
        const xmlEntity* entity = xmlGetDocEntity(&mDocument, reinterpret_cast<const xmlChar*>(name.c_str()));
        const std::string reference = "&" + name + ";";
        if (entity == nullptr) {
            refuse(subject() + " refers to the entity " + reference + ", which the file does not declare");
        }
        if (entity->etype != XML_INTERNAL_PREDEFINED_ENTITY && entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
            refuse(subject() + " refers to the entity " + reference + ", which stands for no text here");
        }
        return *entity;
    }

    // The entity whose name lies from name to end. Returns the replacement
    // text still to be read, none for a predefined entity.
    const xmlChar* appendReference(const xmlChar* name, const xmlChar* end, bool entityText) {
        const xmlEntity& entity = entityNamed(std::string(chars(name), chars(end)));
        if (entity.etype == XML_INTERNAL_PREDEFINED_ENTITY) {
            append(entity.content, std::size_t(xmlStrlen(entity.content)), entityText);
            return nullptr;
        }
        charge(1);
        return entity.content;
    }

    // "&#65;" or "&#x41;", the reference from at up to end, its ';'.
    void appendCharacter(const xmlChar* at, const xmlChar* end, bool entityText) {
        const bool hex = at[2] == 'x';
        const std::string digits(chars(at) + (hex ? 3 : 2), chars(end));
        char* stop = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
        const bool digitsOnly = digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (digits.empty() || !digitsOnly || *stop != '\0' || value == 0 || value > 0x10FFFF) {
            refuse(subject() + " holds the malformed reference " + std::string(chars(at), chars(end) + 1));
        }
        xmlChar encoded[4];
        append(encoded, std::size_t(xmlCopyCharMultiByte(encoded, int(value))), entityText);
    }

    // Appends what text stands for, the replacement text of each entity in
    // its place. Entities nest as deep as the file makes them, so the walk
    // keeps its own stack; each reference replaced is charged, so that it
    // ends.
    void expand(const xmlChar* text, bool entityText) {
        std::vector<Place> places{{text, entityText}};
        while (!places.empty()) {
            Place& place = places.back();
            const xmlChar* const at = place.at;
            if (at == nullptr || *at == 0) {
                places.pop_back();
                continue;
            }
            if (*at != '&') {
                const xmlChar* end = at;
                while (*end != 0 && *end != '&') ++end;
                append(at, std::size_t(end - at), place.entityText);
                place.at = end;
                continue;
            }
            const xmlChar* const end = xmlStrchr(at, ';');
            if (end == nullptr) refuse(subject() + " holds the unterminated reference " + std::string(chars(at)));
            place.at = end + 1;
            if (at[1] == '#') {
                appendCharacter(at, end, place.entityText);
            } else if (const xmlChar* replacement = appendReference(at + 1, end, place.entityText)) {
                places.push_back({replacement, true});  // place is no longer valid
            }
        }
    }

    const xmlDoc& mDocument;
    const xmlNode& mElement;
    const std::string mAttribute;
    const bool mDefaulted;
    EntityBudget& mBudget;
    std::string mValue;
};

// Replaces the text and entity references of a written attribute by one
// text of the value that they stand for.
void resolveWritten(xmlDoc& document, const xmlNode& element, xmlAttr& attribute, EntityBudget& budget) {
    const xmlNode* const first = attribute.children;
    if (first == nullptr || (first->next == nullptr && first->type == XML_TEXT_NODE)) return;
    ValueBuilder builder(document, element, attribute.name, false, budget);
    for (const xmlNode* part = first; part != nullptr; part = part->next) {
        if (part->type == XML_ENTITY_REF_NODE) {
            builder.appendEntity(part->name);
        } else {
            builder.appendLiteral(part->content);
        }
    }
    const std::string value = builder.take();
    xmlNode* const resolved = xmlNewDocText(&document, reinterpret_cast<const xmlChar*>(value.c_str()));
    if (resolved == nullptr) throw std::bad_alloc();
    xmlFreeNodeList(attribute.children);
    resolved->parent = reinterpret_cast<xmlNode*>(&attribute);
    attribute.children = attribute.last = resolved;
}

// The defaults that the document type gives attributes in no namespace,
// which an element that does not carry the attribute reads (XmlNames.h).
// Each is built when an element first takes it.
class Defaults {
public:
    Defaults(xmlDoc& document, std::size_t bound) : mDocument(document), mBound(bound) {
        for (const xmlDtd* subset : {document.intSubset, document.extSubset}) {
            if (subset == nullptr) continue;
            for (xmlNode* node = subset->children; node != nullptr; node = node->next) {
                if (node->type != XML_ATTRIBUTE_DECL) continue;
                auto* const declaration = reinterpret_cast<xmlAttribute*>(node);
                if (declaration->prefix == nullptr && declaration->defaultValue != nullptr) {
                    mByElement[toString(declaration->elem)].push_back({declaration, std::string(), 0, false});
                }
            }
        }
    }

    // Builds the defaults that the element takes, and charges what their
    // entities stand for.
    void takeFor(const xmlNode& element, EntityBudget& budget) {
        if (mByElement.empty()) return;
        // The document type names an element by its qualified name.
        std::string name = toString(element.name);
        if (element.ns != nullptr && element.ns->prefix != nullptr) name = toString(element.ns->prefix) + ":" + name;
        const auto found = mByElement.find(name);
        if (found == mByElement.end()) return;
        for (Default& taken : found->second) {
            // Not when written, nor when another declaration comes first.
            const xmlAttr* const read = xmlHasNsProp(&element, taken.declaration->name, nullptr);
            if (read != reinterpret_cast<const xmlAttr*>(taken.declaration)) continue;
            if (!taken.built) {
                EntityBudget alone(mBound);
                ValueBuilder builder(mDocument, element, taken.declaration->name, true, alone);
                builder.appendWithReferences(taken.declaration->defaultValue);
                taken.value = builder.take();
                taken.entityText = alone.spent();
                taken.built = true;
            }
            ValueBuilder(mDocument, element, taken.declaration->name, true, budget).charge(taken.entityText);
        }
    }

    // Puts each default that an element took, built, in the place of its
    // text.
    void write() {
        for (auto& ofElement : mByElement) {
            for (Default& taken : ofElement.second) {
                const xmlChar* const old = taken.declaration->defaultValue;
                if (!taken.built || xmlStrchr(old, '&') == nullptr) continue;
                xmlChar* const value = xmlStrdup(reinterpret_cast<const xmlChar*>(taken.value.c_str()));
                if (value == nullptr) throw std::bad_alloc();
                // The document frees a default that its dictionary does not hold.
                if (mDocument.dict == nullptr || xmlDictOwns(mDocument.dict, old) == 0) {
                    xmlFree(const_cast<xmlChar*>(old));
                }
                taken.declaration->defaultValue = value;
            }
        }
    }

private:
    struct Default {
        xmlAttribute* declaration;
        std::string value;
        std::size_t entityText;  // what its entities stand for
        bool built;
    };

    xmlDoc& mDocument;
    const std::size_t mBound;
    std::map<std::string, std::vector<Default>> mByElement;  // by the element's qualified name
};

// The node after node in document order, its children first; none after
// the last.
xmlNode* following(xmlNode* node, const xmlDoc& document) {
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) return node->children;
    for (; node != nullptr && node != reinterpret_cast<const xmlNode*>(&document); node = node->parent) {
        if (node->next != nullptr) return node->next;
    }
    return nullptr;
}

}  // namespace

AttributeValueError::AttributeValueError(const xmlNode& element, const std::string& attribute,
                                         const std::string& problem)
    : std::runtime_error(problem), mElement(&element), mAttribute(attribute), mProblem(problem) {}

void resolveAttributeValues(xmlDoc& document, std::size_t bound) {
    EntityBudget budget(bound);
    Defaults defaults(document, bound);
    for (xmlNode* node = document.children; node != nullptr; node = following(node, document)) {
        if (node->type != XML_ELEMENT_NODE) continue;
        for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
            resolveWritten(document, *node, *attribute, budget);
        }
        defaults.takeFor(*node, budget);
    }
    defaults.write();
}

}  // namespace drovak
