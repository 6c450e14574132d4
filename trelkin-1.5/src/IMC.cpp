/*
 * Starts a chain without Markovian rates; setMarkovTransitions replaces the whole rate diagram.
 */
#include "trelkin-1.5/src/IMC.h"

namespace trelkin {

IMC::IMC(Cudd* manager) : LTS(manager), markovTransitions(manager->addZero()) {}

void IMC::setMarkovTransitions(const ADD& markovTransitions) { this->markovTransitions = markovTransitions; }

}  // namespace trelkin
