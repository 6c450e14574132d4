#ifndef DROVAK_OUTPUTS_DOTOUTPUT_H
#define DROVAK_OUTPUTS_DOTOUTPUT_H

#include "drovak/outputs/CreateOutput.h"

// The chain as a Graphviz graph (".dot"): one node per active state, labelled
// with its number and the names of its labels, then the Markovian edges
// labelled with their rates and the action edges labelled with their actions.
// States and actions keep the chain's own numbers. Every chain is written; a
// quote mark or backslash in a label's name is escaped with a backslash, so
// that the name shows as it is.
class DOTOutput : public CreateOutput {
public:
    DOTOutput();
    ~DOTOutput() override;

    bool createFiles(const std::string& folder) override;
    bool writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) override;
    bool closeFiles() override;

    bool writeDotFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames);

private:
    OutputFileStream mFileStream;
};

#endif
