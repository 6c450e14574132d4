#pragma once

// The models of the simulator benchmark, built in memory, each with the
// path formula whose probability is estimated on it and the strategy that
// runs it.

#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"
#include "torvel/datastructures/property/CSLFormula.h"

#include "ModelBuilder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simulatorbench {

struct BenchModel {
    std::string name;
    std::function<void(testmodel::ModelBuilder&)> build;
    // The path formula, owned by the caller.
    std::function<torvel::CSLFormula*()> property;
    // The strategy prototype, owned by the caller.
    std::function<torvel::SimulationStrategy*()> strategy;
};

// Ten components that fail at rate 0.1 and are repaired at rate 1 each;
// the system has failed when three are down; true U[0,10] failed.
BenchModel tenComponents();
// The exact probability of its property, 0.630065, worked out by
// uniformisation of the chain of the number of components down.
double tenComponentsExact();
// One error port of rate 1; true U[0,1] failed: one or two steps a trace.
BenchModel singleErrorPort();
// A chain of `length` components that fail at rate 0.1, take the next one
// down with them over an event connection, are repaired at rate 1, and pass
// a level along data connections; true U[0,5] the last one down.
BenchModel chain(int length);
// Five timers with clocks, invariants and clock guards that may fail at
// rate 0.05 while busy; true U[0,20] one has failed; under asap or
// progressive.
BenchModel clocks(bool progressive);
// One counter that ticks at rate 1 and 100 flows in a chain behind it;
// true U[0,10] the end of the chain has reached 110.
BenchModel chainedFlows();

// Every model of the benchmark, in the order of the report.
std::vector<BenchModel> allModels();

}  // namespace simulatorbench
