#ifndef DROVAK_IMC_OUTPUT_CHAINSECTIONS_H
#define DROVAK_IMC_OUTPUT_CHAINSECTIONS_H

// Sections that several file formats share: the initial states and the state
// labels, with states named by their dense numbers plus 1.

#include "drovak/imc_output/BigToSmallRangeMap.h"

#include "sevrin/ImcInterface.h"

#include <map>
#include <ostream>
#include <string>

namespace imc_output {

// Label id -> the name that the written files show.
typedef std::map<sevrin::label_type, std::string> LabelNames;

// "INITIAL_STATES", then one line per initial state in ascending state number.
void writeInitialStatesOutput(const sevrin::ImcInterface& chain, std::ostream& stream, BigToSmallRangeMap& numbers);

// One line per labelled state in ascending dense number: the number, then one
// blank and the name of each of its labels in the order of the chain's
// occurring labels. With `declaration` the lines are preceded by
// "#DECLARATION", the names of the occurring labels each followed by a blank,
// and "#END". The names must cover every label id that carries a state.
void writeLabOutput(const sevrin::ImcInterface& chain, std::ostream& stream, BigToSmallRangeMap& numbers,
                    const LabelNames& stateLabelNames, bool declaration);

}  // namespace imc_output

#endif
