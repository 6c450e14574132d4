/*
 * Writes a chain of Markovian transitions as three files: transitions, labels and initial states.
 * The files must be open before writeOutput, which tests all label names first so that a refusal
 * leaves nothing written to any of them. One number map then passes through the three writing
 * steps, so a state has the same number in each file. writeOutput does not ask isSupported itself;
 * that is left to the caller.
 */
#include "drovak/outputs/MRMCOutput.h"

#include "drovak/imc_output/RateText.h"
#include "drovak/imc_output/TransitionMaps.h"

#include <cassert>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr int kTraDecimals = 16;

// Takes an unsigned char so that bytes from 0x80 up, as in UTF-8 names, are not negative and thus
// below 0x20; they pass as readable.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Why MRMC cannot read the label, or empty when it can: a ".lab" line is a
// state and its labels parted by blanks, so a label is not empty and holds
// no blank and nothing that would end or break its line.
std::string unreadable(const std::string& label) {
    if (label.empty()) return "which is empty";
    for (const unsigned char c : label) {
        if (c == ' ') return "which holds a blank";
        // Tested before isControl, which is true for a tab as well, so that the message can name
        // it.
        if (c == '\t') return "which holds a tab";
        if (isControl(c)) return "which holds a control character";
    }
    return "";
}

// The label as a message shows it: control characters written out.
std::string shown(const std::string& label) {
    std::string text;
    for (const unsigned char c : label) {
        if (c == '\t') {
            text += "\\t";
        } else if (c == '\r') {
            text += "\\r";
        } else if (isControl(c)) {
            // Room for a backslash, "x", two hexadecimal digits and the closing null: byte 0x1b
            // becomes "\x1b".
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(c));
            text += escape;
        } else {
            text += char(c);
        }
    }
    return text;
}

}  // namespace

MRMCOutput::MRMCOutput() : CreateOutput(OFT_MRMC) {}

MRMCOutput::~MRMCOutput() = default;

bool MRMCOutput::createFiles(const std::string& folder) {
    // The first failure ends the chain of calls, so no further file is created after it.
    return checkDirectory(folder) && createAndOpenFile(folder, ".tra", mTraFileStream) &&
           createAndOpenFile(folder, ".lab", mLabFileStream) &&
           createAndOpenFile(folder, ".init", mInitStatesFileStream);
}

bool MRMCOutput::writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) {
    assert(mTraFileStream.is_open());
    assert(mLabFileStream.is_open());
    assert(mInitStatesFileStream.is_open());
    if (!labelsAreReadable(chain, labelNames)) return false;
    imc_output::BigToSmallRangeMap numbers;
    // The initial states come first so that they take the lowest numbers, as in the other writers
    // that share this map type; moving a step would renumber states.
    imc_output::writeInitialStatesOutput(chain, mInitStatesFileStream, numbers);
    writeTraOutput(chain, numbers);
    imc_output::writeLabOutput(chain, mLabFileStream, numbers, labelNames, true);
    return true;
}

bool MRMCOutput::closeFiles() { return closeOpenedFiles(); }

bool MRMCOutput::labelsAreReadable(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) const {
    // The labels that the ".lab" file would name.
    for (const sevrin::label_type label : chain.getOccurringLabels()) {
        const auto name = labelNames.find(label);
        // A label without a name is passed over and does not stop the output.
        if (name == labelNames.end()) continue;
        const std::string why = unreadable(name->second);
        if (why.empty()) continue;
        std::cerr << "Could not write " << mLabFileStream.getPath() << ": MRMC cannot read the label '"
                  << shown(name->second) << "', " << why << std::endl;
        return false;
    }
    return true;
}

void MRMCOutput::setFormula(const sevrin::Formula& formula) { mFormula = formula; }

bool MRMCOutput::isSupported(const sevrin::ImcInterface& chain) const {
    // The ".tra" lines have room for a source, a target and a rate, but not for an action.
    if (chain.checkHasActionTransitions()) return false;
    // Without a formula the chain alone decides, and the type is not asked for.
    if (mFormula.empty()) return true;
    const sevrin::FormulaNodeType type = mFormula.getType();
    return type != sevrin::FN_ET && type != sevrin::FN_LRA;
}

void MRMCOutput::writeTraOutput(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers) {
    // Both counts come from the chain itself and stand ahead of the transition lines.
    mTraFileStream << "STATES " << chain.getNumberOfActiveStates() << '\n';
    mTraFileStream << "TRANSITIONS " << chain.getNumberOfMarkovianTransitions() << '\n';
    imc_output::MarkovianTransitionListMap transitions = imc_output::getMarkovianTransitionsMap(chain, numbers);
    imc_output::sortTransitionsInMarkovianTransitionListMap(transitions);
    for (const auto& entry : transitions) {
        for (const imc_output::StateRatePair& transition : entry.second) {
            // Numbers from 0 are written from 1: a transition from 0 to 2 starts its line with "1
            // 3", followed by the rate.
            mTraFileStream << entry.first + 1 << ' ' << transition.state + 1 << ' ';
            imc_output::writeRate(mTraFileStream, transition.rate, kTraDecimals);
            mTraFileStream << '\n';
        }
    }
}
