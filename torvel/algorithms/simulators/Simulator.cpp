/*
 * Runs a model trace by trace and tells whether a path formula holds on each. The constructor
 * realises the model, builds the network over it and registers a clone of the strategy. performRun
 * then alternates between evaluating the formula and asking the strategy for a step, which goes
 * into the trace whose total is the model time. When nothing but time can pass, it jumps between
 * the bounds of the formula's window instead. Nested estimates use the same network and trace, so
 * they must run between pushState and popState.
 */
#include "torvel/algorithms/simulators/Simulator.h"

#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"
#include "torvel/algorithms/zarnconstructor/ZarnModelConstructor.h"
#include "torvel/datastructures/eda/GlobalConfigurationSnapshot.h"
#include "torvel/datastructures/property/CSLPathFormulas.h"
#include "torvel/datastructures/property/VariableSubstitutionPropertyVisitor.h"
#include "torvel/datastructures/zarn/realisation/VariablesToValueReferences.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/realisation/model_exception.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

namespace torvel {

namespace {

// The line is a parameter because __LINE__ written in here would name this helper instead of the
// place that logs.
void logText(log4cplus::LogLevel level, int line, const char* text) {
    logMessage(Simulator::sLogger(), level, __FILE__, line, [text](std::ostream& message) { message << text; });
}

// The moments at which a window of the path formula opens or closes, the
// first moment beyond a window counting as its close. A window without end
// never closes.
struct Moments {
    // Room for the lower bound, the upper bound and the next double above it: a window [2, 5]
    // gives 2, 5 and the first double after 5. A formula has one window here, so three places are
    // enough.
    double values[3] = {};
    int count = 0;

