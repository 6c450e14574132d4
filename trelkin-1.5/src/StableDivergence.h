#ifndef TRELKIN_STABLEDIVERGENCE_H
#define TRELKIN_STABLEDIVERGENCE_H

// Stable divergence: before the refinement, every initial block is split
// into the encodings that reach a stable state (one without internal
// steps) by internal steps and those that do not.

#include "trelkin-1.5/src/BDDbasedBisimulationPDep.h"
#include "trelkin-1.5/src/IMC.h"
#include "trelkin-1.5/src/IMCBisimulation.h"
#include "trelkin-1.5/src/Weak.h"

#include <vector>

namespace trelkin {

template <typename Base>
class StableDivergence : public Base {
public:
    explicit StableDivergence(const typename Base::SystemType& system);

    void createInitialPartition() override;
};

// Every block (none may be empty) is cut by the splitter: the part inside
// stays in place, a non-empty part outside is appended.
void splitPartition(Cudd* manager, std::vector<BDD>& blocks, const BDD& splitter);

// Weak stochastic bisimulation with stable divergence of an interactive
// Markov chain, the minimisation of the converter. Use: construct on the
// chain, configure, computeBisimulation, getPartition, minimize, getSystem.
typedef StableDivergence<Weak<IMCBisimulation<BDDbasedBisimulationPDep<IMC>>>> WeakStochasticBisimulation;

}  // namespace trelkin

#endif
