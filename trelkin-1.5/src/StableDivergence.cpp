/*
 * Splits the initial partition by whether a state can reach a stable one through internal steps,
 * then hands over to the base class. The tau closure is computed first because the reachability
 * test is read off it.
 */
#include "trelkin-1.5/src/StableDivergence.h"

#include <cassert>

namespace trelkin {

void splitPartition(Cudd* manager, std::vector<BDD>& blocks, const BDD& splitter) {
    // The count is fixed beforehand, so appended parts are not visited again. Splitting {1,3},
    // {2}, {4} by {1,2} gives {1}, {2}, {4}, {3}.
    const std::size_t count = blocks.size();
    for (std::size_t i = 0; i < count; ++i) {
        assert(blocks[i] != manager->bddZero());
        (void)manager;
        const BDD inside = blocks[i] & splitter;
        if (inside.IsZero()) continue;
        const BDD outside = blocks[i] & !splitter;
        blocks[i] = inside;
        if (!outside.IsZero()) blocks.push_back(outside);
    }
}

template <typename Base>
StableDivergence<Base>::StableDivergence(const typename Base::SystemType& system) : Base(system) {}

template <typename Base>
void StableDivergence<Base>::createInitialPartition() {
    typedef Base Bisim;
    this->computeTauClosure();
    assert(Bisim::tauClosure != Bisim::manager->bddZero());
    auto& system = this->system;
    const BDD hasInternal = system.transitions.AndAbstract(system.tau, this->cubeT & this->cubeA);
    const BDD stable = system.states & !hasInternal;
    // The closure relates S to T, so the stable set is moved to T before T is abstracted.
    const BDD reachesStable = this->tauClosure.AndAbstract(this->renameST(stable), this->cubeT);
    splitPartition(this->manager, system.initialPartition, reachesStable);
    Bisim::createInitialPartition();
}

template class StableDivergence<Weak<IMCBisimulation<BDDbasedBisimulationPDep<IMC>>>>;

}  // namespace trelkin
