#ifndef DROVAK_DFT2IMC_DFTINPUT_H
#define DROVAK_DFT2IMC_DFTINPUT_H

// Reader of a dynamic fault tree: a rates file (see DftRatesReader.h) and an
// XML file of gates and basic events (see DftXmlReader.h). The converter
// cannot go on without its model, so every input error ends the process:
// status 102 when the rates file cannot be read, 5 when the fault-tree file
// cannot be read as XML (the parser reported an error, also one that it went
// on after), 6 when it has no document element or no XML parser can be made,
// 1 for errors in the content of either file. Content errors
// are reported on standard output, the others on standard error.

#include "drovak/dft2imc/DftElement.h"
#include "drovak/dft2imc/DftRatesReader.h"

#include <memory>
#include <string>
#include <vector>

namespace drovak {

class DftInput {
public:
    // At verbosity 1 or more the fault-tree step reports its progress on
    // standard output.
    explicit DftInput(unsigned verbosity);
    virtual ~DftInput();
    DftInput(const DftInput&) = delete;
    DftInput& operator=(const DftInput&) = delete;

    // The rates file first, then the fault tree; returns true or ends the
    // process.
    bool parse(const std::string& ratesPath, const std::string& treePath);
    bool parseRateFile(const std::string& path);
    bool parseFaultTree(const std::string& path);

    // Null until a fault tree is read. Elements stay valid while the reader
    // exists, also when another tree is read.
    const DftElement* getDftRootElement() const { return mRootElement; }
    const DftRateMap& getRateMap() const { return mRateMap; }

private:
    DftRateMap mRateMap;
    DftElement* mRootElement = nullptr;
    unsigned mVerbosity;
    std::vector<std::unique_ptr<DftElement>> mElements;
};

}  // namespace drovak

#endif
