#ifndef DROVAK_DFT2IMC_DFTXMLREADER_H
#define DROVAK_DFT2IMC_DFTXMLREADER_H

// Reading the XML document of a fault tree, and building the element graph of
// the tree from it. The top element is the first element child of the
// document element; a "gate" (attributes "name" and "type": "NULL", "OR",
// "AND" or "PAND") has its element children as inputs, an "event" (attribute
// "name") is a basic event with the rate of its name and holds no element. A
// name denotes one element: an element whose name was met before stands for
// the element of that name. So all elements of one name must agree: in kind
// and gate type, and in their inputs when they list any (in order for a PAND
// gate, as a set for the others); one that lists none only mentions the name.
// Further element children of the document element may only repeat the top
// element. Elements and attributes in a namespace are others than those of
// their local names (see XmlNames.h): "x:gate" is an invalid element,
// "x:name" not the name.
//
// Every error raises a DftInputError, with status 1 for the content of the
// tree.

#include "drovak/dft2imc/DftElement.h"
#include "drovak/dft2imc/DftRatesReader.h"

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace drovak {

typedef std::vector<std::unique_ptr<DftElement>> DftElementStore;

// The empty text for a null pointer.
std::string getXmlCharsAsString(const xmlChar* text);

struct DftDocumentDeleter {
    void operator()(xmlDoc* document) const;
};
typedef std::unique_ptr<xmlDoc, DftDocumentDeleter> DftDocument;

// Reads the fault-tree file as XML, with no network access and no entity
// expanded or loaded, and builds its attribute values. Status 5 when the
// parser cannot read it or reports an error for it (libxml2 has written
// its report), 6 when it has no document element or no parser can be made,
// 1 for an entity reference in its content (what it stands for would be
// dropped) and for attribute values as resolveDftAttributeValues refuses
// them. libxml2's global parser state is left for the caller to release.
DftDocument readDftDocument(const std::string& path);

// Builds the attribute values of the document as the XML means them, once
// (see AttributeValues.h); an attribute whose entities stand for too much
// text, or for none, is a content error.
void resolveDftAttributeValues(xmlDoc& document);

// The document element; status 6 when there is none.
const xmlNode& getDftDocumentElement(const xmlDoc& document);

// Builds the graph below the document element and returns its top element.
// Ids are handed out from 0 in the order in which elements are created: the
// inputs of an element together, in document order, the inputs of its last
// input next; a mention met before the definition of its name reads the
// inputs of the definition. The new elements go to store. Elements of one
// name that disagree, a gate without inputs or a cycle among the elements
// is an error, and so is an event without a rate, reported after those.
DftElement* createDft(const xmlNode& documentElement, const DftRateMap& rates, DftElementStore& store);

// A gate or a basic event; any other element is an error.
std::unique_ptr<DftElement> createDftElement(const xmlNode& node, unsigned id, const DftRateMap& rates);
// Rate 0; a missing name or type, or a type other than the four, is an
// error.
std::unique_ptr<DftElement> createDftGate(const xmlNode& node, unsigned id);
// An event without a name, with an element nested in it or without a rate
// in rates is an error.
std::unique_ptr<DftElement> createDftBasicEvent(const xmlNode& node, unsigned id, const DftRateMap& rates);

}  // namespace drovak

#endif
