#ifndef DROVAK_OUTPUTS_IMCOUTPUT_H
#define DROVAK_OUTPUTS_IMCOUTPUT_H

// The writers of the IMCA input file (".ma") and of the converter's
// intermediate file (".ir"), which share the sections of initial states and
// transitions. States are named "s" with their dense numbers plus 1: initial
// states first, then the ends of the action transitions, then those of the
// Markovian transitions, last the goal states (".ma") or the labelled states
// (".ir"). Actions keep the chain's own numbers.

#include "drovak/imc_output/BigToSmallRangeMap.h"
#include "drovak/outputs/CreateOutput.h"

#include "sevrin/Formula.h"

#include <sstream>
#include <string>

class IMCOutput : public CreateOutput {
public:
    IMCOutput(OutputFormatType type, const std::string& extension);
    ~IMCOutput() override;

    bool createFiles(const std::string& folder) override;
    bool closeFiles() override;

    // "#INITIALS" and the initial states in the chain's order, into the file.
    bool writeInitialStates(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers);
    // "#TRANSITIONS" and, per source in ascending number, its Markovian
    // transitions after a "!" line, then its action transitions, into the
    // buffer: the transitions are numbered before the file's later sections.
    bool obtainTransitions(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers);
    // Appends the buffer to the file.
    bool writeTransitions();

protected:
    OutputFileStream mFileStream;

private:
    std::ostringstream mTransitionBuffer;
    std::string mExtension;
};

class IMCAOutput : public IMCOutput {
public:
    IMCAOutput();

    // False, writing nothing, for a formula that IMCA does not take.
    bool writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) override;
    void setFormula(const sevrin::Formula& formula) override;
    // IMCA takes every formula except time-bounded untils with a lower bound
    // above 0 over a label on the left and untils that nest another until. A
    // writer without a formula has no goal states and takes nothing.
    bool isSupported(const sevrin::ImcInterface& chain) const override;

    // "#GOALS" and the states that satisfy the formula, in the order the
    // chain returns them; their count goes to standard output.
    bool writeGoalStates(const sevrin::ImcInterface& chain, imc_output::BigToSmallRangeMap& numbers);

private:
    sevrin::Formula mFormula;
};

class IROutput : public IMCOutput {
public:
    IROutput();

    // The initial states, "#LABELING" with one line per labelled state, and
    // the transitions.
    bool writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) override;
};

#endif
