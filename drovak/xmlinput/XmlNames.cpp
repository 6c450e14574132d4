/*
 * Names are told apart by namespace here: an element's goes into the returned string, while
 * attributes are looked up in no namespace alone.
 */
#include "drovak/xmlinput/XmlNames.h"

#include <libxml/xmlmemory.h>

#include <memory>

namespace drovak {

namespace {

struct XmlCharsDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

const xmlChar* xmlName(const char* name) { return reinterpret_cast<const xmlChar*>(name); }

std::string text(const xmlChar* chars) {
    return chars == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(chars));
}

}  // namespace

std::string expandedName(const xmlNode& element) {
    const std::string local = text(element.name);
    // The type is tested first because some other node kinds are laid out differently and have no
    // ns field.
    if (element.type != XML_ELEMENT_NODE || element.ns == nullptr) return local;
    return "{" + text(element.ns->href) + "}" + local;
}

// xmlHasProp and xmlGetProp take the first attribute of the local name,
// whatever its namespace.
bool hasPlainAttribute(const xmlNode& element, const char* name) {
    return xmlHasNsProp(&element, xmlName(name), nullptr) != nullptr;
}

std::optional<std::string> plainAttribute(const xmlNode& element, const char* name) {
    // The library hands over an allocated copy, which must go back through xmlFree.
    const std::unique_ptr<xmlChar, XmlCharsDeleter> value(xmlGetNoNsProp(&element, xmlName(name)));
    // An attribute that is present but empty passes this test and gives an empty string, not
    // nullopt.
    if (!value) return std::nullopt;
    return text(value.get());
}

}  // namespace drovak
