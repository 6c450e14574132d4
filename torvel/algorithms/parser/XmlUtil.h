#pragma once

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <type_traits>

namespace torvel {
namespace parser {
namespace util {

// Element and attribute names are kept as UTF-16 literals (u"Mode") and
// compared with the library's strings directly, without transcoding and
// without memory of the library that would have to be released before it
// stops.
static_assert(std::is_same_v<XMLCh, char16_t>, "the XML library must use char16_t for its strings");

// Reference-counted use of the XML library. The first granted use starts it,
// giving the last one back stops it. When the library cannot start, the
// reason goes to standard error, false is returned and nothing changes, so
// the next call tries again. Not synchronised: all XML reading happens on the
// main thread.
bool initialize();
void clean();
// Whether the library is currently started through initialize().
bool xercesInitialized();

// One use of the library held for the lifetime of the object.
class LibraryUse {
public:
    LibraryUse();
    ~LibraryUse();
    LibraryUse(const LibraryUse&) = delete;
    LibraryUse& operator=(const LibraryUse&) = delete;

    bool granted() const { return mGranted; }

private:
    bool mGranted;
};

// Element children in document order: the first element among `node` and
// its following siblings, so firstElement(parent->getFirstChild()) and
// firstElement(child->getNextSibling()) walk the element children. Other
// nodes (text, comments, entity references) are skipped.
const xercesc::DOMElement* firstElement(const xercesc::DOMNode* node);

// The library's text as UTF-8 (names survive whatever the process locale
// is); a null string gives the empty text. Needs the library started.
std::string transcode(const XMLCh* text);

// The local name when `local` is true, the qualified node name otherwise.
std::string nodeName(const xercesc::DOMElement* element, bool local);

// Whether the element's local name (when `local`) or node name equals the
// tag; a missing name equals the empty one.
bool elemMatchesTag(const xercesc::DOMElement* element, const XMLCh* tag, bool local);

// All text of the element and its descendants, untrimmed.
std::string getStringContent(const xercesc::DOMElement* element);

// Readers of element content. The whole content must be the value: no blanks
// around it, nothing after it. A bad value raises
// ZarnXmlUnexpectedValueException with the caller's description, the content
// found and what was expected:
//   boolean  "True" or "False" exactly      "Either True or False"
//   natural  32-bit unsigned, no minus      "An integer number larger than or equal 0"
//   integer  32-bit signed                  "Any integer number."
//   real     finite double                  "Any number."
// A minus sign is accepted only in front of zero for naturals; "nan" and
// "inf" are not numbers here.
bool getBooleanContent(const xercesc::DOMElement* element, const std::string& description);
unsigned int getNaturalNumberContent(const xercesc::DOMElement* element, const std::string& description);
int getIntegerNumberContent(const xercesc::DOMElement* element, const std::string& description);
double getRealNumberContent(const xercesc::DOMElement* element, const std::string& description);

}  // namespace util
}  // namespace parser
}  // namespace torvel
