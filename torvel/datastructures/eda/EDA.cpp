/*
 * Moves one component's automaton through delays and events, on values held in a store it shares
 * with others. The constructor turns the realisation's per-mode maps into tables by mode index,
 * and followCurrentMode points at the current mode's entries, so a time step needs no map lookups.
 * A caller first asks whether and how long a transition can be taken, which tries out effects in a
 * temporary layer where needed; taking it then applies the effects for real and enters the target
 * mode. The returned flags say which network-wide data must be recomputed. A mode change leaves
 * the subcomponents as they are until updateSubcomponentTopology runs, which recurses downwards
 * through activate.
 */
#include "torvel/datastructures/eda/EDA.h"

#include "torvel/datastructures/eda/TemporaryValueLayer.h"
#include "torvel/datastructures/zarn/realisation/RealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/RealisedDataSubcomponent.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include <log4cplus/logger.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <type_traits>

namespace torvel {

namespace {

// Built at the first call, so it does not depend on the order in which static objects of other
// translation units are initialised.
const StepLogger& edaLogger() {
    static const StepLogger logger("root.eda.comp");
    return logger;
}

bool isEnabled(log4cplus::LogLevel level) {
    return edaLogger().isEnabledFor(level);
}

// The line is a parameter because __LINE__ in here would give the same number for every message;
// callers pass their own.
template <class Write>
void logEda(log4cplus::LogLevel level, int line, const Write& write) {
    logMessage(edaLogger(), level, __FILE__, line, write);
}

// The slot alone does not decide: modeValueIndex stays 0 when no element is named "mode", and an
// element of another type may have that number too. Without the type test such an element would
// miss its default value and be left out of the printed values.
bool isModeElement(const RealisedDataSubcomponent* element, ValueRef slot, ValueRef modeSlot) {
    return slot == modeSlot && element->type() == ZarnModeValTag;
}

bool isTimed(ZarnDataTypeTag type) {
    return type == ZarnClockTag || type == ZarnContinuousTag;
}

// Equal to the last bit: a write of `wanted` over `held` changes nothing.
template <class V>
bool sameValue(const V& held, const V& wanted) {
    // Comparing bytes differs from == in two cases: 0.0 and -0.0 count as different, so the sign
    // is still written, and a NaN with the same bits counts as held, so it is not written again
    // and again.
    if constexpr (std::is_same_v<V, double>) {
        return std::memcmp(&held, &wanted, sizeof held) == 0;
    } else {
        return held == wanted;
    }
}

// With `always` the value is written even when it is already there, so that a trace of writes
// shows every rate and not just the changed ones.
template <class T>
void setUnlessHeld(GlobalValuation& store, ValueRef slot, const typename T::AssociatedDataType& wanted,
                   bool always) {
    if (always || !sameValue(store.getValueDirect<T>(slot), wanted)) {
        store.setValue<T>(slot, wanted);
    }
}

// A null value prints nothing, so the caller's text then simply ends after its "= " or arrow.
void printValue(std::ostream& stream, const GlobalValuation& valuation, ZarnDataTypeTag type, ValueRef slot) {
    const ZarnValue* value = valuation.getValue(type, slot);
    if (value != nullptr) {
        value->printZarn(stream);
    }
}

}  // namespace

// currentMode starts as null so that the first setMode cannot mistake the initial mode for the
// current one and return early. In the body, `valuation` names the parameter, which has already
// been moved from; the store is reached only through setInitial, which uses the member.
EDA::EDA(const ZarnComponentRealisation* realisation, std::shared_ptr<GlobalValuation> valuation)
    : realisation(realisation),
      initialMode(nullptr),
      valuation(std::move(valuation)),
      currentMode(nullptr),
      modeValueIndex(0),
      active(true),
      reactivationPending(false),
      currentClocks(nullptr),
      currentModeIndex(realisation->modes.size()),
      currentTransitions(nullptr),
      timeless(false),
      invariants(false) {
    // The first initial or activation mode in list order wins. The check comes before anything is
    // written, so a component that throws leaves the shared store untouched.
    for (const RealisedMode* mode : realisation->modes) {
        if (mode->type == INITIAL || mode->type == ACTIVATION) {
            initialMode = mode;
            logEda(log4cplus::DEBUG_LOG_LEVEL, __LINE__,
                   [mode](std::ostream& message) { message << "Set initial mode to: " << mode->name; });
            break;
        }
    }
    if (initialMode == nullptr) {
        throw eda_model_exception("Error during EDA construction: The model for " + realisation->identifier() +
                                  " does not contain an initial/activation mode");
    }
    for (const RealisedDataSubcomponent* element : realisation->dataSubcomponents) {
        if (element->name == "mode") {
            modeValueIndex = realisation->valueRef(element);
        }
    }

    for (const RealisedMode* mode : realisation->modes) {
        if (mode->invariant != nullptr) {
            windowExpressions.push_back(mode->invariant);
        }
    }
    for (const RealisedTransition* transition : realisation->transitions) {
        if (transition->guard != nullptr) {
            windowExpressions.push_back(transition->guard);
        }
    }
    // Every mode gets an entry, even an empty one, so that positions match realisation->modes. A
    // mode without an entry in dataSubcomponentsByMode throws std::out_of_range here, while the
    // maps read further down may lack one. currentClocks later points into this vector, so it must
    // not grow after setInitial.
    for (const RealisedMode* mode : realisation->modes) {
        std::vector<Clock> clocks;
        for (const RealisedDataSubcomponent* element : realisation->dataSubcomponentsByMode.at(mode)) {
            if (element->dataSubcomponent->isClock()) {
                clocks.push_back(Clock{element, realisation->valueRef(element)});
            }
        }
        clocksByMode.push_back(std::move(clocks));
    }
    for (const auto& [part, slot] : realisation->trajectoryReferences) {
        derivativeSlots.emplace_back(part->type(), slot);
    }
    // These tables hold addresses of lists inside the realisation's maps, not copies. The
    // realisation must therefore outlive the automaton, and its lists must stay where they are. A
    // null entry keeps the index aligned and sends the readers to the map itself.
    for (const RealisedMode* mode : realisation->modes) {
        const auto connections = realisation->connectionsByMode.find(mode);
        connectionsByModeIndex.push_back(
            connections != realisation->connectionsByMode.end() ? &connections->second : nullptr);
        const auto flows = realisation->flowsByMode.find(mode);
        flowsByModeIndex.push_back(flows != realisation->flowsByMode.end() ? &flows->second : nullptr);
        const auto transitions = realisation->transitionsByMode.find(mode);
        transitionsByModeIndex.push_back(
            transitions != realisation->transitionsByMode.end() ? &transitions->second : nullptr);
        const auto subcomponents = realisation->subcomponentsByMode.find(mode);
        subcomponentsByModeIndex.push_back(
            subcomponents != realisation->subcomponentsByMode.end() ? &subcomponents->second : nullptr);
        invariants = invariants || mode->invariant != nullptr;
    }
    // A single guard makes this false even when no mode has a clock or an equation, because its
    // cached window must still be shifted as time passes.
    timeless = windowExpressions.empty() &&
               std::all_of(clocksByMode.begin(), clocksByMode.end(),
                           [](const std::vector<Clock>& clocks) { return clocks.empty(); }) &&
               std::all_of(realisation->modes.begin(), realisation->modes.end(),
                           [](const RealisedMode* mode) { return mode->trajectories.empty(); });
    // Last, because entering the initial mode reads the tables filled above.
    setInitial();
}

EDA::~EDA() = default;

// Each automaton is followed by everything below it: for subs a and b, where a has the child c,
// the list becomes a, c, b. The children's lists are copied, so a child that gets new
// subcomponents later does not change the list here. The effect of the final switch is not
// reported to the caller.
void EDA::setSubcomponentEDAs(const std::vector<EDA*>& subs) {
    subcomponentEDAs = subs;
    descendantEDAs.clear();
    for (EDA* sub : subs) {
        descendantEDAs.push_back(sub);
        descendantEDAs.insert(descendantEDAs.end(), sub->descendantEDAs.begin(), sub->descendantEDAs.end());
    }
    updateSubcomponentTopology();
}

// The mode is entered first, and then the defaults are written over whatever the data elements
// held. When the automaton is already in its initial mode, setMode does nothing and only the
// values are reset.
void EDA::setInitial() {
    setMode(initialMode);
    GlobalValuation& store = *valuation;
    for (const RealisedDataSubcomponent* element : realisation->dataSubcomponents) {
        const ValueRef slot = realisation->valueRef(element);
        // setMode has already written the mode slot; a default value would overwrite it.
        if (!isModeElement(element, slot, modeValueIndex)) {
            store.setValue(element->type(), slot, element->dataSubcomponent->defaultValue());
        }
    }
    // Incoming ports, and outgoing ones without a default, keep the value they have.
    for (const RealisedDataPort* port : realisation->dataPorts) {
        if (port->dataPort->direction == PortOut && port->dataPort->defaultValue != nullptr) {
            store.setValue(port->type(), realisation->valueRef(port), port->dataPort->defaultValue);
        }
    }
    reactivationPending = false;
    // Windows cached before the reset were computed from the old values. The trace below evaluates
    // the invariant's window when it prints the automaton, so it must come after this.
    clearWindowCaches();
    logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__,
           [this](std::ostream& message) { message << "EDA Reset complete. New state: " << *this; });
}

