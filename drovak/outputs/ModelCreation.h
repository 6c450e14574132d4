#ifndef DROVAK_OUTPUTS_MODELCREATION_H
#define DROVAK_OUTPUTS_MODELCREATION_H

#include "drovak/imc_output/ChainSections.h"
#include "drovak/outputs/CreateOutput.h"
#include "drovak/outputs/OutputFormatType.h"

#include "sevrin/Formula.h"
#include "sevrin/ImcInterface.h"

#include <memory>
#include <string>

// One attempt to write one chain in one format, with its status: 1 until the
// chain has been written completely, then 0. A failed attempt puts no file in
// place before every file of the format is complete; what it did not write
// stays as it was.
class ModelCreation {
public:
    // Any value other than a single format ends the program with exit code
    // 50. The chain must outlive the attempt.
    ModelCreation(OutputFormatType type, const sevrin::ImcInterface& chain);
    virtual ~ModelCreation();
    ModelCreation(const ModelCreation&) = delete;
    ModelCreation& operator=(const ModelCreation&) = delete;

    // Base name "rudiz2uve_" + index; the writer gets the formula.
    void setProperty(unsigned index, const sevrin::Formula& formula);
    // Base name "rudiz2uve_" + number.
    void setFileNumber(unsigned number);
    // The files of the run that the attempt may not write over, and to which
    // it adds its own; not owned.
    void setRunFiles(RunFiles* files);
    bool isSupported() const;
    // Writes the chain into the folder, naming labels by `labelNames`.
    void create(const std::string& folder, const imc_output::LabelNames& labelNames);
    unsigned getStatus() const;
    // Without folder and extension.
    std::string getBasename() const;

private:
    std::unique_ptr<CreateOutput> mWriter;
    const sevrin::ImcInterface& mChain;
    unsigned mStatus;
};

#endif
