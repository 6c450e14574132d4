#include "drovak/outputs/ModelCreation.h"

ModelCreation::ModelCreation(OutputFormatType type, const sevrin::ImcInterface& chain)
    : mWriter(CreateOutput::initialize(type)), mChain(chain), mStatus(1) {}

ModelCreation::~ModelCreation() = default;

void ModelCreation::setProperty(unsigned index, const sevrin::Formula& formula) {
    mWriter->setBaseName(index);
    mWriter->setFormula(formula);
}

void ModelCreation::setFileNumber(unsigned number) { mWriter->setBaseName(number); }

void ModelCreation::setRunFiles(RunFiles* files) { mWriter->setRunFiles(files); }

bool ModelCreation::isSupported() const { return mWriter->isSupported(mChain); }

void ModelCreation::create(const std::string& folder, const imc_output::LabelNames& labelNames) {
    if (!isSupported()) return;
    // A file that could not be written completely (a full disk, a file that
    // could not be opened after others were) fails the whole format.
    if (mWriter->createFiles(folder) && mWriter->writeOutput(mChain, labelNames) && mWriter->closeFiles()) {
        mStatus = 0;
        return;
    }
    mWriter->discardOpenedFiles();
}

unsigned ModelCreation::getStatus() const { return mStatus; }

std::string ModelCreation::getBasename() const { return mWriter->getBaseName(); }
