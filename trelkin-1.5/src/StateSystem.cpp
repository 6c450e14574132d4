/*
 * Plain storage for the symbolic description of a system. The sets start as the zero of the given
 * manager, so they are valid diagrams before any setter runs, while the partition, the vectors and
 * the variable table start empty.
 */
#include "trelkin-1.5/src/StateSystem.h"

namespace trelkin {

StateSystem::StateSystem(Cudd* manager)
    : manager(manager), states(manager->bddZero()), initialStates(manager->bddZero()) {}

BDD StateSystem::getStates() const { return states; }

BDD StateSystem::getInitialStates() const { return initialStates; }

void StateSystem::setStates(const BDD& states) { this->states = states; }

void StateSystem::setInitialStates(const BDD& initialStates) { this->initialStates = initialStates; }

void StateSystem::setVarInfo(const VarInfoTable& varInfo) { this->varInfo = varInfo; }

// Stores the vectors unchecked; equal lengths and matching positions are up to the caller.
void StateSystem::setVariables(const std::vector<BDD>& varS, const std::vector<BDD>& varT,
                               const std::vector<BDD>& varX, const std::vector<BDD>& varK) {
    this->varS = varS;
    this->varT = varT;
    this->varX = varX;
    this->varK = varK;
}

}  // namespace trelkin
