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

namespace {

// The marker must lie below every variable of the system. The bottom
// variable does when it is none of the system's own: usually the marker of
// an earlier minimisation, which a manager that minimises many chains would
// otherwise gain anew every time (a variable costs in every collection).
template <typename System>
BDD markerBelow(const System& system) {
    Cudd& manager = *system.manager;
    const int size = manager.ReadSize();
    if (size > 0) {
        const unsigned bottom = unsigned(manager.ReadInvPerm(size - 1));
        bool own = false;
        for (const auto* vars : {&system.varS, &system.varT, &system.varX, &system.varK, &system.varA}) {
            for (const BDD& v : *vars) own = own || v.NodeReadIndex() == bottom;
        }
        if (!own) return manager.bddVar(int(bottom));
    }
    return manager.bddVar();
}

}  // namespace

template <typename System>
BDDbasedBisimulation<System>::BDDbasedBisimulation(const System& system)
    : Generic(system), marker(markerBelow(system)) {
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