// Changes the mode, its lookups, the mode slot and the rates, and compares the old and new lists
// to tell what the network has to recompute. It neither switches the subcomponents' automata nor
// drops window caches; both are left to the callers.
EDA::TopologyEffect EDA::setMode(const RealisedMode* mode) {
    if (mode == currentMode) {
        return NoChange;
    }
    const RealisedMode* oldMode = currentMode;
    // Saved now because followCurrentMode overwrites the index, and the old lists are still needed
    // for the comparison at the end.
    const std::size_t oldIndex = currentModeIndex;
    currentMode = mode;
    followCurrentMode();
    GlobalValuation& store = *valuation;
    store.setValue<ZarnModeVal>(modeValueIndex, mode);
    // The rates start from their defaults in every mode. Most slots hold
    // them already: those are left alone, unless writes are traced.
    const bool writesTraced = dynamicValuesLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL);
    // All rates go back to their defaults before the equations of the new mode are applied.
    // Otherwise a variable driven in the old mode but not in the new one would keep moving at its
    // old rate. A clock's default rate is 1.0, whatever the default of its type.
    for (const auto& [type, slot] : derivativeSlots) {
        if (type == ZarnClockTag) {
            setUnlessHeld<ZarnClock>(store, slot, 1.0, writesTraced);
            continue;
        }
        // The slot is captured by an initialiser because C++17 does not let a lambda capture a
        // structured binding directly.
        dispatchOnTag(type, [&store, slot = slot, writesTraced](auto typeOf) {
            using T = typename decltype(typeOf)::type;
            setUnlessHeld<T>(store, slot, typename T::AssociatedDataType(T::DefaultValue), writesTraced);
        });
    }
    const bool tracing = !mode->trajectories.empty() && isEnabled(log4cplus::TRACE_LOG_LEVEL);
    for (const RealisedTrajectoryEquation* equation : mode->trajectories) {
        if (tracing) {
            logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__, [equation](std::ostream& message) {
                message << "Applying trajectory equation ";
                equation->print(message);
            });
        }
        equation->applyAssignment();
    }
    // On the first entry there is no old mode to compare with, so both kinds of change are
    // reported.
    if (oldMode == nullptr) {
        return FlowsChanged | ConnectionsChanged;
    }
    TopologyEffect effect = NoChange;
    // Lists differ also when they hold the same elements in another order.
    const std::vector<const RealisedConnection*>& oldConnections = connectionsOf(oldIndex, oldMode);
    const std::vector<const RealisedConnection*>& newConnections = connectionsOf(currentModeIndex, mode);
    // The address test skips the comparison when both modes lead to one list. Otherwise the
    // pointers are compared one by one, so two separate lists with the same connections in the
    // same order report no change.
    if (&oldConnections != &newConnections && oldConnections != newConnections) {
        effect |= ConnectionsChanged;
    }
    const std::vector<const RealisedFlow*>& oldFlows = flowsOf(oldIndex, oldMode);
    const std::vector<const RealisedFlow*>& newFlows = flowsOf(currentModeIndex, mode);
    if (&oldFlows != &newFlows && oldFlows != newFlows) {
        effect |= FlowsChanged;
    }
    return effect;
}

