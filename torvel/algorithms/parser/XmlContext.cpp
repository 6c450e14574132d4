/*
 * Keeps a map from id text to borrowed element pointers; find looks up without inserting, so an
 * unknown id never grows the map.
 */
#include "torvel/algorithms/parser/XmlContext.h"

namespace torvel {
namespace parser {

void XmlContext::record(const std::string& id, const xercesc::DOMElement* element) { mElements[id] = element; }

const xercesc::DOMElement* XmlContext::find(const std::string& id) const {
    const auto found = mElements.find(id);
    return found == mElements.end() ? nullptr : found->second;
}

}  // namespace parser
}  // namespace torvel
