/*
 * Collapses leaf values of a rate diagram that lie within a relative tolerance of each other. The
 * distinct leaves are collected and sorted, runs of close neighbours are mapped to their least
 * value, and the diagram is then rebuilt bottom-up with that map. The walk uses raw node pointers,
 * which stay valid because the caller's ADD holds the root throughout.
 */
#include "trelkin-1.5/src/NearlyEqualRates.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace trelkin {
namespace internal {

namespace {

std::vector<double> leafValues(DdNode* root) {
    std::vector<double> values;
    // Marking a node when it is pushed means a shared node is expanded once, however many paths
    // lead to it.
    std::unordered_set<DdNode*> seen{root};
    std::vector<DdNode*> pending{root};
    while (!pending.empty()) {
        DdNode* const node = pending.back();
        pending.pop_back();
        if (cuddIsConstant(node)) {
            values.push_back(cuddV(node));
            continue;
        }
        for (DdNode* const child : {cuddT(node), cuddE(node)}) {
            if (seen.insert(child).second) pending.push_back(child);
        }
    }
    return values;
}

class Rebuild {
public:
    Rebuild(Cudd* manager, std::unordered_map<double, double> replacements)
        : manager(manager), replacements(std::move(replacements)) {}

    ADD operator()(DdNode* node) {
        // The memo makes the work follow the number of nodes instead of paths. Its ADD values also
        // keep finished subdiagrams referenced while the rest is built.
        const auto hit = memo.find(node);
        if (hit != memo.end()) return hit->second;
        ADD result;
        if (cuddIsConstant(node)) {
            // Exact lookup of a double works because the keys were read from these same leaves.
            const auto replaced = replacements.find(cuddV(node));
            result = replaced == replacements.end() ? ADD(*manager, node) : manager->constant(replaced->second);
        } else {
            const ADD high = (*this)(cuddT(node));
            const ADD low = (*this)(cuddE(node));
            if (high.getNode() == cuddT(node) && low.getNode() == cuddE(node)) {
                result = ADD(*manager, node);
            } else {
                // Both children are held, so the new node cannot lose them.
                result = ADD(*manager, cuddUniqueInter(manager->getManager(), int(node->index), high.getNode(),
                                                       low.getNode()));
            }
        }
        memo.emplace(node, result);
        return result;
    }

private:
    Cudd* manager;
    std::unordered_map<double, double> replacements;
    std::unordered_map<DdNode*, ADD> memo;
};

}  // namespace

ADD mergeNearlyEqualRates(Cudd* manager, const ADD& rates, double relativeTolerance) {
    std::vector<double> values = leafValues(rates.getNode());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::unordered_map<double, double> replacements;
    for (std::size_t i = 1, first = 0; i < values.size(); ++i) {
        // An infinite value stays apart: any difference is within infinity.
        const bool finite = std::isfinite(values[i - 1]) && std::isfinite(values[i]);
        // Each value is compared with its neighbour, not with the start of the run, so a run can
        // drift further than the tolerance. With tolerance 0.1, the values 1, 1.05, 1.12, 2 map
        // 1.05 and 1.12 to 1, while 2 starts a new run. Zero never joins a positive rate while the
        // tolerance is below 1.
        if (finite && values[i] - values[i - 1] <= relativeTolerance * std::abs(values[i])) {
            replacements.emplace(values[i], values[first]);
        } else {
            first = i;
        }
    }
    if (replacements.empty()) return rates;
    return Rebuild(manager, std::move(replacements))(rates.getNode());
}

}  // namespace internal
}  // namespace trelkin
