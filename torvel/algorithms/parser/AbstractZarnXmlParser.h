#pragma once

#include "torvel/algorithms/parser/XmlContext.h"
#include "torvel/algorithms/parser/XmlUtil.h"
#include "torvel/algorithms/parser/ZarnXmlTags.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <log4cplus/logger.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

namespace torvel {
namespace parser {

// Base of every XML reader of the simulator. A reader holds one use of the
// XML library for its whole life, its own table of element names and the
// context of the document being read, which all readers of one file share.
//
// Lookups see element children only, in document order (text, comments and
// other nodes are skipped). Names are compared as UTF-16 strings: the node
// (qualified) name when `local` is false, the local name when it is true.
// The model readers compare node names, the property reader local names.
// Every element a lookup returns has been passed through checkReference: a
// child that carries "objref" is replaced by the element it names, whatever
// that element's own name. Failures are the exceptions of ZarnXmlException.h
// and leave the reader usable.
//
// Element arguments and results belong to the document being read.
//
// A reader of a whole file owns a LocalDocumentParser, parses the file with
// it, calls buildContext on the document and then walks it with these
// lookups; the nested readers it makes over the same context see the same
// ids. Element names come from tags() (UTF-16 literals, nothing to release);
// a reader that needs names of its own writes them as u"..." literals too.
class AbstractZarnXmlParser {
public:
    virtual ~AbstractZarnXmlParser();
    AbstractZarnXmlParser(const AbstractZarnXmlParser&) = delete;
    AbstractZarnXmlParser& operator=(const AbstractZarnXmlParser&) = delete;

    // Records every element of the document with an "objid" in the context
    // (a later one replaces an earlier one with the same id), then checks
    // that the document read with its references followed stays within the
    // bounds of ReferenceExpansion.h (ZarnXmlCorruptedZarnException
    // otherwise). Called once per document, before anything is read.
    void buildContext(const xercesc::DOMDocument* document) const;

    // The element itself, or the element its "objref" names. That element is
    // not resolved again. ZarnXmlParserException "XML references object that
    // has not been parsed yet: <objref>" when the context does not know it.
    const xercesc::DOMElement* checkReference(const xercesc::DOMElement* element) const;

    // The first element child named `tag` (the name of the child itself, not
    // of the element it refers to), or null.
    const xercesc::DOMElement* findChildWithName(const xercesc::DOMElement* parent, const XMLCh* tag,
                                                 bool local) const;
    // As findChildWithName, but a missing child raises
    // ZarnXmlNodeMissingException(tag, parent's node name, description).
    const xercesc::DOMElement* expectChildNode(const xercesc::DOMElement* parent, const XMLCh* tag,
                                               const std::string& description, bool local) const;
    // The first element child; ZarnXmlNodeMissingException with an empty
    // child name and description when there is none.
    const xercesc::DOMElement* firstChild(const xercesc::DOMElement* parent) const;
    // The element child at `index`, counted from 0 over element children;
    // when there is none, ZarnXmlNodeMissingException whose child text is
    // "(index <index> out of <number of all child nodes>)".
    const xercesc::DOMElement* indexChild(const xercesc::DOMElement* parent, unsigned int index) const;
    std::vector<const xercesc::DOMElement*> listChildren(const xercesc::DOMElement* parent) const;
    std::vector<const xercesc::DOMElement*> listChildrenWithTag(const xercesc::DOMElement* parent,
                                                                const XMLCh* tag, bool local) const;

    // Text content of the "name" child; ZarnXmlNodeMissingException when
    // there is none.
    std::string getNameFromChildNodes(const xercesc::DOMElement* element) const;
    // The value type named by the "type" attribute of the "data_type" child:
    // Bool, Real, Int, Continuous, Clock, Enum or IntRange (the interval
    // type). A missing child raises ZarnXmlNodeMissingException, any other
    // name ZarnXmlUnexpectedValueException.
    ZarnDataTypeTag getDataTypeFromChildNodes(const xercesc::DOMElement* element) const;
    // The text contents of all element children of the "in_modes" child;
    // empty when there is no such child.
    std::vector<std::string> inModes(const xercesc::DOMElement* element) const;

    // Logger "root.zarnxml" of all readers.
    static log4cplus::Logger& logger();

protected:
    // Takes one use of the XML library; when the library cannot be started,
    // raises ZarnXmlParserException "Failure initializing xerces".
    explicit AbstractZarnXmlParser(XmlContext& context);

    const ZarnXmlTags& tags() const { return mTags; }
    XmlContext& context() const { return mContext; }

    // Attribute names. "key" is part of the format but read by nobody.
    static constexpr const XMLCh* keyAttribute = u"key";
    static constexpr const XMLCh* typeAttribute = u"type";

private:
    // First member: the library stops only after everything else of the
    // reader is gone.
    util::LibraryUse mLibrary;
    ZarnXmlTags mTags;
    XmlContext& mContext;
};

}  // namespace parser
}  // namespace torvel
