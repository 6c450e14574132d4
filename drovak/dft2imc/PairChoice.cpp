/*
 * Picks the two entries of a work list to compose next. countEntry reads a chain's counts once and
 * keeps them as doubles; choosePair works on these numbers alone and does not go back to a chain.
 * It first files each action's transitions by the entries that use the action, then scores the
 * pairs from those sums, so that scoring a pair needs no search through action lists.
 */
#include "drovak/dft2imc/PairChoice.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <unordered_map>

namespace drovak {

CountedEntry countEntry(sevrin::ImcInterface& imc, const ActionSet& actions) {
    CountedEntry entry{&imc, {}, {}, 0.0};
    const std::vector<sevrin::big_int> list(actions.begin(), actions.end());
    for (const sevrin::big_int& action : list) {
        // Checked before the conversion, because get_ui would silently keep only the low bits of a
        // number that is too large.
        if (!action.fits_uint_p() || action < 0) throw std::out_of_range("action beyond the element ids");
        entry.actions.push_back(unsigned(action.get_ui()));
    }
    // choosePair reads actions and transitionsByAction with one index, so the counts have to come
    // in the order of list.
    for (const sevrin::big_int& count : imc.getNumbersOfActionTransitionsByActions(list)) {
        entry.transitionsByAction.push_back(count.get_d());
    }
    entry.transitions =
        sevrin::big_int(imc.getNumberOfActionTransitions() + imc.getNumberOfMarkovianTransitions()).get_d();
    return entry;
}

std::pair<std::size_t, std::size_t> choosePair(const std::vector<CountedEntry>& entries) {
    assert(entries.size() >= 2);
    const std::size_t n = entries.size();
    std::size_t firstEmpty = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (entries[i].transitions != 0.0) continue;
        // Past this loop at most one entry has no transitions, so the sum that a pair's value is
        // divided by is above zero.
        if (firstEmpty < n) return {firstEmpty, i};
        firstEmpty = i;
    }

    // An action counts for a pair when the pair holds all its users: its
    // only user (then it counts for every pair with that entry), or both of
    // its two users.
    struct Users {
        unsigned count = 0;
        std::size_t first = 0, second = 0;
    };
    std::unordered_map<unsigned, Users> users;
    for (std::size_t i = 0; i < n; ++i) {
        for (const unsigned action : entries[i].actions) {
            // Entries are visited in ascending order, so first < second. A third user overwrites
            // second, which does no harm because only counts of 1 and 2 are read. An action listed
            // twice in one entry would wrongly count as two users.
            Users& u = users[action];
            (u.count == 0 ? u.first : u.second) = i;
            ++u.count;
        }
    }
    // Counts are whole numbers, which doubles add exactly in any order.
    std::vector<double> alone(n, 0.0);
    std::vector<std::vector<std::pair<std::size_t, double>>> sharedWithLater(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CountedEntry& entry = entries[i];
        for (std::size_t k = 0; k < entry.actions.size(); ++k) {
            const Users& u = users.at(entry.actions[k]);
            if (u.count == 1) {
                alone[i] += entry.transitionsByAction[k];
            } else if (u.count == 2) {
                // Both users' parts are filed with the earlier one.
                sharedWithLater[u.first].emplace_back(u.second, entry.transitionsByAction[k]);
            }
        }
    }
    // Sorted by the later position, so that next can move along with j below and each list is
    // passed through once.
    for (std::vector<std::pair<std::size_t, double>>& list : sharedWithLater) {
        std::sort(list.begin(), list.end());
    }

    double best = -1.0;
    std::pair<std::size_t, std::size_t> chosen{0, 1};
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::pair<std::size_t, double>>& shared = sharedWithLater[i];
        std::size_t next = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            double hidden = alone[i] + alone[j];
            // Example: entry 0 has 10 transitions, 4 of them with an action that only entry 1
            // shares; entry 1 has 6, 2 of them with it. Then hidden is 4 + 2 = 6 and the value 6 /
            // 16 / 2 = 0.1875.
            for (; next < shared.size() && shared[next].first == j; ++next) hidden += shared[next].second;
            const double value = hidden / (entries[i].transitions + entries[j].transitions) / 2.0;
            // Strictly greater, so that the earlier of two equal pairs stays chosen.
            if (value > best) {
                best = value;
                chosen = {i, j};
            }
        }
    }
    return chosen;
}

}  // namespace drovak
