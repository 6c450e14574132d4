/*
 * Loads the failure rates and then the fault tree into the object's members, ending the process on
 * an input error in either file. The rates have to come first, because createDft looks to the
 * filled rate map when it builds the elements. Errors travel as DftInputError and are caught
 * within each step, so the returned value is true whenever there is one.
 */
#include "drovak/dft2imc/DftInput.h"

#include "drovak/dft2imc/DftInputError.h"
#include "drovak/dft2imc/DftXmlReader.h"

#include <libxml/parser.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>

namespace drovak {

namespace {

// Releases libxml2's global parser state once the document and the context
// are gone, also when reading fails.
struct ParserStateCleanup {
    ParserStateCleanup() = default;
    ParserStateCleanup(const ParserStateCleanup&) = delete;
    ParserStateCleanup& operator=(const ParserStateCleanup&) = delete;
    ~ParserStateCleanup() { xmlCleanupParser(); }
};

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
        // Declared before document and so destroyed after it, also when an exception unwinds the
        // block.
        const ParserStateCleanup cleanup;
        const DftDocument document = readDftDocument(path);
        if (mVerbosity >= 1) std::cout << "finished." << std::endl << "Creating DFT data structure ..." << std::endl;
        // The document ends with this block, while the elements stay in mElements.
        mRootElement = createDft(getDftDocumentElement(*document), mRateMap, mElements);
        if (mVerbosity >= 1) std::cout << "finished." << std::endl;
    } catch (const DftInputError& error) {
        // Unwinding has already freed the document and the parser state here.
        exitWithDftInputError(error);
    }
    return true;
}

}  // namespace drovak
