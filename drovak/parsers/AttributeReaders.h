#ifndef DROVAK_PARSERS_ATTRIBUTEREADERS_H
#define DROVAK_PARSERS_ATTRIBUTEREADERS_H

// Attributes of the elements of a decision-diagram dump. Numbers are
// decimal, may be preceded by white space and may not be followed by
// anything. Every failure is a trelkin::ParseError. An attribute in a
// namespace is another one: "x:index" is not "index" (see XmlNames.h).

#include <libxml/tree.h>

#include <string>

namespace drovak {

bool hasAttribute(const xmlNode& element, const char* name);

// "[ERROR] Attribute not found" when the element does not carry it, with
// the attribute, the element and its line.
std::string readStringAttribute(const xmlNode& element, const char* name);

// The number readers raise "[ERROR] String is not a number" for a value that
// is not one, with the value, the attribute, the element and its line.

// An unsigned number; an empty or blank value, a sign or a value beyond the
// range of unsigned is an error that names the attribute, the element and
// its line.
unsigned readIntAttribute(const xmlNode& element, const char* name);

// NaN and infinities ("nan", "inf") are read as such; the callers decide
// which values they accept. An empty or blank value reads as 0. A number
// other than 0 that a double holds only as 0 ("1e-400") is an error.
double readDoubleAttribute(const xmlNode& element, const char* name);

// The name of an element, "{urn:x}dd" for one in a namespace (which is no
// element of the dump's); empty for a node without a name.
std::string elementName(const xmlNode& element);

// For messages: 'element "dd" on line 3', or what else the node is instead
// of an element; with its line while libxml2 counts lines.
std::string describeNode(const xmlNode& node);

}  // namespace drovak

#endif