    void add(double moment) { values[count++] = moment; }
    void window(double lower, double upper) {
        add(lower);
        add(upper);
        if (upper < TimeInterval::INF_TIME) {
            add(std::nextafter(upper, TimeInterval::INF_TIME));
        }
    }
};

// A formula that is neither an until nor a next yields no moments, so passToNextMoment returns
// false for it at once.
Moments momentsOf(const CSLFormula* formula) {
    Moments moments;
    if (const auto* until = dynamic_cast<const CSLUntilPathFormula*>(formula)) {
        moments.window(until->lowerBound, until->upperBound);
    } else if (const auto* next = dynamic_cast<const CSLNextPathFormula*>(formula)) {
        moments.window(next->lowerBound, next->upperBound);
    }
    return moments;
}

// A delay that takes the time `now` exactly to `moment`, despite rounding.
double delayBetween(double now, double moment) {
    // The trace adds the delay to its total, so what counts is the rounded sum now + delay and not
    // the delay itself. A sum that falls short would leave the window bound unreached, one that
    // overshoots would skip it. The loops move the delay by one double at a time. From 2 to 5 the
    // delay is 3 and neither loop runs.
    double delay = moment - now;
    while (now + delay < moment) {
        delay = std::nextafter(delay, TimeInterval::INF_TIME);
    }
    while (delay > 0.0 && now + delay > moment) {
        delay = std::nextafter(delay, 0.0);
    }
    return delay;
}

}  // namespace

const StepLogger& Simulator::stepLogger() {
    // Built at the first call and shared by the simulators of the process; the language makes this
    // initialisation safe when several threads arrive together.
    static const StepLogger logger("root.sim");
    return logger;
}

const log4cplus::Logger& Simulator::sLogger() {
    return stepLogger().logger();
}

// The order is fixed by what points to what: the network is built over the realisation and its
// values, and the strategy can be registered only once the network exists. If a stage throws, the
// destructor does not run, but the members built so far are still released by their owners.
Simulator::Simulator(const ZarnComponentImplementation* root, const SimulationStrategy* prototype)
    : rootImplementation(root),
      strategy(prototype->clone()),
      stepBound(10000),
      allowDeadlock(true),
      ignoreBoundError(false),
      progressText(nullptr) {
    logText(log4cplus::INFO_LOG_LEVEL, __LINE__, "Will now construct model realization...");
    auto [tree, store] = ZarnModelConstructor().realise(root);
    // Takes ownership of the raw tree before anything else can throw.
    realisation.reset(tree);
    valuation = std::move(store);
    logMessage(sLogger(), log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__,
               [this](std::ostream& message) { realisation->print(message); });
    logText(log4cplus::INFO_LOG_LEVEL, __LINE__, "Will now construct EDA network from realized model...");
    network = std::make_unique<EDANetwork>(realisation.get(), valuation);
    logText(log4cplus::INFO_LOG_LEVEL, __LINE__, "Construction of EDA network complete.");
    logMessage(sLogger(), log4cplus::INFO_LOG_LEVEL, __FILE__, __LINE__, [this](std::ostream& message) {
        message << "Initialized simulator with strategy " << strategy->name();
    });
    strategy->registerSimulator(this, network.get());
}

Simulator::~Simulator() {
    // The steps point into the network.
    trace.clear();
    setAsideTraces.clear();
    // Users go before what they use: the strategy was registered with the network, and the network
    // was built over the realisation. The value store is released last, with the remaining
    // members.
    strategy.reset();
    network.reset();
    realisation.reset();
    property.reset();
}

void Simulator::setProperty(const CSLFormula* formula) {
    // The old property goes first, so after a failed call the simulator has none instead of one
    // from an earlier call.
    property.reset();
    const VariablesToValueReferences binder(realisation.get(), valuation);
    VariableSubstitutionPropertyVisitor visitor(&binder);
    std::unique_ptr<CSLFormula> bound(formula->accept(visitor));
    // The names are gathered before throwing, so one message lists every proposition the visitor
    // could not bind. The half-bound copy is deleted on the way out.
    if (!visitor.unboundPropositions().empty()) {
        std::string message = "The property cannot be bound to the model:";
        for (const std::string& proposition : visitor.unboundPropositions()) {
            message += " " + proposition;
        }
        throw model_exception(message);
    }
    property = std::move(bound);
}

void Simulator::progress(char character) {
    if (progressText != nullptr) {
        progressText->push_back(character);
    } else {
        std::cout.put(character);
    }
}

// Goes back to the initial configuration even while a nested estimate is open, unlike prepareRun.
void Simulator::reset() {
    network->reset();
    strategy->reset();
    trace.clear();
}

void Simulator::prepareRun() {
    // With a nested estimate open, the run starts from the configuration pushed last. The trace is
    // emptied in both cases, so a nested run also counts its time from 0 and the windows of its
    // formula are measured from there.
    if (network->pushedStates.empty()) {
        network->reset();
    } else {
        network->setState(network->pushedStates.back().get());
    }
    strategy->reset();
    trace.clear();
}

// The second pass is made only when the first leaves the formula undecided and the caller has not
// ruled the second out. An UNDECIDED result makes performRun go on with another step.
CSLResult Simulator::evaluateFormula(const CSLFormula* formula, bool quickSuffices) {
    const CSLResult quick = formula->evaluate(this, true);
    return quick == CSLResult::UNDECIDED && !quickSuffices ? formula->evaluate(this, false) : quick;
}

// The bound counts evaluations, not steps: the first round evaluates the starting state without a
// step, so a bound of 10000 allows at most 9999 steps. With a bound of 0 the run ends at the bound
// without evaluating anything.
bool Simulator::performRun(const CSLFormula* formula) {
    // The levels of every logger a step asks are taken once per run.
    const RunLogLevels levels;
    const bool debug = stepLogger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL);
    const bool tracing = stepLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL);
    const bool quickSuffices = formula->quickPassSuffices();
    if (debug) {
        logText(log4cplus::DEBUG_LOG_LEVEL, __LINE__, "Simulator starting new run");
    }
    prepareRun();

    bool timeOnly = false;
    for (unsigned int evaluations = 0; evaluations < stepBound;) {
        if (debug) {
            logMessage(sLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
                       [evaluations](std::ostream& message) { message << "Simulator step " << evaluations; });
        }
        if (tracing) {
            logMessage(sLogger(), log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__,
                       [this](std::ostream& message) { message << "Current global state: " << *network; });
            const std::string report = network->reportAllCurrentTransitions();
            logMessage(sLogger(), log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__, [&report](std::ostream& message) {
                message << "Currently active transitions and invariants: \n" << report;
            });
        }
        if (evaluations > 0) {
            // Once timeOnly is set it stays set for the rest of the run: the strategy is not asked
            // again, and each further round moves on to the next moment of the window.
            if (!timeOnly) {
                // Without any active transition this is cheap to see before
                // the strategy is asked. Otherwise a strategy that finds
                // nothing but time to let pass says so by a deadlock; one
                // whose step let time pass before it found nothing has taken
                // that time back and says whether only time was left.
                if (!network->hasActiveTransition() && network->onlyTimeCanPass()) {
                    timeOnly = true;
                } else {
                    try {
                        trace.addStep(strategy->executeStep());
                    } catch (const time_only_exception&) {
                        timeOnly = true;
                    } catch (const deadlock_exception& deadlock) {
                        // A deadlock reported by the strategy ends the run only if the network
                        // does not confirm that time can pass without end. If it does, the same
                        // round goes on to passToNextMoment below.
                        if (!network->onlyTimeCanPass()) {
                            return endAtDeadlock(deadlock);
                        }
                        timeOnly = true;
                    }
                }
                if (timeOnly && debug) {
                    logText(log4cplus::DEBUG_LOG_LEVEL, __LINE__, "Simulator lets time pass without end");
                }
            }
            if (timeOnly && !passToNextMoment(formula)) {
                // Time passing alone decides nothing more.
                progress('.');
                return false;
            }
            // The last step exists here: either the strategy's step or the delay of
            // passToNextMoment has just been added.
            if (debug) {
                logMessage(sLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [this](std::ostream& message) {
                    message << "Simulator step executed " << *trace.steps.back();
                });
            }
        }
        ++evaluations;
        const CSLResult result = evaluateFormula(formula, quickSuffices);
        if (result != CSLResult::UNDECIDED) {
            progress('.');
            return result == CSLResult::TRUE;
        }
    }
    return endAtStepBound();
}