const std::vector<const RealisedConnection*>& EDA::listedConnections(const RealisedMode* mode) const {
    return realisation->connectionsByMode.at(mode);
}

const std::vector<const RealisedFlow*>& EDA::listedFlows(const RealisedMode* mode) const {
    return realisation->flowsByMode.at(mode);
}

// Finds the mode by address. For a mode outside the list the clocks become null, so none advances,
// and the index becomes the number of modes, which makes connectionsOf and flowsOf fall back to
// the maps.
void EDA::followCurrentMode() {
    const auto& modes = realisation->modes;
    for (std::size_t index = 0; index < modes.size(); ++index) {
        if (modes[index] == currentMode) {
            currentClocks = &clocksByMode[index];
            currentTransitions = transitionsByModeIndex[index];
            currentModeIndex = index;
            return;
        }
    }
    // A mode the realisation does not list: only its map may know it.
    const auto transitions = realisation->transitionsByMode.find(currentMode);
    currentTransitions = transitions != realisation->transitionsByMode.end() ? &transitions->second : nullptr;
    currentClocks = nullptr;
    currentModeIndex = modes.size();
}

void EDA::increaseTime(double delay) {
    increaseTime(delay, timeIsTraced());
}

bool EDA::timeIsTraced() {
    return isEnabled(log4cplus::TRACE_LOG_LEVEL);
}

