#pragma once

#include "torvel/algorithms/parser/XmlUtil.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace torvel {
namespace parser {

// The XML library's DOM parser, set up to read input files without reaching
// anything outside them: the file is read from the local file system by its
// path (never taken for a URL), every external entity and external DTD reads
// as empty without being opened, and entity expansion is bounded.
// Otherwise the library's settings for the simulator's files: validation
// scheme "always", namespace processing on, grammar caching from parse on,
// and an error handler that ends the parse at a fatal error with a
// SAXParseException while recoverable errors and warnings are ignored.
//
// Two kinds of document are refused while they are read, as soon as what
// refuses them is met: elements nested deeper than maxNestingDepth
// (ZarnXmlCorruptedZarnException "XML elements nested deeper than 1000
// levels"), and a document type declaration with an internal subset, which
// the cached grammar cannot take (ZarnInvalidXmlException "A document type
// declaration with an internal subset is not supported: <name>").
//
// Holds one use of the XML library, so it may be made on its own or as part
// of a reader.
class LocalDocumentParser {
public:
    static constexpr std::size_t entityExpansionLimit = 10000;

    // ZarnXmlParserException "Failure initializing xerces" when the library
    // cannot be started.
    LocalDocumentParser();
    ~LocalDocumentParser();
    LocalDocumentParser(const LocalDocumentParser&) = delete;
    LocalDocumentParser& operator=(const LocalDocumentParser&) = delete;

    // Parses the regular file at `path`. The document belongs to this parser
    // and lives until the next parse or the parser's end. A path that is not
    // a readable regular file raises ZarnXmlParserException "Cannot read
    // file: <path>"; the two refusals above name the path; the library's own
    // exceptions (XMLException, DOMException, SAXParseException) pass
    // through for the caller to translate.
    xercesc::DOMDocument* parseFile(const std::string& path);
    // The same for a document held in memory; `name` stands for it in the
    // library's messages.
    xercesc::DOMDocument* parseText(const std::string& text, const std::string& name);

private:
    // The library's parser with the two refusals.
    class CheckingParser;

    // Answers every request for an external entity or DTD with empty input.
    class NoExternalEntities : public xercesc::EntityResolver {
    public:
        xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
    };

    // First member: the library stops only after the parser is gone.
    util::LibraryUse mLibrary;
    NoExternalEntities mEntityResolver;
    xercesc::HandlerBase mErrorHandler;
    xercesc::SecurityManager mSecurityManager;
    std::unique_ptr<CheckingParser> mParser;
};

}  // namespace parser
}  // namespace torvel
