/*
 * Turns the input files of a model, one SMV file or a fault tree with its rates, into a chain.
 * setFiles stores the paths that parse, clone and getPaths then work from, so it comes first. The
 * caller owns the raw pointer that parse returns.
 */
#include "drovak/InputFiles.h"

#include "drovak/dft2imc/Dft2Imc.h"
#include "drovak/dft2imc/DftInput.h"
#include "drovak/parsers/SMVParser.h"

#include <iostream>

namespace drovak {

InputFiles::~InputFiles() = default;

std::string InputFiles::getExtension(const std::string& path) {
    // The last dot of the whole path counts: "a.b/model" gives "b/model", "model." the empty text.
    const std::string::size_type dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool SMVFiles::setFiles(const std::string& dumpPath) {
    mPath = dumpPath;
    return true;
}

sevrin::ImcInterface* SMVFiles::parse(const LabelMap& labels) const {
    SMVParser parser(0);
    // Held here so that an exception from hideAllActions still frees the chain.
    std::unique_ptr<sevrin::ImcInterface> chain(parser.parse(mPath, labels.getSimpleLabelToIdMap()));
    chain->hideAllActions();
    return chain.release();
}

std::unique_ptr<InputFiles> SMVFiles::clone() const { return std::make_unique<SMVFiles>(*this); }

std::vector<std::string> SMVFiles::getPaths() const { return {mPath}; }

bool DFTFiles::setFiles(const std::string& first, const std::string& second) {
    const std::string firstExtension = getExtension(first);
    const std::string secondExtension = getExtension(second);
    if (firstExtension == kTreeExtension && secondExtension == kRatesExtension) {
        mTreePath = first;
        mRatesPath = second;
    } else if (firstExtension == kRatesExtension && secondExtension == kTreeExtension) {
        mTreePath = second;
        mRatesPath = first;
    } else {
        std::cerr << "Error, unexpected extensions: " << firstExtension << ", " << secondExtension << std::endl;
        // Paths stored by an earlier call stay as they were.
        return false;
    }
    return true;
}

sevrin::ImcInterface* DFTFiles::parse(const LabelMap& labels) const {
    DftInput input(0);
    input.parse(mRatesPath, mTreePath);
    return translateFaultTree(*input.getDftRootElement(), labels.getLabelToIdMap(), mRatesPath).release();
}

std::unique_ptr<InputFiles> DFTFiles::clone() const { return std::make_unique<DFTFiles>(*this); }

// The converter checks its outputs against these paths; one left out could be overwritten.
std::vector<std::string> DFTFiles::getPaths() const { return {mTreePath, mRatesPath}; }

}  // namespace drovak
