/*
 * Writes a chain as one Graphviz digraph: a node for each active state, then an edge for each
 * Markovian and each action transition. Nodes and edges both build their names from "s" and the
 * chain's own state number, which is what ties them together. The base class checks the folder,
 * opens the file and puts it in place, so createFiles must succeed before writeOutput, and
 * closeFiles comes last.
 */
#include "drovak/outputs/DOTOutput.h"

#include <cassert>
#include <map>
#include <string>
#include <vector>

namespace {

// The text inside a DOT string as it is to be shown: a quote mark would end
// the string, and a backslash would begin one of Graphviz's escapes.
std::string dotText(const std::string& text) {
    // Example: the name a"b\c becomes a\"b\\c, which Graphviz shows as a"b\c again.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

DOTOutput::DOTOutput() : CreateOutput(OFT_DOT) {}

DOTOutput::~DOTOutput() = default;

bool DOTOutput::createFiles(const std::string& folder) {
    // The folder comes first, since the file is opened inside it; if that fails, no file is
    // opened.
    return checkDirectory(folder) && createAndOpenFile(folder, ".dot", mFileStream);
}

bool DOTOutput::writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) {
    return writeDotFile(chain, labelNames);
}

bool DOTOutput::closeFiles() { return closeOpenedFiles(); }

bool DOTOutput::writeDotFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) {
    mFileStream << "digraph IMC {\n";

    // The chain lists states by label, but a node needs all its labels at once, so they are
    // collected before any node is written.
    std::map<sevrin::big_int, std::vector<sevrin::label_type>> labelsByState;
    for (const sevrin::label_type label : chain.getOccurringLabels()) {
        const auto end = chain.getStatesWithLabelIteratorEnd();
        for (auto state = chain.getStatesWithLabelIteratorBegin(label); state != end; ++state) {
            labelsByState[*state].push_back(label);
        }
    }

    // "\n" inside a label is Graphviz's line break: one line per entry.
    const auto statesEnd = chain.getActiveStatesIteratorEnd();
    for (auto state = chain.getActiveStatesIteratorBegin(); state != statesEnd; ++state) {
        // State 3 with the labels up and ok gives s3 [label="3:\nup,\nok,\n"], where each \n is a
        // backslash and an n in the file.
        mFileStream << 's' << *state << " [label=\"" << *state << ":\\n";
        const auto labels = labelsByState.find(*state);
        if (labels != labelsByState.end()) {
            for (const sevrin::label_type label : labels->second) {
                assert(labelNames.count(label) > 0 && "every label that carries a state has a name");
                // Only the name is escaped; the line break after it must keep its single
                // backslash.
                mFileStream << dotText(labelNames.at(label)) << ",\\n";
            }
        }
        mFileStream << "\"]\n";
    }

    const auto ratesEnd = chain.getMarkovianTransitionsIteratorEnd();
    for (auto t = chain.getMarkovianTransitionsIteratorBegin(); t != ratesEnd; ++t) {
        mFileStream << 's' << t->source << " -> s" << t->target << " [label=\"" << t->rate << "\"];\n";
    }
    const auto actionsEnd = chain.getActionTransitionsIteratorEnd();
    for (auto t = chain.getActionTransitionsIteratorBegin(); t != actionsEnd; ++t) {
        // The brackets tell an action number from a rate, which is written bare.
        mFileStream << 's' << t->source << " -> s" << t->target << " [label=\"\\[" << t->action << "\\]\"];\n";
    }

    mFileStream << "}\n";
    // Stream errors are not looked at here; a file that could not be written completely makes
    // closeFiles return false.
    return true;
}
