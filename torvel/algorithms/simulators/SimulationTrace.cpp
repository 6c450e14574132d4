/*
 * Owns the steps of a run and keeps two figures in line with them, the summed time and the
 * position of the first step that took transitions.
 */
#include "torvel/algorithms/simulators/SimulationTrace.h"

#include "torvel/algorithms/simulators/SimulationStep.h"

namespace torvel {

SimulationTrace::SimulationTrace() : totalTime(0.0), firstDiscreteStep(noStep) {}

SimulationTrace::~SimulationTrace() {
    clear();
}

SimulationTrace::SimulationTrace(SimulationTrace&&) noexcept = default;
SimulationTrace& SimulationTrace::operator=(SimulationTrace&&) noexcept = default;

void SimulationTrace::addStep(SimulationStep* step) {
    // Owned from the first line, so the step is deleted if push_back throws.
    std::unique_ptr<SimulationStep> owned(step);
    // A step that lets no time pass takes 0.
    totalTime += step->time();
    // The size before push_back is the index this step is about to get: after two delays, the
    // first event step is at 2.
    if (firstDiscreteStep == noStep && step->takesTransitions()) {
        firstDiscreteStep = steps.size();
    }
    steps.push_back(std::move(owned));
}

void SimulationTrace::clear() {
    steps.clear();
    totalTime = 0.0;
    firstDiscreteStep = noStep;
}

std::ostream& operator<<(std::ostream& stream, const SimulationTrace& trace) {
    const char* separator = "";
    for (const auto& step : trace.steps) {
        stream << separator << *step;
        separator = "\n";
    }
    return stream;
}

}  // namespace torvel
