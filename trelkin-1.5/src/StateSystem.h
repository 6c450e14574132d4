#ifndef TRELKIN_STATESYSTEM_H
#define TRELKIN_STATESYSTEM_H

// Symbolic state space of a system: the state set, the initial states, the
// blocks of an initial partition and the variable vectors that states and
// block numbers are encoded on. Bit i of a number lies on position i of
// its vector; varS, varT, varX and varK have one length, and their entries
// at one position belong together.
//
// All members are public: the bisimulation and the chain wrapper read and
// replace them directly. Copies share the manager and the diagrams.

#include "trelkin-1.5/src/VarInfo.h"

#include "dd/Cudd.h"

#include <vector>

namespace trelkin {

class StateSystem {
public:
    // The manager is not owned; every diagram of the system belongs to it.
    explicit StateSystem(Cudd* manager);

    BDD getStates() const;
    BDD getInitialStates() const;
    void setStates(const BDD& states);
    void setInitialStates(const BDD& initialStates);
    void setVarInfo(const VarInfoTable& varInfo);
    void setVariables(const std::vector<BDD>& varS, const std::vector<BDD>& varT, const std::vector<BDD>& varX,
                      const std::vector<BDD>& varK);

    Cudd* manager;
    BDD states;         // over varS
    BDD initialStates;  // over varS
    // Pairwise disjoint, non-empty blocks over varS; empty means one block
    // of all states.
    std::vector<BDD> initialPartition;
    std::vector<BDD> varS;  // present state
    std::vector<BDD> varT;  // next state
    std::vector<BDD> varX;  // auxiliary copy for relational products
    std::vector<BDD> varK;  // block numbers
    VarInfoTable varInfo;
};

}  // namespace trelkin

#endif
