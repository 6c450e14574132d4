#include "drovak/dft2imc/DftInput.h"

#include "drovak/dft2imc/DftInputError.h"
#include "drovak/dft2imc/DftXmlReader.h"
#include "drovak/xmlinput/EntityReferences.h"
#include "drovak/xmlinput/ParserErrors.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>

namespace drovak {

namespace {

// libxml2's limit on the nesting of elements below the document element: the
// levels of a fault tree, its top element the first.
const unsigned kMaxTreeDepth = 256;

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// Releases libxml2's global parser state once the document and the context
// are gone, also when reading fails.
struct ParserStateCleanup {
    ParserStateCleanup() = default;
    ParserStateCleanup(const ParserStateCleanup&) = delete;
    ParserStateCleanup& operator=(const ParserStateCleanup&) = delete;
    ~ParserStateCleanup() { xmlCleanupParser(); }
};

// What to add to libxml2's own report of a file it could not read.
std::string unreadableTreeText(xmlParserCtxt& context) {
    const xmlError* error = xmlCtxtGetLastError(&context);
    const bool tooDeep = error != nullptr && error->code == XML_ERR_INTERNAL_ERROR && error->message != nullptr &&
                         std::string(error->message).find("Excessive depth") != std::string::npos;
    if (!tooDeep) return "";
    return "The fault tree nests deeper than " + std::to_string(kMaxTreeDepth) +
           " levels (its top element the first), the most that the XML reader takes.";
}

}  // namespace

DftInput::DftInput(unsigned verbosity) : mVerbosity(verbosity) {}

DftInput::~DftInput() = default;

bool DftInput::parse(const std::string& ratesPath, const std::string& treePath) {
    parseRateFile(ratesPath);
    parseFaultTree(treePath);
    return true;
}

bool DftInput::parseRateFile(const std::string& path) {
    try {
        errno = 0;  // an open that fails without setting it gives no reason, not a stale one
        std::ifstream in(path);
        if (!in) throw unreadableRatesFile(path, errno);
        readDftRates(in, path, mRateMap);
    } catch (const DftInputError& error) {
        exitWithDftInputError(error);
    }
    return true;
}

bool DftInput::parseFaultTree(const std::string& path) {
    if (mVerbosity >= 1) std::cout << "Parsing XML document ..." << std::flush;
    try {
        const ParserStateCleanup cleanup;
        const std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
        if (!context) {
            throw DftInputError(6, "Failed to allocate parser context", DftInputError::STANDARD_ERROR);
        }
        // No network access and no entity substitution: a fault tree needs
        // neither, and both let a file reach beyond itself. The elements
        // that a reference stands for would then be dropped, so a tree with
        // one is refused.
        const EntityReferenceWatch references(*context);
        const std::unique_ptr<xmlDoc, DocumentDeleter> document(
            xmlCtxtReadFile(context.get(), path.c_str(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET));
        // libxml2 has reported what it found wrong; its hint on its depth
        // limit names an option that the user cannot set.
        if (!document) throw DftInputError(5, unreadableTreeText(*context), DftInputError::STANDARD_ERROR);
        const xmlNode& documentElement = getDftDocumentElement(*document);
        if (references.found()) {
            throw DftInputError(1, "Entity reference " + references.describe() + ": entities are not expanded",
                                DftInputError::STANDARD_OUTPUT);
        }
        // An error that the parser went on after leaves the document short
        // of what the file says, such as an entity that is not declared.
        if (parserReportedError(*context)) throw DftInputError(5, "", DftInputError::STANDARD_ERROR);
        resolveDftAttributeValues(*document);
        if (mVerbosity >= 1) std::cout << "finished." << std::endl << "Creating DFT data structure ..." << std::endl;
        mRootElement = createDft(documentElement, mRateMap, mElements);
        if (mVerbosity >= 1) std::cout << "finished." << std::endl;
    } catch (const DftInputError& error) {
        exitWithDftInputError(error);
    }
    return true;
}

}  // namespace drovak
