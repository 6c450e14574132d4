/*
 * Gives XML readers their common way through a DOM tree in which an element may stand for another
 * one by reference. buildContext has to run first: it records each element that has an object id
 * in the shared context. The child lookups then pass what they find through checkReference, so
 * their callers receive the referenced element in place of the reference. Lookups for mandatory
 * content throw when it is missing, while findChildWithName returns null and the list functions
 * return an empty vector.
 */
#include "torvel/algorithms/parser/AbstractZarnXmlParser.h"

#include "torvel/algorithms/parser/ReferenceExpansion.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include <utility>

namespace torvel {
namespace parser {

namespace {

using xercesc::DOMElement;

const DOMElement* firstElementChild(const DOMElement* parent) { return util::firstElement(parent->getFirstChild()); }

// Starts at the node after the element, so a loop using it moves forward. Null ends the loops
// below.
const DOMElement* nextElementSibling(const DOMElement* element) {
    return util::firstElement(element->getNextSibling());
}

// Compared exactly, including case. "IntRange" is the one whose tag is named differently,
// ZarnIntervalTag.
const std::pair<const XMLCh*, ZarnDataTypeTag> dataTypeNames[] = {
    {u"Bool", ZarnBoolTag},   {u"Real", ZarnRealTag}, {u"Int", ZarnIntTag},          {u"Continuous", ZarnContinuousTag},
    {u"Clock", ZarnClockTag}, {u"Enum", ZarnEnumTag}, {u"IntRange", ZarnIntervalTag},
};

}  // namespace

// Throws when the library is not available, so the other methods run only with it started. The
// context is held by reference and must outlive the parser.
AbstractZarnXmlParser::AbstractZarnXmlParser(XmlContext& context) : mContext(context) {
    if (!mLibrary.granted()) {
        throw ZarnXmlParserException("Failure initializing xerces");
    }
}

AbstractZarnXmlParser::~AbstractZarnXmlParser() = default;

log4cplus::Logger& AbstractZarnXmlParser::logger() {
    static log4cplus::Logger logger = log4cplus::Logger::getInstance("root.zarnxml");
    return logger;
}

void AbstractZarnXmlParser::buildContext(const xercesc::DOMDocument* document) const {
    const DOMElement* root = document->getDocumentElement();
    // Document order without recursion: down to the first child, else on to
    // the next sibling of the nearest element that has one.
    for (const DOMElement* element = root; element != nullptr;) {
        // Asks for the attribute node because getAttribute returns an empty string both for an
        // absent and for an empty attribute.
        if (element->getAttributeNode(objidAttribute) != nullptr) {
            mContext.record(util::transcode(element->getAttribute(objidAttribute)), element);
        }
        const DOMElement* next = firstElementChild(element);
        // Climbs until an ancestor has a next sibling. In a(b(c), d) the visit goes a, b, c; c has
        // no sibling, its parent b has d, so d follows. From d the climb reaches the root and the
        // walk ends. Stopping at the root keeps it inside the document element.
        for (const DOMElement* up = element; next == nullptr && up != root;) {
            next = nextElementSibling(up);
            // The cast relies on the parent of an element below the root being an element itself.
            up = static_cast<const DOMElement*>(up->getParentNode());
        }
        element = next;
    }
    // Comes after the walk, because a reference may point to an element further down and all ids
    // must be known by then.
    checkReferenceExpansion(root, mContext);
}

// Follows a single step: a target that itself carries a reference is returned as it is. An element
// without a reference comes back unchanged.
const DOMElement* AbstractZarnXmlParser::checkReference(const DOMElement* element) const {
    if (element->getAttributeNode(objrefAttribute) == nullptr) {
        return element;
    }
    const std::string id = util::transcode(element->getAttribute(objrefAttribute));
    const DOMElement* target = mContext.find(id);
    if (target == nullptr) {
        throw ZarnXmlParserException("XML references object that has not been parsed yet: " + id);
    }
    return target;
}

const DOMElement* AbstractZarnXmlParser::findChildWithName(const DOMElement* parent, const XMLCh* tag,
                                                           bool local) const {
    for (const DOMElement* child = firstElementChild(parent); child != nullptr; child = nextElementSibling(child)) {
        // The tag is compared on the child as written, before the reference is resolved, so a
        // referring element must carry the expected tag itself. The first match wins.
        if (util::elemMatchesTag(child, tag, local)) {
            return checkReference(child);
        }
    }
    return nullptr;
}

const DOMElement* AbstractZarnXmlParser::expectChildNode(const DOMElement* parent, const XMLCh* tag,
                                                         const std::string& description, bool local) const {
    // Null means only that no child has the tag. A matching child with an unknown reference has
    // already thrown in the lookup.
    const DOMElement* child = findChildWithName(parent, tag, local);
    if (child == nullptr) {
        throw ZarnXmlNodeMissingException(util::transcode(tag), util::nodeName(parent, false), description);
    }
    return child;
}

const DOMElement* AbstractZarnXmlParser::firstChild(const DOMElement* parent) const {
    const DOMElement* child = firstElementChild(parent);
    if (child == nullptr) {
        throw ZarnXmlNodeMissingException("", util::nodeName(parent, false), "");
    }
    return checkReference(child);
}

const DOMElement* AbstractZarnXmlParser::indexChild(const DOMElement* parent, unsigned int index) const {
    unsigned int position = 0;
    for (const DOMElement* child = firstElementChild(parent); child != nullptr; child = nextElementSibling(child)) {
        // The index counts from 0 and counts elements only: index 1 skips one element, whatever
        // text lies between.
        if (position++ == index) {
            return checkReference(child);
        }
    }
    throw ZarnXmlNodeMissingException("(index " + std::to_string(index) + " out of " +
                                          std::to_string(parent->getChildNodes()->getLength()) + ")",
                                      util::nodeName(parent, false), "");
}

// Keeps document order. Two children that refer to the same element yield the same pointer twice.
std::vector<const DOMElement*> AbstractZarnXmlParser::listChildren(const DOMElement* parent) const {
    std::vector<const DOMElement*> children;
    for (const DOMElement* child = firstElementChild(parent); child != nullptr; child = nextElementSibling(child)) {
        children.push_back(checkReference(child));
    }
    return children;
}

std::vector<const DOMElement*> AbstractZarnXmlParser::listChildrenWithTag(const DOMElement* parent,
                                                                          const XMLCh* tag, bool local) const {
    std::vector<const DOMElement*> children;
    for (const DOMElement* child = firstElementChild(parent); child != nullptr; child = nextElementSibling(child)) {
        if (util::elemMatchesTag(child, tag, local)) {
            children.push_back(checkReference(child));
        }
    }
    return children;
}

std::string AbstractZarnXmlParser::getNameFromChildNodes(const DOMElement* element) const {
    return util::getStringContent(expectChildNode(element, mTags.name, "", false));
}

ZarnDataTypeTag AbstractZarnXmlParser::getDataTypeFromChildNodes(const DOMElement* element) const {
    const DOMElement* dataType =
        expectChildNode(element, mTags.dataType, "Data type specification is needed for data elements", false);
    // May be read from a referenced element, as the lookup has already resolved it. An absent
    // attribute matches no name and ends in the exception below.
    const XMLCh* type = dataType->getAttribute(typeAttribute);
    for (const auto& [name, tag] : dataTypeNames) {
        if (xercesc::XMLString::equals(type, name)) {
            return tag;
        }
    }
    throw ZarnXmlUnexpectedValueException("One out of {Bool, Clock, Continuous, Enum, Int, IntRange, Real}",
                                          util::transcode(type), "");
}

// Without the child element the result is empty, just as for one that lists no modes, so callers
// cannot tell the two apart.
std::vector<std::string> AbstractZarnXmlParser::inModes(const DOMElement* element) const {
    std::vector<std::string> modes;
    const DOMElement* inModes = findChildWithName(element, mTags.inModes, false);
    if (inModes != nullptr) {
        for (const DOMElement* mode : listChildren(inModes)) {
            modes.push_back(util::getStringContent(mode));
        }
    }
    return modes;
}

}  // namespace parser
}  // namespace torvel
