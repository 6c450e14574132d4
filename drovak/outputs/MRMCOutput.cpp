#include "drovak/outputs/MRMCOutput.h"

#include "drovak/imc_output/RateText.h"
#include "drovak/imc_output/TransitionMaps.h"

#include <cassert>

namespace {

constexpr int kTraDecimals = 16;

}  // namespace

MRMCOutput::MRMCOutput() : CreateOutput(OFT_MRMC) {}

MRMCOutput::~MRMCOutput() = default;

bool MRMCOutput::createFiles(const std::string& folder) {
    return checkDirectory(folder) && createAndOpenFile(folder, ".tra", mTraFileStream) &&
           createAndOpenFile(folder, ".lab", mLabFileStream) &&
           createAndOpenFile(folder, ".init", mInitStatesFileStream);
}

bool MRMCOutput::writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) {
    assert(mTraFileStream.is_open());
    assert(mLabFileStream.is_open());
    assert(mInitStatesFileStream.is_open());
    imc_output::BigToSmallRangeMap numbers;
    imc_output::writeInitialStatesOutput(chain, mInitStatesFileStream, numbers);
    writeTraOutput(chain, numbers);
    imc_output::writeLabOutput(chain, mLabFileStream, numbers, labelNames, true);
    return true;
}

bool MRMCOutput::closeFiles() { return closeOpenedFiles(); }

void MRMCOutput::setFormula(const sevrin::Formula& formula) { mFormula = formula; }

bool MRMCOutput::isSupported(const sevrin::ImcInterface& chain) const {
    if (chain.checkHasActionTransitions()) return false;
    if (mFormula.empty()) return true;
    const sevrin::FormulaNodeType type = mFormula.getType();
    return type != sevrin::FN_ET && type != sevrin::FN_LRA;
}

void MRMCOutput::writeTraOutput(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers) {
    mTraFileStream << "STATES " << chain.getNumberOfActiveStates() << '\n';
    mTraFileStream << "TRANSITIONS " << chain.getNumberOfMarkovianTransitions() << '\n';
    imc_output::MarkovianTransitionListMap transitions = imc_output::getMarkovianTransitionsMap(chain, numbers);
    imc_output::sortTransitionsInMarkovianTransitionListMap(transitions);
    for (const auto& entry : transitions) {
        for (const imc_output::StateRatePair& transition : entry.second) {
            mTraFileStream << entry.first + 1 << ' ' << transition.state + 1 << ' ';
            imc_output::writeRate(mTraFileStream, transition.rate, kTraDecimals);
            mTraFileStream << '\n';
        }
    }
}
