#include "drovak/outputs/Intermediates.h"

#include "drovak/outputs/ModelCreation.h"

#include <cassert>
#include <cstdlib>
#include <iostream>

Intermediates::~Intermediates() = default;

void Intermediates::setWorkingDirectory(const std::string& folder) { mWorkingDirectory = folder; }

void Intermediates::setLabelMap(const LabelMap& labelMap) { mLabelMap = labelMap; }

void Intermediates::setRunFiles(RunFiles* files) { mRunFiles = files; }

bool Intermediates::createIntermediateForLabelSet(const sevrin::ImcInterface& chain,
                                                  const boost::dynamic_bitset<>& labelSet) {
    if (labelSet.none()) {
        std::cerr << "Attempting creation of a model file for an empty label set." << std::endl;
        std::exit(1);
    }
    const imc_output::LabelNames inputLabels = mLabelMap.getIdToInputLabelMap();
    const auto recorded = mLabelSets.find(labelSet);
    if (recorded != mLabelSets.end()) {
        // Written again under its recorded name, so that the name listed for
        // the set is the file written for it. A set whose file fails to be
        // written again is listed no more, and its number is not handed out
        // again.
        std::string baseName;
        if (!writeIrFile(chain, inputLabels, recorded->second.fileNumber, baseName)) mLabelSets.erase(recorded);
        return true;
    }
    // Only a file that was written is listed; a failed one leaves its number
    // to the next label set.
    std::string baseName;
    if (writeIrFile(chain, inputLabels, mNextFileNumber, baseName)) {
        mLabelSets.emplace(labelSet, RecordedFile{mNextFileNumber, baseName});
        ++mNextFileNumber;
    }
    return true;
}

std::string Intermediates::writeIrToFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) {
    std::string baseName;
    writeIrFile(chain, labelNames, mNextFileNumber, baseName);
    return baseName;
}

bool Intermediates::writeIrFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames,
                                unsigned fileNumber, std::string& baseName) {
    ModelCreation creation(OFT_IR, chain);
    creation.setFileNumber(fileNumber);
    creation.setRunFiles(mRunFiles);
    creation.create(mWorkingDirectory, labelNames);
    baseName = creation.getBasename();
    return creation.getStatus() == 0;
}

unsigned Intermediates::nrNonFullModelIrs() const { return unsigned(mLabelSets.size()); }

void Intermediates::writeIrsToFile(std::ostream& stream) const {
    const imc_output::LabelNames inputLabels = mLabelMap.getIdToInputLabelMap();
    for (const auto& entry : mLabelSets) {
        assert(!entry.first.none());
        std::string irKey;
        const char* separator = "";
        for (auto id = entry.first.find_first(); id != boost::dynamic_bitset<>::npos; id = entry.first.find_next(id)) {
            irKey += separator + inputLabels.at(sevrin::label_type(id));
            separator = ",";
        }
        assert(irKey.size() > 0);
        stream << irKey << ':' << entry.second.baseName << '\n';
    }
}
