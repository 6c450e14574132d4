#ifndef DROVAK_OUTPUTS_MRMCOUTPUT_H
#define DROVAK_OUTPUTS_MRMCOUTPUT_H

#include "drovak/imc_output/BigToSmallRangeMap.h"
#include "drovak/outputs/CreateOutput.h"

#include "sevrin/Formula.h"

// The three input files of the Markov reward model checker MRMC: ".tra"
// (Markovian transitions), ".lab" (label declaration and state labels) and
// ".init" (initial states). States are numbered densely from 1: the initial
// states first, then the ends of the transitions, then the labelled states.
// A chain with a label that MRMC cannot read (empty, or with a blank or a
// control character) is not written: the ".lab" file would show it as other
// labels or none.
class MRMCOutput : public CreateOutput {
public:
    MRMCOutput();
    ~MRMCOutput() override;

    bool createFiles(const std::string& folder) override;
    bool writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) override;
    bool closeFiles() override;
    void setFormula(const sevrin::Formula& formula) override;
    // MRMC takes neither action transitions nor expected-time or long-run
    // average formulas.
    bool isSupported(const sevrin::ImcInterface& chain) const override;

    void writeTraOutput(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers);

private:
    // Whether MRMC can read every label that the ".lab" file would name; the
    // first that it cannot is named on standard error.
    bool labelsAreReadable(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) const;

    sevrin::Formula mFormula;
    OutputFileStream mTraFileStream;
    OutputFileStream mLabFileStream;
    OutputFileStream mInitStatesFileStream;
};

#endif
