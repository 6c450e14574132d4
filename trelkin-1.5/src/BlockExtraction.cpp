/*
 * Recovers the states of single blocks from the partition's ADD by walking it down and then back
 * up. findNumbers and computeInvBDD run once per diagram, the second with an empty visited set;
 * for a number found, markReachableNodes climbs the parents and buildNewBDD turns the marked paths
 * into a BDD.
 */
#include "trelkin-1.5/src/BlockExtraction.h"

#include "trelkin-1.5/src/NumberDiagrams.h"

#include <cassert>

namespace trelkin {

namespace {

bool isNumberNode(const DdNode* node, const VarInfoTable& table) {
    const unsigned index = node->index;
    assert(index < table.size());
    return table[index].type == VAR_BLOCKNUM;
}

}  // namespace

void findNumbers(Cudd* manager, DdNode* node, const VarInfoTable& table, const std::vector<BDD>& varK,
                 NodeSet& visited, NumberNodes& numbers) {
    // Many paths can lead to one cube, so visited keeps its number from being listed twice.
    // Constants are tested first because isNumberNode needs the index of a variable.
    if (cuddIsConstant(node) || !visited.insert(node).second) return;
    if (isNumberNode(node, table)) {
        const ADD cube(*manager, node);
        numbers.emplace_back(node, unsigned(internal::makeNumberFromADD(manager, cube, varK)));
        return;
    }
    findNumbers(manager, cuddE(node), table, varK, visited, numbers);
    findNumbers(manager, cuddT(node), table, varK, visited, numbers);
}

void computeInvBDD(DdNode* node, ParentMap& parents, const VarInfoTable& table, NodeSet& visited) {
    if (cuddIsConstant(node) || visited.count(node) != 0 || isNumberNode(node, table)) return;
    parents[cuddE(node)].push_back(node);
    computeInvBDD(cuddE(node), parents, table, visited);
    parents[cuddT(node)].push_back(node);
    computeInvBDD(cuddT(node), parents, table, visited);
    visited.insert(node);
}

void markReachableNodes(DdNode* node, NodeSet& ancestors, const ParentMap& parents) {
    if (ancestors.count(node) != 0) return;
    const auto entry = parents.find(node);
    if (entry == parents.end()) {
        ancestors.insert(node);
        return;
    }
    for (DdNode* parent : entry->second) {
        markReachableNodes(parent, ancestors, parents);
        ancestors.insert(parent);
    }
}

BDD buildNewBDD(Cudd* manager, DdNode* node, const NodeSet& ancestors, NodeBddMap& memo) {
    const auto hit = memo.find(node);
    // The memo must be consulted before the ancestors: the seeded number cube is not its own
    // ancestor unless it is the root, and would otherwise become false, leaving the block empty.
    if (hit != memo.end()) return hit->second;
    if (ancestors.count(node) == 0) return manager->bddZero();
    const BDD e = buildNewBDD(manager, cuddE(node), ancestors, memo);
    const BDD t = buildNewBDD(manager, cuddT(node), ancestors, memo);
    const BDD result = manager->bddVar(int(node->index)).Ite(t, e);
    memo.emplace(node, result);
    return result;
}

}  // namespace trelkin
