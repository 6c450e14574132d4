// The steps and saved configurations of the network.

#include "torvel/datastructures/eda/DD.h"
#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/eda/GlobalConfigurationSnapshot.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include <stdexcept>

namespace torvel {

void EDANetwork::takeTimedTransition(double delay) {
    // Traced, every automaton says that its time passes.
    const bool traced = EDA::timeIsTraced();
    for (EDA* eda : traced ? activeEdas : activeTimedEdas) {
        eda->takeTimedTransition(delay, traced);
    }
}

void EDANetwork::keepTimedValues() {
    keptTimedValues.clear();
    for (const EDA* eda : activeTimedEdas) {
        eda->saveTimedValues(keptTimedValues);
    }
}

// Automata without anything timed change nothing when time passes, also
// when it is traced.
void EDANetwork::undoTimedTransition() {
    const double* next = keptTimedValues.data();
    for (EDA* eda : activeTimedEdas) {
        next = eda->restoreTimedValues(next);
    }
}

// Effects, flows and other automata may have written what a guard or
// invariant reads, and new modes bring new rates: no cached window of an
// active automaton can be trusted after an event step. An inactive
// automaton is switched on only by such a step (or a restore, which drops
// every cache), so its caches are dropped then.
void EDANetwork::dropWindowCaches() {
    for (EDA* eda : activeCachingEdas) {
        eda->invalidateInvariantCache(0.0);
    }
}

void EDANetwork::takeEventTransition(const Selection& selection) {
    takeSynchronisedStep(selection, &EDA::takeEventTransition);
}

// A reactivation transition may lead into a mode with other
// subcomponents; they are switched as after an event step.
void EDANetwork::takeReactivationTransition(const Selection& selection) {
    takeSynchronisedStep(selection, &EDA::takeReactivationTransition);
}

void EDANetwork::takeSynchronisedStep(const Selection& selection,
                                      EDA::TopologyEffect (EDA::*take)(const RealisedTransition*)) {
    EDA::TopologyEffect effect = EDA::NoChange;
    for (const auto& [eda, transition] : selection) {
        effect |= (eda->*take)(transition);
    }
    for (const auto& [eda, transition] : selection) {
        if (eda->active) {
            effect |= eda->updateSubcomponentTopology();
        }
    }
    if (take == &EDA::takeReactivationTransition) {
        // The reactivations that are still pending are counted anew.
        effect |= EDA::ActivityChanged;
    }
    computeDynamicAttributes(effect);
    if (dataDependencies->hasFlows()) {
        dataDependencies->propagateValuesAlongDependencies();
    }
    dropWindowCaches();
}

std::unique_ptr<GlobalConfigurationSnapshot> EDANetwork::getState() const {
    std::map<EDA*, EDA::State> states;
    for (EDA* eda : edas) {
        states.emplace(eda, eda->getState());
    }
    std::unique_ptr<DynamicValuesContainerPermanent> values(valuation->copyValues());
    auto snapshot = std::make_unique<GlobalConfigurationSnapshot>(states, values.get());
    values.release();
    return snapshot;
}

// Modes, activity and values come back as saved; everything derived from
// them (active list, edge flags, active flows, window caches) is computed
// anew where they changed, so a restored configuration behaves as it did
// when it was saved.
void EDANetwork::restore(const GlobalConfigurationSnapshot& snapshot) {
    EDA::TopologyEffect effect = EDA::NoChange;
    for (const auto& [eda, state] : snapshot.edaStates) {
        if (eda->currentMode != std::get<0>(state)) {
            effect |= EDA::FlowsChanged | EDA::ConnectionsChanged;
        }
        if (eda->active != std::get<1>(state) || eda->reactivationPending != std::get<2>(state)) {
            effect |= EDA::ActivityChanged;
        }
        eda->setState(state);
    }
    valuation->revertTo(snapshot.values.get());
    computeDynamicAttributes(effect);
}

void EDANetwork::setState(const GlobalConfigurationSnapshot* snapshot) {
    restore(*snapshot);
}

void EDANetwork::pushState() {
    pushedStates.push_back(getState());
}

void EDANetwork::popState() {
    if (pushedStates.empty()) {
        throw std::logic_error("No saved network configuration to restore");
    }
    const std::unique_ptr<GlobalConfigurationSnapshot> snapshot = std::move(pushedStates.back());
    pushedStates.pop_back();
    restore(*snapshot);
}

void EDANetwork::applyState() {
    pushedStates.clear();
}

void EDANetwork::reset() {
    restore(*initialState);
}

bool EDANetwork::canTakeEventTransition(const Selection& selection) {
    logMessage(logger, log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
               [](std::ostream& message) { message << "Checking if event transition can be taken..."; });
    for (const auto& [eda, transition] : selection) {
        if (!transition->guardHolds()) {
            logMessage(logger, log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
                       [transition = transition](std::ostream& message) {
                           message << "Cannot take given event transition. Guard disabled for ";
                           transition->print(message);
                       });
            return false;
        }
    }
    pushState();
    bool result = false;
    try {
        for (const auto& [eda, transition] : selection) {
            eda->takeEventTransition(transition);
        }
        result = allInvariantsHold();
    } catch (...) {
        popState();
        throw;
    }
    popState();
    return result;
}

bool EDANetwork::canTakeTimedTransition(double delay) {
    logMessage(logger, log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [delay](std::ostream& message) {
        message << "Checking if time transition with delay " << delay << " can be taken...";
    });
    pushState();
    bool result = false;
    try {
        for (EDA* eda : activeEdas) {
            eda->takeTimedTransition(delay);
        }
        result = allInvariantsHold();
        if (!result && logger.isEnabledFor(log4cplus::WARN_LOG_LEVEL)) {
            logMessage(logger, log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__, [this, delay](std::ostream& message) {
                message << "Unable to take timed transition " << delay << ":\n" << *this;
            });
            for (const auto& [eda, transition] : activeTransitions()) {
                logMessage(logger, log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__,
                           [transition = transition](std::ostream& message) {
                               message << "  ";
                               transition->print(message);
                           });
                const TimeInterval window = eda->transitionRemainsValidFor(transition);
                logMessage(logger, log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__,
                           [&window](std::ostream& message) { message << "  " << window; });
            }
            for (const EDA* eda : edas) {
                if (!eda->currentMode->invariantHolds()) {
                    logMessage(logger, log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__, [eda](std::ostream& message) {
                        message << "  Invariant failed:  ";
                        eda->currentMode->invariant->printZarn(message);
                    });
                }
            }
        }
    } catch (...) {
        popState();
        throw;
    }
    // Restoring drops the windows that were cached in the advanced state.
    popState();
    return result;
}

}  // namespace torvel
