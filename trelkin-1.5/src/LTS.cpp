/*
 * Adds actions to the state system: the constructor starts both diagrams at zero, and the setters
 * replace them whole.
 */
#include "trelkin-1.5/src/LTS.h"

namespace trelkin {

LTS::LTS(Cudd* manager) : StateSystem(manager), transitions(manager->bddZero()), tau(manager->bddZero()) {}

void LTS::setTransitions(const BDD& transitions) { this->transitions = transitions; }

void LTS::setTau(const BDD& tau) { this->tau = tau; }

// Hides the four-vector base version. The base takes varK fourth, so varA is kept back and stored
// here.
void LTS::setVariables(const std::vector<BDD>& varS, const std::vector<BDD>& varT, const std::vector<BDD>& varX,
                       const std::vector<BDD>& varA, const std::vector<BDD>& varK) {
    StateSystem::setVariables(varS, varT, varX, varK);
    this->varA = varA;
}

}  // namespace trelkin