void EDA::increaseTime(double delay, bool traced) {
    if (traced) {
        logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__, [this, delay](std::ostream& message) {
            message << identifier() << " will increase time by " << delay;
        });
    }
    GlobalValuation& store = *valuation;
    if (currentClocks != nullptr) {
        for (const Clock& clock : *currentClocks) {
            if (traced) {
                logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__, [&clock](std::ostream& message) {
                    message << "Increasing clock ";
                    clock.element->print(message);
                });
            }
            store.setValue<ZarnClock>(clock.slot, store.getValueDirect<ZarnClock>(clock.slot) + delay);
        }
    }
    for (const RealisedTrajectoryEquation* equation : currentMode->trajectories) {
        if (traced) {
            logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__, [equation](std::ostream& message) {
                message << "Applying trajectory equation ";
                equation->print(message);
            });
        }
        equation->applyTime(delay);
    }
}

void EDA::takeTimedTransition(double delay) {
    takeTimedTransition(delay, timeIsTraced());
}

// Saving and restoring share this walk because the saved numbers carry no slots: only the order
// tells which value belongs where. The mode must therefore be the same at both calls. An equation
// may also drive a clock, hence the type test on its variable.
template <class Visit>
void EDA::forEachTimedValue(Visit visit) const {
    if (currentClocks != nullptr) {
        for (const Clock& clock : *currentClocks) {
            visit(true, clock.slot);
        }
    }
    for (const RealisedTrajectoryEquation* equation : currentMode->trajectories) {
        const RealisedVariable* variable = equation->variable();
        visit(variable->type() == ZarnClockTag, variable->index);
    }
}

void EDA::saveTimedValues(std::vector<double>& values) const {
    const GlobalValuation& store = *valuation;
    forEachTimedValue([&](bool isClock, ValueRef slot) {
        values.push_back(isClock ? store.getValueDirect<ZarnClock>(slot) : store.getValueDirect<ZarnContinuous>(slot));
    });
}

// Reads as many values as the save appended, two for a mode with one clock and one equation.
// Several automata can share one vector: restore them in the order they were saved and hand each
// returned pointer to the next.
const double* EDA::restoreTimedValues(const double* next) {
    GlobalValuation& store = *valuation;
    forEachTimedValue([&](bool isClock, ValueRef slot) {
        if (isClock) {
            store.setValue<ZarnClock>(slot, *next++);
        } else {
            store.setValue<ZarnContinuous>(slot, *next++);
        }
    });
    clearWindowCaches();
    return next;
}

void EDA::passTime(double delay, bool traced) {
    increaseTime(delay, traced);
    shiftWindowCaches(delay);
}

// Effects run in list order and write to whatever the store currently presents, so the same code
// serves the real step and a trial inside a TemporaryValueLayer.
void EDA::applyEffects(const RealisedTransition* t) {
    const bool debugging = !t->effects.empty() && isEnabled(log4cplus::DEBUG_LOG_LEVEL);
    for (const RealisedAssignment* effect : t->effects) {
        if (debugging) {
            logEda(log4cplus::DEBUG_LOG_LEVEL, __LINE__, [effect](std::ostream& message) {
                message << "Applying effect ";
                effect->print(message);
            });
        }
        effect->applyAssignment();
    }
}

