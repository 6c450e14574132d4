#pragma once

#include "torvel/algorithms/simulators/SimulationTrace.h"
#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/property/CSLFormula.h"
#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"

#include <log4cplus/logger.h>

#include <memory>
#include <string>
#include <vector>

namespace torvel {

class SimulationStrategy;
class StepLogger;
class ZarnComponentImplementation;
class ZarnComponentRealisation;
class deadlock_exception;

// One worker's simulation engine: its own realisation of the model with its
// value store, the network of automata over it, a clone of the strategy,
// the property rewritten onto its value slots and the trace of the current
// run. Used by one thread only; the model and the strategy prototype it is
// made from are only read.
class Simulator {
public:
    // The runs of one nested estimate.
    static constexpr unsigned int nestedRuns = 10000;

    // Realises the model and builds the network over it; errors of either
    // pass through.
    Simulator(const ZarnComponentImplementation* root, const SimulationStrategy* prototype);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Keeps a copy of the formula whose propositions read this simulator's
    // value slots. A proposition that names what the model does not have
    // throws model_exception after the binder's ERROR lines; the formula
    // is only read.
    void setProperty(const CSLFormula* formula);

    // One trace, evaluating the formula in the starting state and after
    // every step until it is decided; true when it holds. Writes one
    // progress character: "." decided, "d" deadlock, "b" step bound. A
    // disallowed deadlock or a reached step bound that is not ignored throws
    // abort_exception. In a state that nothing can ever leave while time
    // passes without end, time passes to each moment at which a window of
    // the formula opens or closes, until the formula is decided.
    bool performRun(const CSLFormula* formula);

    // A nested estimate: the fraction of nestedRuns runs of the path formula
    // that hold, each starting in the configuration of the innermost open
    // pushState with a fresh trace.
    double evaluate(const CSLFormula* pathFormula);
    // Open and close a nested estimate: the configuration and the current
    // trace are set aside and come back.
    void pushState();
    void popState();

    // The model time of the current trace.
    double currentTime() const { return trace.totalTime; }
    // The initial configuration, no samples, an empty trace.
    void reset();

    // "root.sim"
    static const log4cplus::Logger& sLogger();

    const ZarnComponentImplementation* rootImplementation;  // not owned
    std::unique_ptr<ZarnComponentRealisation> realisation;
    ValuationPtr valuation;
    std::unique_ptr<EDANetwork> network;
    std::unique_ptr<SimulationStrategy> strategy;
    std::unique_ptr<CSLFormula> property;  // null until setProperty
    SimulationTrace trace;
    // The evaluations one trace may make, the one of the starting state
    // included.
    unsigned int stepBound;
    // A deadlock ends the trace as not satisfied instead of aborting.
    bool allowDeadlock;
    // Reaching the step bound counts the trace as not satisfied instead of
    // aborting.
    bool ignoreBoundError;
    // Where the progress characters go: standard output when null, else
    // the end of this text.
    std::string* progressText;

private:
    // The same logger, for the questions of every step.
    static const StepLogger& stepLogger();
    // Writes one progress character.
    void progress(char character);
    // The starting configuration of a run: the initial one, or the one of
    // the innermost nested estimate.
    void prepareRun();
    // The quick pass, and the full pass when the quick one is UNDECIDED and
    // does not suffice.
    CSLResult evaluateFormula(const CSLFormula* formula, bool quickSuffices);
    // Lets time pass to the next moment at which a window of the formula
    // opens or closes; false when none is left.
    bool passToNextMoment(const CSLFormula* formula);
    bool endAtDeadlock(const deadlock_exception& deadlock);
    bool endAtStepBound();
    // The trace and the state of the network, after a failed run.
    void warnTraceAndState() const;

    // The traces of the runs that nested estimates interrupted, innermost
    // last.
    std::vector<SimulationTrace> setAsideTraces;
};

}  // namespace torvel
