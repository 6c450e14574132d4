#pragma once

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <map>
#include <string>

namespace torvel {
namespace parser {

// The attributes that give an element an id and make an element stand for
// another one.
inline const XMLCh* const objidAttribute = u"objid";
inline const XMLCh* const objrefAttribute = u"objref";

// The elements of one document by the text of their "objid" attribute. An
// element carrying "objref" stands for the element recorded under that text.
// Filled once per document before anything is read, then shared by reference
// by all readers of that document; the elements belong to the document.
class XmlContext {
public:
    // A later element with the same id replaces the earlier one.
    void record(const std::string& id, const xercesc::DOMElement* element);
    // The element recorded under the id, or null.
    const xercesc::DOMElement* find(const std::string& id) const;
    std::size_t size() const { return mElements.size(); }

private:
    std::map<std::string, const xercesc::DOMElement*> mElements;
};

}  // namespace parser
}  // namespace torvel
