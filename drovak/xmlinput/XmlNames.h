#ifndef DROVAK_XMLINPUT_XMLNAMES_H
#define DROVAK_XMLINPUT_XMLNAMES_H

// Names of the elements and attributes of a model file. The readers' own are
// in no namespace: an element or attribute in one ("x:name", or "name"
// below a default namespace) is another one, as the XML means, however its
// local name reads. A document type's default for an attribute counts as
// the attribute.

#include <libxml/tree.h>

#include <optional>
#include <string>

namespace drovak {

// The local name of an element in no namespace; the name of one in a
// namespace in the form "{urn:x}name", which no plain name equals. Empty for
// a node without a name.
std::string expandedName(const xmlNode& element);

// Whether the element carries the attribute, in no namespace.
bool hasPlainAttribute(const xmlNode& element, const char* name);

// The value of the attribute in no namespace; none when it is absent.
std::optional<std::string> plainAttribute(const xmlNode& element, const char* name);

}  // namespace drovak

#endif
