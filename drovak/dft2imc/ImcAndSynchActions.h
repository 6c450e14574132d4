#ifndef DROVAK_DFT2IMC_IMCANDSYNCHACTIONS_H
#define DROVAK_DFT2IMC_IMCANDSYNCHACTIONS_H

// The work list of the fault-tree translation: chains still to be composed,
// each with the visible actions that it has yet to be matched on with the
// other chains.

#include "sevrin/BigInt.h"
#include "sevrin/ImcInterface.h"

#include <set>
#include <vector>

namespace drovak {

typedef std::set<sevrin::big_int> ActionSet;

struct ImcAndSynchActions {
    sevrin::ImcInterface* imc;  // not owned
    ActionSet synchActions;

    bool operator==(const ImcAndSynchActions& other) const;
    bool operator!=(const ImcAndSynchActions& other) const { return !(*this == other); }
};

// Removes every entry equal to item.
void removeItemFromVector(std::vector<ImcAndSynchActions>& entries, const ImcAndSynchActions& item);

// a \ b.
ActionSet computeSetDifference(const ActionSet& a, const ActionSet& b);

// The entries of a that are not in b, in the order of a.
std::vector<ImcAndSynchActions> computeVectorDifference(const std::vector<ImcAndSynchActions>& a,
                                                        const std::vector<ImcAndSynchActions>& b);

}  // namespace drovak

#endif