bool EDA::targetInvariantHolds(const RealisedTransition* t) {
    if (!t->assignsContinuous) {
        return t->target->invariantHolds();
    }
    // The layer needs a name to live until the end of the function. The invariant is evaluated
    // before the layer is destroyed, so it still sees the trial values.
    const TemporaryValueLayer trial(*valuation);
    applyEffects(t);
    return t->target->invariantHolds();
}

// The guard comes first, which saves the trial of the effects when it fails.
bool EDA::canLocallyTakeEventTransition(const RealisedTransition* t) {
    return t->guardHolds() && targetInvariantHolds(t);
}

// Neither guard nor invariant is checked here; that is the caller's part. Effects are applied
// before the mode changes, so the target mode's equations start from the assigned values.
EDA::TopologyEffect EDA::takeEventTransition(const RealisedTransition* t) {
    if (t->effects.empty()) {
        return setMode(t->target);
    }
    applyEffects(t);
    if (t->assignsContinuous || !t->source->trajectories.empty() || !t->target->trajectories.empty()) {
        clearWindowCaches();
    }
    // Flows may read what the effects wrote, so they are reported even when the mode stays the
    // same: a self-loop with effects returns FlowsChanged although setMode returns NoChange.
    return FlowsChanged | setMode(t->target);
}

EDA::TopologyEffect EDA::takeReactivationTransition(const RealisedTransition* t) {
    const TopologyEffect effect = takeEventTransition(t);
    reactivationPending = false;
    return effect;
}

// What happens depends on the reactivation transitions of the mode in which the automaton was
// switched off. A single one is taken at once, without testing its guard. With several, the choice
// is left open by reactivationPending until takeReactivationTransition. With none, an ACTIVATION
// initial mode means a full reset, and otherwise the automaton resumes with its old mode and
// values.
EDA::TopologyEffect EDA::activate() {
    if (active) {
        return NoChange;
    }
    active = true;
    const std::vector<const RealisedTransition*>& reactivations =
        realisation->reactivationTransitionsByMode.at(currentMode);
    if (reactivations.size() == 1) {
        logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__,
               [](std::ostream& message) { message << "EDA activation: Reactivating"; });
        reactivationPending = true;
        takeEventTransition(reactivations.front());
        reactivationPending = false;
    } else if (reactivations.size() > 1) {
        logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__,
               [](std::ostream& message) { message << "EDA activation: Reactivating"; });
        reactivationPending = true;
    } else if (initialMode->type == ACTIVATION) {
        logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__,
               [](std::ostream& message) { message << "EDA activation: Resetting"; });
        setInitial();
    } else {
        logEda(log4cplus::TRACE_LOG_LEVEL, __LINE__, [](std::ostream& message) { message << "EDA activation: Noop"; });
    }
    // Must follow the cases above, since they may have changed the mode that decides which
    // subcomponents are present. Deactivation switched off everything below, so this brings back
    // only what the current modes contain, level by level.
    const TopologyEffect effect = updateSubcomponentTopology();
    logEda(log4cplus::DEBUG_LOG_LEVEL, __LINE__,
           [this](std::ostream& message) { message << identifier() << " is now active"; });
    return effect | ActivityChanged;
}

// Only flags change. Modes and values stay, which is what lets activate resume later. The flat
// list of descendants makes recursion unnecessary.
EDA::TopologyEffect EDA::deactivate() {
    if (!active) {
        return NoChange;
    }
    active = false;
    logEda(log4cplus::DEBUG_LOG_LEVEL, __LINE__,
           [this](std::ostream& message) { message << identifier() << " is now inactive"; });
    for (EDA* descendant : descendantEDAs) {
        if (descendant->active) {
            descendant->active = false;
            logEda(log4cplus::DEBUG_LOG_LEVEL, __LINE__,
                   [descendant](std::ostream& message) { message << descendant->identifier() << " is set inactive"; });
        }
    }
    return ActivityChanged;
}

