/*
 * Turns a regular file or a string into a DOM document with one Xerces parser that the constructor
 * sets up and later parses reuse. parseFile loads the whole file and passes it to parseText, which
 * resets the checking subclass, runs the parse and returns the document. The subclass watches the
 * callbacks of the running parse and ends it by throwing.
 */
#include "torvel/algorithms/parser/LocalDocumentParser.h"

#include "torvel/algorithms/parser/ReferenceExpansion.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace torvel {
namespace parser {

class LocalDocumentParser::CheckingParser : public xercesc::XercesDOMParser {
public:
    // Before each document; `name` stands for it in messages.
    void prepare(const std::string& name) {
        mName = name;
        // A parse that ended in an exception leaves the count above zero, so the next document has
        // to start afresh.
        mDepth = 0;
    }

    void doctypeDecl(const xercesc::DTDElementDecl& root, const XMLCh* const publicId, const XMLCh* const systemId,
                     const bool hasIntSubset, const bool hasExtSubset) override {
        if (hasIntSubset) {
            throw ZarnInvalidXmlException("A document type declaration with an internal subset is not supported: " +
                                          mName);
        }
        XercesDOMParser::doctypeDecl(root, publicId, systemId, hasIntSubset, hasExtSubset);
    }

    // The depth is counted here, before the library builds the whole
    // document: its namespace handling costs time quadratic in the depth.
    void startElement(const xercesc::XMLElementDecl& element, const unsigned int urlId, const XMLCh* const prefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, const XMLSize_t attributeCount,
                      const bool isEmpty, const bool isRoot) override {
        // The root has depth 1 and an element at exactly maxNestingDepth is accepted. Counting
        // comes before the base call, so an element that is too deep is never added to the tree.
        if (++mDepth > maxNestingDepth) {
            refuseNestingDepth();
        }
        XercesDOMParser::startElement(element, urlId, prefix, attributes, attributeCount, isEmpty, isRoot);
    }

    void endElement(const xercesc::XMLElementDecl& element, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const prefix) override {
        // Keeps the count at the number of open elements, so siblings do not add up: a root with
        // two children in turn gives 1, 2, 1, 2, 1, 0.
        --mDepth;
        XercesDOMParser::endElement(element, urlId, isRoot, prefix);
    }

private:
    std::string mName;
    std::size_t mDepth = 0;
};

xercesc::InputSource* LocalDocumentParser::NoExternalEntities::resolveEntity(const XMLCh* /*publicId*/,
                                                                             const XMLCh* systemId) {
    static const XMLByte nothing[1] = {0};
    // The library takes over the source and deletes it, but not the buffer, which is static for
    // that reason. The length 0 makes the entity empty.
    return new xercesc::MemBufInputSource(nothing, 0, systemId != nullptr ? systemId : u"", false);
}

LocalDocumentParser::LocalDocumentParser() {
    // Tested before the parser is created, because Xerces objects need a started library.
    if (!mLibrary.granted()) {
        throw ZarnXmlParserException("Failure initializing xerces");
    }
    mParser = std::make_unique<CheckingParser>();
    mParser->setValidationScheme(xercesc::XercesDOMParser::Val_Always);
    mParser->setDoNamespaces(true);
    mParser->cacheGrammarFromParse(true);
    mParser->setErrorHandler(&mErrorHandler);
    // With validation always on, Xerces asks for an external DTD whatever setLoadExternalDTD says,
    // and this resolver then answers with empty input.
    mParser->setEntityResolver(&mEntityResolver);
    mParser->setDisableDefaultEntityResolution(true);
    mParser->setLoadExternalDTD(false);
    mParser->setLoadSchema(false);
    mSecurityManager.setEntityExpansionLimit(entityExpansionLimit);
    mParser->setSecurityManager(&mSecurityManager);
}

// Defined here because deleting the parser needs the complete CheckingParser class.
LocalDocumentParser::~LocalDocumentParser() = default;

xercesc::DOMDocument* LocalDocumentParser::parseFile(const std::string& path) {
    // Only regular files: a device or a pipe could be read without end.
    std::error_code error;
    std::ifstream file;
    // The overload with an error code returns false instead of throwing, so a missing path and a
    // directory both end in the same exception below.
    if (std::filesystem::is_regular_file(path, error)) {
        file.open(path, std::ios::binary);
    }
    if (!file.is_open()) {
        throw ZarnXmlParserException("Cannot read file: " + path);
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw ZarnXmlParserException("Cannot read file: " + path);
    }
    return parseText(text, path);
}

xercesc::DOMDocument* LocalDocumentParser::parseText(const std::string& text, const std::string& name) {
    // The source only refers to the text and does not adopt it, so the string has to outlive the
    // parse.
    xercesc::MemBufInputSource input(reinterpret_cast<const XMLByte*>(text.data()), text.size(), name.c_str(),
                                     false);
    mParser->prepare(name);
    mParser->parse(input);
    // The parser keeps ownership of the document, so callers must not release it or use it after
    // this object is gone.
    return mParser->getDocument();
}

}  // namespace parser
}  // namespace torvel