// Takes the smallest moment strictly after now, so a moment already evaluated is not visited
// again. With a window [2, 5] and time 0, successive calls go to 2, to 5 and to the first double
// above 5, and the next one returns false. Equal bounds are visited once.
bool Simulator::passToNextMoment(const CSLFormula* formula) {
    const double now = currentTime();
    const Moments moments = momentsOf(formula);
    double next = TimeInterval::INF_TIME;
    bool found = false;
    for (int i = 0; i < moments.count; ++i) {
        // The comparison with next includes equality, so a moment equal to INF_TIME is found too;
        // this is why a separate flag tells whether there was one.
        if (moments.values[i] > now && moments.values[i] <= next) {
            next = moments.values[i];
            found = true;
        }
    }
    if (!found) {
        return false;
    }
    // Unlike the strategy's steps, which have already acted on the network when they are returned,
    // this one must be applied here. The pointer keeps ownership until addStep takes it over, so
    // an exception from apply does not leak the step.
    auto step = std::make_unique<TimeSimulationStep>(delayBetween(now, next));
    step->apply(network.get());
    trace.addStep(step.release());
    return true;
}

void Simulator::warnTraceAndState() const {
    logMessage(sLogger(), log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__,
               [this](std::ostream& message) { message << "Simulator trace: " << trace; });
    logMessage(sLogger(), log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__,
               [this](std::ostream& message) { message << "Current state:\n" << *network; });
}

bool Simulator::endAtDeadlock(const deadlock_exception& deadlock) {
    // Written before the decision, so the character also appears for a run that aborts.
    progress('d');
    if (allowDeadlock) {
        logMessage(sLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
                   [&deadlock](std::ostream& message) { message << "Simulator deadlocked: " << deadlock.what(); });
        return false;
    }
    logMessage(sLogger(), log4cplus::ERROR_LOG_LEVEL, __FILE__, __LINE__,
               [&deadlock](std::ostream& message) { message << "Simulator deadlocked: " << deadlock.what(); });
    warnTraceAndState();
    throw abort_exception("A deadlock occurred");
}

bool Simulator::endAtStepBound() {
    progress('b');
    if (ignoreBoundError) {
        logText(log4cplus::DEBUG_LOG_LEVEL, __LINE__, "Simulator exceeded step bound");
        return false;
    }
    logText(log4cplus::ERROR_LOG_LEVEL, __LINE__, "Simulator exceeded step bound");
    warnTraceAndState();
    throw abort_exception("The step bound has been exceeded");
}

// Every run clears the trace, so the caller must have set the interrupted one aside with pushState
// and must fetch it back with popState. 2500 hits in 10000 runs give 0.25; the cast keeps the
// division from being cut to an integer. The ERROR line below is a notice, and the estimate is
// returned all the same.
double Simulator::evaluate(const CSLFormula* pathFormula) {
    unsigned int hits = 0;
    for (unsigned int run = 0; run < nestedRuns; ++run) {
        if (performRun(pathFormula)) {
            ++hits;
        }
    }
    logText(log4cplus::ERROR_LOG_LEVEL, __LINE__, "Statistical uncertainty ignored for nested formula");
    return hits / static_cast<double>(nestedRuns);
}

void Simulator::pushState() {
    logText(log4cplus::INFO_LOG_LEVEL, __LINE__, "Pushing simulator state");
    network->pushState();
    setAsideTraces.push_back(std::move(trace));
    // Moving a trace empties its steps but leaves its time and its first discrete position as they
    // were, so a new trace has to be assigned for the time to start at 0.
    trace = SimulationTrace();
}

void Simulator::popState() {
    logText(log4cplus::INFO_LOG_LEVEL, __LINE__, "Popping simulator state");
    // Checked before the network is touched, so a call without a matching pushState changes
    // nothing.
    if (setAsideTraces.empty()) {
        throw std::logic_error("No nested estimate to close");
    }
    network->popState();
    // The assignment also deletes the steps of the last nested run.
    trace = std::move(setAsideTraces.back());
    setAsideTraces.pop_back();
}

}  // namespace torvel
