/*
 * Carries out and prints the steps of a run by handing the stored transitions, the stored delay or
 * both to the network. Each constructor settles the step's contents for good, and an event step
 * checks its selection first, because its label is a reference taken from the first transition. A
 * combined step reuses both parents through qualified calls, time first and transitions second,
 * when it is applied as well as when it is printed.
 */
#include "torvel/algorithms/simulators/SimulationStep.h"

#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"

#include <stdexcept>
#include <utility>

namespace torvel {

namespace {

// Called inside the initialiser of the transitions member, which is declared before label, so an
// empty list throws before label reads front(). The argument keeps its value category: an lvalue
// is copied into the member, an rvalue is moved.
template <class Selection>
Selection&& nonEmpty(Selection&& transitions) {
    if (transitions.empty()) {
        throw std::invalid_argument("A simulation step needs at least one transition");
    }
    return std::forward<Selection>(transitions);
}

}  // namespace

DiscreteSimulationStep::DiscreteSimulationStep(const Selection& transitions)
    : transitions(nonEmpty(transitions)), label(this->transitions.front().second->trigger->identifier()) {}

DiscreteSimulationStep::DiscreteSimulationStep(Selection&& transitions)
    : transitions(nonEmpty(std::move(transitions))),
      label(this->transitions.front().second->trigger->identifier()) {}

void DiscreteSimulationStep::apply(EDANetwork* network) const {
    network->takeEventTransition(transitions);
}

std::ostream& DiscreteSimulationStep::printEvent(std::ostream& stream) const {
    stream << label << '(';
    transitions.front().second->print(stream);
    return stream << ')';
}

std::ostream& DiscreteSimulationStep::print(std::ostream& stream) const {
    return printEvent(stream);
}

TimeSimulationStep::TimeSimulationStep(double delay) : delay(delay) {}

void TimeSimulationStep::apply(EDANetwork* network) const {
    // A delay of 0 leaves the network untouched, so replaying such a step does nothing.
    if (delay > 0) {
        network->takeTimedTransition(delay);
    }
}

std::ostream& TimeSimulationStep::print(std::ostream& stream) const {
    return stream << "Delay: " << delay;
}

CombinedSimulationStep::CombinedSimulationStep(const Selection& transitions, double delay)
    : DiscreteSimulationStep(transitions), TimeSimulationStep(delay) {}

CombinedSimulationStep::CombinedSimulationStep(Selection&& transitions, double delay)
    : DiscreteSimulationStep(std::move(transitions)), TimeSimulationStep(delay) {}

void CombinedSimulationStep::apply(EDANetwork* network) const {
    TimeSimulationStep::apply(network);
    DiscreteSimulationStep::apply(network);
}

std::ostream& CombinedSimulationStep::print(std::ostream& stream) const {
    TimeSimulationStep::print(stream) << ' ';
    return printEvent(stream);
}

std::ostream& operator<<(std::ostream& stream, const SimulationStep& step) {
    return step.print(stream);
}

}  // namespace torvel
