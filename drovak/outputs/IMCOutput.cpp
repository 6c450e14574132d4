/*
 * Writes a chain as text in sections: initial states, then goal states or labels, then
 * transitions. One number map is handed through all steps of a writeOutput call, and the order of
 * these steps decides which number a state gets. Transitions are therefore numbered and collected
 * in a string buffer before the middle section is written, and appended to the file last. The two
 * derived writers share these steps and supply the middle section themselves.
 */
#include "drovak/outputs/IMCOutput.h"

#include "drovak/imc_output/ChainSections.h"
#include "drovak/imc_output/RateText.h"
#include "drovak/imc_output/TransitionMaps.h"

#include <iostream>
#include <vector>

namespace {

constexpr int kRateDecimals = 6;

}  // namespace

IMCOutput::IMCOutput(OutputFormatType type, const std::string& extension)
    : CreateOutput(type), mExtension(extension) {}

IMCOutput::~IMCOutput() = default;

bool IMCOutput::createFiles(const std::string& folder) {
    return checkDirectory(folder) && createAndOpenFile(folder, mExtension, mFileStream);
}

bool IMCOutput::closeFiles() { return closeOpenedFiles(); }

bool IMCOutput::writeInitialStates(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers) {
    mFileStream << "#INITIALS\n";
    const auto end = chain.getInitialStatesIteratorEnd();
    for (auto state = chain.getInitialStatesIteratorBegin(); state != end; ++state) {
        mFileStream << 's' << numbers.get(*state) + 1 << '\n';
    }
    return true;
}

bool IMCOutput::obtainTransitions(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers) {
    mTransitionBuffer << "#TRANSITIONS\n";
    // Keys are numbers from 0, names count from 1. Source 0 with a Markovian transition to 1 and
    // action 3 to state 2 gives "s1 !" and "* s2" with the rate, then "s1 a3" and "* s3 1.0".
    for (const auto& entry : imc_output::getTransitionsMap(chain, numbers)) {
        const sevrin::big_int source = entry.first + 1;
        const std::vector<imc_output::StateRatePair>& rates = entry.second.first;
        // All rates of a source share one "!" line; a source with only action transitions gets
        // none.
        if (!rates.empty()) {
            mTransitionBuffer << 's' << source << " !\n";
            for (const imc_output::StateRatePair& rate : rates) {
                mTransitionBuffer << "* s" << rate.state + 1 << ' ';
                imc_output::writeRate(mTransitionBuffer, rate.rate, kRateDecimals);
                mTransitionBuffer << '\n';
            }
        }
        for (const imc_output::StateActionPair& action : entry.second.second) {
            mTransitionBuffer << 's' << source << " a" << action.action << '\n';
            mTransitionBuffer << "* s" << action.state + 1 << " 1.0\n";
        }
    }
    return true;
}

bool IMCOutput::writeTransitions() {
    // Call this once per writer: the buffer is copied, not emptied, so a second call would repeat
    // the transitions.
    mFileStream << mTransitionBuffer.str();
    return true;
}

IMCAOutput::IMCAOutput() : IMCOutput(OFT_IMCA, ".ma") {}

bool IMCAOutput::writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames&) {
    if (!isSupported(chain)) return false;
    imc_output::BigToSmallRangeMap numbers;
    writeInitialStates(chain, numbers);
    obtainTransitions(chain, numbers);
    // Has to follow obtainTransitions: a goal state that is not initial would otherwise take a
    // number ahead of the transitions' ends.
    writeGoalStates(chain, numbers);
    writeTransitions();
    return true;
}

void IMCAOutput::setFormula(const sevrin::Formula& formula) { mFormula = formula; }

bool IMCAOutput::isSupported(const sevrin::ImcInterface&) const {
    if (mFormula.empty()) return false;
    // The bound and the nesting matter for FN_PU alone. With a lower bound of 2 the left side must
    // be FN_BOOLEAN; with 0 only the nesting is tested.
    if (mFormula.getType() != sevrin::FN_PU) return true;
    if (mFormula.getLowerBound() > 0 && mFormula.lhsType() != sevrin::FN_BOOLEAN) return false;
    return !mFormula.hasNestedPUNode();
}

bool IMCAOutput::writeGoalStates(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers) {
    mFileStream << "#GOALS\n";
    const std::vector<sevrin::big_int> goals = chain.getStatesSatisfyingFormula(mFormula);
    std::cout << "Number of goal states:" << goals.size() << std::endl;
    for (const sevrin::big_int& state : goals) mFileStream << 's' << numbers.get(state) + 1 << '\n';
    return true;
}

IROutput::IROutput() : IMCOutput(OFT_IR, ".ir") {}

bool IROutput::writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) {
    imc_output::BigToSmallRangeMap numbers;
    writeInitialStates(chain, numbers);
    obtainTransitions(chain, numbers);
    mFileStream << "#LABELING\n";
    imc_output::writeLabOutput(chain, mFileStream, numbers, labelNames, false);
    writeTransitions();
    return true;
}
