#include "drovak/outputs/Intermediates.h"

#include "drovak/outputs/ModelCreation.h"

#include <cassert>
#include <cstdlib>
#include <iostream>

Intermediates::~Intermediates() = default;

void Intermediates::setWorkingDirectory(const std::string& folder) { mWorkingDirectory = folder; }

void Intermediates::setLabelMap(const LabelMap& labelMap) { mLabelMap = labelMap; }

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
        // the set is the file written for it.
        writeIrToFile(chain, inputLabels, recorded->second.fileNumber);
        return true;
    }
    const unsigned fileNumber = nrNonFullModelIrs() + 1;
    mLabelSets.emplace(labelSet, RecordedFile{fileNumber, writeIrToFile(chain, inputLabels, fileNumber)});
    return true;
}

std::string Intermediates::writeIrToFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) {
    return writeIrToFile(chain, labelNames, nrNonFullModelIrs() + 1);
}

std::string Intermediates::writeIrToFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames,
                                         unsigned fileNumber) {
    ModelCreation creation(OFT_IR, chain);
    creation.setFileNumber(fileNumber);
    creation.create(mWorkingDirectory, labelNames);
    return creation.getBasename();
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
