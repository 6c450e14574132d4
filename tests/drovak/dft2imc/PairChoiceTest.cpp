// The choice of the pair to compose next against the choice written out
// as its definition reads, pair by pair over sets of actions, on random
// work lists with many ties.

#include "drovak/dft2imc/PairChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using drovak::CountedEntry;

std::pair<std::size_t, std::size_t> choosePairAsDefined(const std::vector<CountedEntry>& entries) {
    double best = -1.0;
    std::pair<std::size_t, std::size_t> chosen{0, 1};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const double total = entries[i].transitions + entries[j].transitions;
            if (total == 0.0) return {i, j};
            std::set<unsigned> exclusive(entries[i].actions.begin(), entries[i].actions.end());
            exclusive.insert(entries[j].actions.begin(), entries[j].actions.end());
            for (std::size_t k = 0; k < entries.size(); ++k) {
                if (k == i || k == j) continue;
                for (const unsigned action : entries[k].actions) exclusive.erase(action);
            }
            double sum = 0.0;
            for (const unsigned action : exclusive) {
                for (const std::size_t e : {i, j}) {
                    const std::vector<unsigned>& actions = entries[e].actions;
                    const auto at = std::find(actions.begin(), actions.end(), action);
                    if (at != actions.end()) sum += entries[e].transitionsByAction[std::size_t(at - actions.begin())];
                }
            }
            const double value = (sum / total) / 2;
            if (value > best) {
                best = value;
                chosen = {i, j};
            }
        }
    }
    return chosen;
}

TEST(PairChoiceTest, SamePairAsTheDefinitionOnRandomWorkLists) {
    std::mt19937 rng(36);
    const auto below = [&rng](unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng); };
    std::map<std::pair<std::size_t, std::size_t>, unsigned> seen;
    for (int round = 0; round < 3000; ++round) {
        const unsigned size = 2 + below(9);
        const unsigned actionCount = 1 + below(12);
        std::vector<CountedEntry> entries(size);
        for (CountedEntry& entry : entries) {
            entry.imc = nullptr;
            std::set<unsigned> actions;
            for (unsigned a = 0; a < actionCount; ++a) {
                if (below(3) == 0) actions.insert(a);
            }
            entry.actions.assign(actions.begin(), actions.end());
            double counted = 0.0;
            for (std::size_t k = 0; k < entry.actions.size(); ++k) {
                entry.transitionsByAction.push_back(double(below(4)));
                counted += entry.transitionsByAction.back();
            }
            // Now and then nothing at all, so that empty pairs come up.
            entry.transitions = below(8) == 0 ? 0.0 : counted + double(below(3));
            if (entry.transitions == 0.0) {
                std::fill(entry.transitionsByAction.begin(), entry.transitionsByAction.end(), 0.0);
            }
        }
        const std::pair<std::size_t, std::size_t> expected = choosePairAsDefined(entries);
        ASSERT_EQ(drovak::choosePair(entries), expected) << "round " << round;
        ++seen[expected];
    }
    // The lists reached far into them, not only the first pair.
    EXPECT_GT(seen.size(), 20u);
}

TEST(PairChoiceTest, AnActionOfThreeEntriesCountsForNoPair) {
    // Action 1 is used by all three; action 2 only by the first two.
    std::vector<CountedEntry> entries{{nullptr, {1, 2}, {5, 1}, 6}, {nullptr, {1, 2}, {5, 1}, 6},
                                      {nullptr, {1}, {1}, 3}};
    // (0, 1): (1 + 1) / 12 / 2; (0, 2) and (1, 2): 0.
    EXPECT_EQ(drovak::choosePair(entries), std::make_pair(std::size_t(0), std::size_t(1)));
    // Without action 2, every pair has the value 0: the first one wins.
    for (CountedEntry& entry : entries) {
        entry.actions = {1};
        entry.transitionsByAction = {entry.transitionsByAction.front()};
    }
    entries[2].transitions = 0.0;
    EXPECT_EQ(drovak::choosePair(entries), std::make_pair(std::size_t(0), std::size_t(1)));
    // Two entries without transitions go first, wherever they stand.
    entries[0].transitions = 0.0;
    EXPECT_EQ(drovak::choosePair(entries), std::make_pair(std::size_t(0), std::size_t(2)));
}

}  // namespace