// Subcomponents are matched by the address of their realisation. Those already in the right state
// return NoChange, so only real switches count.
EDA::TopologyEffect EDA::updateSubcomponentTopology() {
    const std::vector<const ZarnComponentRealisation*>& present =
        currentModeIndex < subcomponentsByModeIndex.size() && subcomponentsByModeIndex[currentModeIndex] != nullptr
            ? *subcomponentsByModeIndex[currentModeIndex]
            : realisation->subcomponentsByMode.at(currentMode);
    TopologyEffect effect = NoChange;
    for (EDA* sub : subcomponentEDAs) {
        if (std::find(present.begin(), present.end(), sub->realisation) != present.end()) {
            effect |= sub->activate();
        } else {
            effect |= sub->deactivate();
        }
    }
    // An event connection holds only while the automata at both ends are active, so any switch
    // also affects the connections. One subcomponent switched off gives 4, which becomes 6 here.
    if ((effect & ActivityChanged) != 0) {
        effect |= ConnectionsChanged;
    }
    return effect;
}

// Intersects the time the guard holds with the time the target's invariant holds: a guard good
// from 2 to 7 and an invariant good from 0 to 5 leave 2 to 5. Without an invariant, or with an
// empty guard window, the guard's window is already the answer and no trial is needed.
TimeInterval EDA::transitionRemainsValidFor(const RealisedTransition* t) {
    const TimeInterval guardWindow = t->guardHoldsWhile();
    const ZarnLinearExpression* invariant = t->target->invariant;
    if (invariant == nullptr || guardWindow.ranges.empty()) {
        return guardWindow;
    }
    if (!t->assignsContinuous) {
        return guardWindow.intersect(t->target->invariantHoldsWhile());
    }
    TimeInterval invariantWindow = TimeInterval::EmptyInterval;
    {
        const TemporaryValueLayer trial(*valuation);
        applyEffects(t);
        // A window cached before the trial belongs to the real values and would be returned in
        // place of a new one.
        invariant->invalidateCache();
        // Assigned values count as constant while time passes.
        for (const auto& [type, derivative] : assignedDerivatives(t)) {
            // These writes also happen while the layer is in place, so the rates are replaced for
            // the trial only.
            if (type == ZarnClockTag) {
                valuation->setValue<ZarnClock>(derivative, ZarnClock::DefaultValue);
            } else {
                valuation->setValue<ZarnContinuous>(derivative, ZarnContinuous::DefaultValue);
            }
        }
        try {
            invariantWindow = t->target->invariantHoldsWhile();
        } catch (...) {
            // The failed evaluation may have left something in the cache. The layer itself is
            // removed by its destructor as the exception passes.
            invariant->invalidateCache();
            throw;
        }
    }
    // The window just cached belongs to the trial values.
    invariant->invalidateCache();
    return guardWindow.intersect(invariantWindow);
}

// The returned reference points into derivativesAssigned and may dangle once a call for another
// transition adds an entry, so use it before asking again. Transitions without timed targets get
// an empty entry, which spares them a second search.
const std::vector<std::pair<ZarnDataTypeTag, ValueRef>>& EDA::assignedDerivatives(const RealisedTransition* t) {
    for (const auto& [transition, slots] : derivativesAssigned) {
        if (transition == t) {
            return slots;
        }
    }
    std::vector<std::pair<ZarnDataTypeTag, ValueRef>> slots;
    for (const RealisedAssignment* effect : t->effects) {
        const RealisedVariable* target = effect->target();
        const ZarnDataTypeTag type = target->type();
        // A target that is not a RealisedPart has no owner to ask for a derivative slot and is
        // passed over.
        const auto* part = dynamic_cast<const RealisedPart*>(target->part);
        if (!isTimed(type) || part == nullptr) {
            continue;
        }
        // The variable's own component holds its derivative slot.
        slots.emplace_back(type, part->owner->valueRefTrajectory(part));
    }
    derivativesAssigned.emplace_back(t, std::move(slots));
    return derivativesAssigned.back().second;
}

TimeInterval EDA::invariantsRemainValidFor() const {
    return currentMode->invariantHoldsWhile();
}

// Zero is an order to drop the caches here, whereas takeTimedTransition ignores a delay of zero.
void EDA::invalidateInvariantCache(double delay) {
    if (delay == 0.0) {
        clearWindowCaches();
    } else {
        shiftWindowCaches(delay);
    }
}

