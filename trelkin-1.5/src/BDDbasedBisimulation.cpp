#include "trelkin-1.5/src/BDDbasedBisimulation.h"

#include <cassert>

namespace trelkin {

namespace blockorder {

SortByBlockSize::SortByBlockSize() : sizes(std::make_shared<std::unordered_map<DdNode*, double>>()) {}

double SortByBlockSize::size(const BDD& states) const {
    const auto hit = sizes->find(states.getNode());
    if (hit != sizes->end()) return hit->second;
    const double count = states.CountMinterm(1);
    sizes->emplace(states.getNode(), count);
    return count;
}

bool SortByBlockSize::operator()(const Block& a, const Block& b) const { return size(a.second) > size(b.second); }

}  // namespace blockorder

template <typename System>
BDDbasedBisimulation<System>::BDDbasedBisimulation(const System& system)
    : Generic(system), marker(system.manager->bddVar()) {
    this->partition = this->manager->bddZero();
}

template <typename System>
void BDDbasedBisimulation<System>::enableVarorderChange() {
    changeVarorder = true;
}

template <typename System>
void BDDbasedBisimulation<System>::disableVarorderChange() {
    changeVarorder = false;
}

template <typename System>
void BDDbasedBisimulation<System>::createInitialPartition() {
    assert(gen != nullptr);
    BDD& partition = this->partition;
    partition = this->manager->bddZero();
    for (const BDD& block : this->system.initialPartition) {
        if (!block.IsZero()) partition |= block & gen->getNextNumberBDD();
    }
    if (partition.IsZero()) partition = this->system.states & gen->getNextNumberBDD();
}

template <typename System>
void BDDbasedBisimulation<System>::minimize() {
    if (!changeVarorder) return;
    Cudd* const manager = this->manager;
    const System& system = this->system;
    manager->AutodynDisable();
    manager->FreeTree();
    // Each present-state variable is followed by its block-number partner;
    // everything else keeps its relative order.
    const int size = manager->ReadSize();
    std::vector<int> partner(std::size_t(size), -1);
    std::vector<bool> isPartner(std::size_t(size), false);
    for (std::size_t i = 0; i < system.varS.size(); ++i) {
        const unsigned k = system.varK[i].NodeReadIndex();
        partner[system.varS[i].NodeReadIndex()] = int(k);
        isPartner[k] = true;
    }
    std::vector<int> order;
    order.reserve(std::size_t(size));
    for (int level = 0; level < size; ++level) {
        const int index = manager->ReadInvPerm(level);
        if (isPartner[std::size_t(index)]) continue;
        order.push_back(index);
        if (partner[std::size_t(index)] >= 0) order.push_back(partner[std::size_t(index)]);
    }
    manager->ShuffleHeap(order.data());
}

template class BDDbasedBisimulation<IMC>;

}  // namespace trelkin
