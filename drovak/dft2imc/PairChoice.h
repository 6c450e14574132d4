#ifndef DROVAK_DFT2IMC_PAIRCHOICE_H
#define DROVAK_DFT2IMC_PAIRCHOICE_H

// The choice of the next two chains of the translation's work list to
// compose: the pair whose composition lets the largest share of its
// transitions be hidden, that is those of the actions that no other entry
// uses. What the choice reads of a chain is counted once, when its entry is
// made, and actions are small numbers, so that a choice among n entries
// takes about n^2 / 2 steps whatever the chains.

#include "drovak/dft2imc/ImcAndSynchActions.h"

#include "sevrin/ImcInterface.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace drovak {

struct CountedEntry {
    sevrin::ImcInterface* imc;  // not owned
    // The synchronisation actions, ascending; element ids, so they fit.
    std::vector<unsigned> actions;
    // Per action: the number of its action transitions.
    std::vector<double> transitionsByAction;
    // Action and Markovian transitions.
    double transitions;
};

CountedEntry countEntry(sevrin::ImcInterface& imc, const ActionSet& actions);

// The positions (first < second) of the pair: at once the first pair in
// list order without any transition; otherwise the pair of the largest
// value (transitions of the actions that only the pair uses, in both
// chains, divided by all transitions of both, halved), the first in list
// order among equal values. At least two entries.
std::pair<std::size_t, std::size_t> choosePair(const std::vector<CountedEntry>& entries);

}  // namespace drovak

#endif
