#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace torvel {

class SimulationStep;

// The steps of the current run, in execution order, and the time they took.
class SimulationTrace {
public:
    SimulationTrace();
    virtual ~SimulationTrace();
    SimulationTrace(SimulationTrace&&) noexcept;
    SimulationTrace& operator=(SimulationTrace&&) noexcept;
    SimulationTrace(const SimulationTrace&) = delete;
    SimulationTrace& operator=(const SimulationTrace&) = delete;

    // Takes over the step; steps that let time pass add their delay.
    void addStep(SimulationStep* step);
    // Deletes the steps; the time starts again at 0.
    void clear();

    static constexpr std::size_t noStep = std::numeric_limits<std::size_t>::max();

    std::vector<std::unique_ptr<SimulationStep>> steps;
    double totalTime;
    // The position of the first step that took transitions (an event or
    // reactivation step), or noStep.
    std::size_t firstDiscreteStep;
};

// The steps one a line, without a line break after the last.
std::ostream& operator<<(std::ostream& stream, const SimulationTrace& trace);

}  // namespace torvel
