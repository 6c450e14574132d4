/*
 * Compares entries by value and takes differences of action sets and of entry vectors.
 */
#include "drovak/dft2imc/ImcAndSynchActions.h"

#include <algorithm>
#include <iterator>

namespace drovak {

bool ImcAndSynchActions::operator==(const ImcAndSynchActions& other) const {
    return imc == other.imc && synchActions == other.synchActions;
}

void removeItemFromVector(std::vector<ImcAndSynchActions>& entries, const ImcAndSynchActions& item) {
    // Drops every entry equal to item; without erase, the vector would keep its old length.
    entries.erase(std::remove(entries.begin(), entries.end(), item), entries.end());
}

ActionSet computeSetDifference(const ActionSet& a, const ActionSet& b) {
    ActionSet difference;
    // std::set_difference needs both ranges sorted alike.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(difference, difference.end()));
    return difference;
}

std::vector<ImcAndSynchActions> computeVectorDifference(const std::vector<ImcAndSynchActions>& a,
                                                        const std::vector<ImcAndSynchActions>& b) {
    std::vector<ImcAndSynchActions> difference;
    for (const ImcAndSynchActions& entry : a) {
        // Linear search by operator==, so neither vector need be sorted; a's order and duplicates
        // stay: {x, x, y} minus {y} gives {x, x}.
        if (std::find(b.begin(), b.end(), entry) == b.end()) difference.push_back(entry);
    }
    return difference;
}

}  // namespace drovak
