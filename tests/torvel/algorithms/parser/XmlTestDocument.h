#pragma once

#include "torvel/algorithms/parser/AbstractZarnXmlParser.h"
#include "torvel/algorithms/parser/LocalDocumentParser.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"

#include "PrintedText.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <stdexcept>
#include <string>

namespace parsertest {

// A document parsed from text; the XML library runs while it lives.
class XmlTestDocument {
public:
    explicit XmlTestDocument(const std::string& text) : mDocument(mParser.parseText(text, "test")) {}

    xercesc::DOMDocument* document() const { return mDocument; }
    const xercesc::DOMElement* root() const { return mDocument->getDocumentElement(); }
    // The n-th element of that node name in document order.
    const xercesc::DOMElement* element(const char16_t* name, XMLSize_t n = 0) const {
        const xercesc::DOMNode* node = mDocument->getElementsByTagName(name)->item(n);
        if (node == nullptr) {
            throw std::logic_error("the test document lacks an element");
        }
        return static_cast<const xercesc::DOMElement*>(node);
    }

private:
    torvel::parser::LocalDocumentParser mParser;
    xercesc::DOMDocument* mDocument;
};

// The reader base on its own, with its tag table in reach.
class TestReader : public torvel::parser::AbstractZarnXmlParser {
public:
    explicit TestReader(torvel::parser::XmlContext& context) : AbstractZarnXmlParser(context) {}
    using AbstractZarnXmlParser::tags;
};

}  // namespace parsertest
