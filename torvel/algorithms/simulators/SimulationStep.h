#pragma once

#include "torvel/datastructures/eda/RecycledMemory.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace torvel {

class EDA;
class EDANetwork;
class RealisedTransition;

// What one step of a run did to the network: time passed, a set of
// synchronised transitions was taken, or both, in that order. A step points
// into the network and realisation of the simulator that made it and owns
// neither; it does not change after construction.
class SimulationStep {
public:
    virtual ~SimulationStep() = default;

    // Every step of every trace makes one: their memory is recycled.
    static void* operator new(std::size_t size) { return recycledmemory::take(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { recycledmemory::give(memory, size); }

    // Replays the step on a network.
    virtual void apply(EDANetwork* network) const = 0;
    // The time that passed in the step.
    virtual double time() const = 0;
    // Whether the step took transitions (without the cost of a cast).
    virtual bool takesTransitions() const { return false; }
    virtual std::ostream& print(std::ostream& stream) const = 0;

protected:
    SimulationStep() = default;
    SimulationStep(const SimulationStep&) = default;
    SimulationStep& operator=(const SimulationStep&) = default;
};

// A synchronised event step, named by the trigger port of its first
// transition ("tau", "@activation", "fail").
class DiscreteSimulationStep : public virtual SimulationStep {
public:
    using TransitionPair = std::pair<EDA*, const RealisedTransition*>;
    // The network's selection of transitions.
    using Selection = std::vector<TransitionPair, RecyclingAllocator<TransitionPair>>;

    // An empty list throws std::invalid_argument.
    explicit DiscreteSimulationStep(const Selection& transitions);
    explicit DiscreteSimulationStep(Selection&& transitions);

    void apply(EDANetwork* network) const override;
    double time() const override { return 0.0; }
    bool takesTransitions() const override { return true; }
    // "label(first transition)"
    std::ostream& print(std::ostream& stream) const override;

    const Selection transitions;
    // The name of the port, which the realisation keeps.
    const std::string& label;

protected:
    std::ostream& printEvent(std::ostream& stream) const;
};

class TimeSimulationStep : public virtual SimulationStep {
public:
    explicit TimeSimulationStep(double delay);

    // Lets the delay pass when it is positive.
    void apply(EDANetwork* network) const override;
    double time() const override { return delay; }
    // "Delay: d"
    std::ostream& print(std::ostream& stream) const override;

    const double delay;
};

// Time passes, then the transitions are taken.
class CombinedSimulationStep : public DiscreteSimulationStep, public TimeSimulationStep {
public:
    CombinedSimulationStep(const Selection& transitions, double delay);
    CombinedSimulationStep(Selection&& transitions, double delay);

    void apply(EDANetwork* network) const override;
    double time() const override { return delay; }
    // "Delay: d label(first transition)"
    std::ostream& print(std::ostream& stream) const override;
};

std::ostream& operator<<(std::ostream& stream, const SimulationStep& step);

}  // namespace torvel
