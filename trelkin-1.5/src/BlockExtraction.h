#ifndef TRELKIN_BLOCKEXTRACTION_H
#define TRELKIN_BLOCKEXTRACTION_H

// Extraction of the blocks of a partition given as a 0/1 ADD over the
// present-state and block-number variables, in which every present-state
// variable lies above every block-number variable. Below the state
// variables the diagram splits into number cubes, one node per block
// number; the states of a block are the paths from the root to its cube.
//
// The functions keep node addresses in their tables: the caller keeps the
// diagram referenced and the variable order fixed while they run.

#include "trelkin-1.5/src/VarInfo.h"

#include "dd/Cudd.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace trelkin {

typedef std::unordered_set<DdNode*> NodeSet;
typedef std::unordered_map<DdNode*, std::vector<DdNode*>> ParentMap;
typedef std::vector<std::pair<DdNode*, unsigned>> NumberNodes;
typedef std::unordered_map<DdNode*, BDD> NodeBddMap;

// The root of every number cube with its number, depth first, else-child
// before then-child.
void findNumbers(Cudd* manager, DdNode* node, const VarInfoTable& table, const std::vector<BDD>& varK,
                 NodeSet& visited, NumberNodes& numbers);

// The parents of every node above the number cubes.
void computeInvBDD(DdNode* node, ParentMap& parents, const VarInfoTable& table, NodeSet& visited);

// The ancestors of node (node itself only when it is the root).
void markReachableNodes(DdNode* node, NodeSet& ancestors, const ParentMap& parents);

// The paths through the ancestors to the node that memo maps to true.
BDD buildNewBDD(Cudd* manager, DdNode* node, const NodeSet& ancestors, NodeBddMap& memo);

}  // namespace trelkin

#endif
