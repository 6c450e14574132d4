/*
 * Writes the initial states and the state labels of a chain as text, naming states through a
 * number map that the caller passes in. A lookup in that map may hand out a new number, so the
 * order in which sections use the same map decides what the states are called.
 */
#include "drovak/imc_output/ChainSections.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace imc_output {

void writeInitialStatesOutput(const sevrin::ImcInterface& chain, std::ostream& stream, BigToSmallRangeMap& numbers) {
    stream << "INITIAL_STATES\n";
    std::vector<sevrin::big_int> initialStates(chain.getInitialStatesIteratorBegin(),
                                               chain.getInitialStatesIteratorEnd());
    std::sort(initialStates.begin(), initialStates.end());
    for (const sevrin::big_int& state : initialStates) stream << numbers.get(state) + 1 << '\n';
}

void writeLabOutput(const sevrin::ImcInterface& chain, std::ostream& stream, BigToSmallRangeMap& numbers,
                    const LabelNames& stateLabelNames, bool declaration) {
    assert(stateLabelNames.size() >= chain.getNumberOfStateLabels());
    const std::vector<sevrin::label_type> labels = chain.getOccurringLabels();
    if (declaration) {
        stream << "#DECLARATION\n";
        for (const sevrin::label_type label : labels) {
            const auto name = stateLabelNames.find(label);
            // An occurring label without a name is passed over here, but at() below throws for one
            // that carries a state.
            if (name != stateLabelNames.end()) stream << name->second << ' ';
        }
        stream << "\n#END\n";
    }

    // The chain lists states by label while the lines go by state, so the labels are regrouped
    // first. States without a label are not looked up and get no number here.
    std::map<sevrin::big_int, std::vector<sevrin::label_type>> labelsByState;
    for (const sevrin::label_type label : labels) {
        const auto end = chain.getStatesWithLabelIteratorEnd();
        for (auto state = chain.getStatesWithLabelIteratorBegin(label); state != end; ++state) {
            labelsByState[numbers.get(*state)].push_back(label);
        }
    }
    for (const auto& entry : labelsByState) {
        stream << entry.first + 1;
        for (const sevrin::label_type label : entry.second) {
            assert(stateLabelNames.count(label) > 0 && "every label that carries a state has a name");
            stream << ' ' << stateLabelNames.at(label);
        }
        stream << '\n';
    }
}

}  // namespace imc_output