// Can be const because the caches belong to the expressions, not to the automaton.
void EDA::clearWindowCaches() const {
    for (const ZarnLinearExpression* expression : windowExpressions) {
        expression->invalidateCache();
    }
}

void EDA::shiftWindowCaches(double delay) const {
    for (const ZarnLinearExpression* expression : windowExpressions) {
        expression->offsetCache(delay);
    }
}

EDA::State EDA::getState() const {
    return State(currentMode, active, reactivationPending);
}

// Values are not part of a state, so they must be restored separately. Subcomponents are not
// switched to match either; each automaton needs its own state set.
void EDA::setState(const State& state) {
    const RealisedMode* mode = std::get<0>(state);
    currentMode = mode;
    active = std::get<1>(state);
    reactivationPending = std::get<2>(state);
    // The lookups of the mode stand as long as they point at it.
    const auto& modes = realisation->modes;
    if (currentModeIndex >= modes.size() || modes[currentModeIndex] != mode) {
        followCurrentMode();
    }
    clearWindowCaches();
}

std::string EDA::identifier() const {
    return realisation->fullIdentifier();
}

// The separator is empty until the first entry has been written, so the text has no comma at
// either end. An outgoing port prints as "level -> 2", an incoming one as "level <- 2".
std::string EDA::valuationStr() const {
    std::ostringstream text;
    const char* separator = "";
    for (const RealisedDataSubcomponent* element : realisation->dataSubcomponents) {
        const ValueRef slot = realisation->valueRef(element);
        if (isModeElement(element, slot, modeValueIndex)) {
            continue;
        }
        text << separator << element->name << " = ";
        printValue(text, *valuation, element->type(), slot);
        separator = ", ";
    }
    for (const RealisedDataPort* port : realisation->dataPorts) {
        text << separator << port->name << (port->dataPort->direction == PortOut ? " -> " : " <- ");
        printValue(text, *valuation, port->type(), realisation->valueRef(port));
        separator = ", ";
    }
    return text.str();
}

const std::vector<const RealisedTransition*>& EDA::listedModeTransitions() const {
    return realisation->transitionsByMode.at(currentMode);
}

std::vector<const RealisedEventPort*> EDA::activeSubcomponentTriggers() const {
    std::vector<const RealisedEventPort*> triggers;
    for (const RealisedTransition* transition : modeTransitions()) {
        if (transition->hasDirectCommunicationTrigger()) {
            triggers.push_back(transition->trigger);
        }
    }
    return triggers;
}

// Needs a current mode, since its name is read without a null test. Printing evaluates the
// invariant's window.
std::ostream& operator<<(std::ostream& stream, const EDA& eda) {
    const RealisedMode* mode = eda.currentMode;
    stream << eda.identifier() << '\n';
    stream << "  active:           " << (eda.active ? "Yes" : "No") << '\n';
    stream << "  mode:             " << mode->name << '\n';
    stream << "  invariant:        " << eda.invariantsRemainValidFor() << ": ";
    if (mode->invariant != nullptr) {
        mode->invariant->printZarn(stream);
    } else {
        stream << "true";
    }
    stream << '\n';
    stream << "  trajectories:\n";
    for (const RealisedTrajectoryEquation* equation : mode->trajectories) {
        stream << "               ";
        equation->print(stream) << '\n';
    }
    stream << '\n';
    stream << "  trajectory data: ";
    const ZarnComponentRealisation& component = *eda.realisation;
    // Only clocks and continuous variables have a rate to show. Each entry brings its own comma,
    // as in "x' = 1, ", so this line ends with one, unlike the values below.
    const auto writeRate = [&](const RealisedPart* part) {
        if (isTimed(part->type())) {
            stream << part->name << "' = ";
            printValue(stream, *eda.valuation, part->type(), component.valueRefTrajectory(part));
            stream << ", ";
        }
    };
    for (const RealisedDataPort* port : component.dataPorts) {
        writeRate(port);
    }
    for (const RealisedDataSubcomponent* element : component.dataSubcomponents) {
        writeRate(element);
    }
    stream << '\n';
    return stream << "  val:             " << eda.valuationStr();
}

}  // namespace torvel
