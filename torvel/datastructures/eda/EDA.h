#pragma once

#include "torvel/datastructures/zarn/realisation/model_exception.h"
#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace torvel {

class GlobalValuation;
class RealisedConnection;
class RealisedDataSubcomponent;
class RealisedEventPort;
class RealisedFlow;
class RealisedMode;
class RealisedTransition;
class ZarnComponentRealisation;
class ZarnLinearExpression;

// A component that cannot become an automaton (it has no initial mode).
class eda_model_exception : public model_exception {
public:
    explicit eda_model_exception(const std::string& message) : model_exception(message) {}
    ~eda_model_exception() override = default;
};

// The event-data automaton of one realised component: its current mode and
// activity, time passing for its clocks and continuous variables, the
// effects and mode changes of its transitions, and the switching of its
// subcomponents' automata with its mode. Values live in the value store
// shared by the whole network. The network owns every automaton and reads
// the public members directly.
//
// Guards and invariants cache the windows in which they keep holding. The
// automaton shifts those caches when time passes and drops them when values
// or rates change in a way time alone does not describe; the network drops
// them too after every event step (other automata and flows write values a
// guard may read).
class EDA {
public:
    // What a change of mode or activity means for the network; results are
    // combined with |.
    enum TopologyEffect : unsigned int {
        NoChange = 0,
        FlowsChanged = 1,        // recompute the active flows
        ConnectionsChanged = 2,  // recompute the active event connections
        ActivityChanged = 4,     // the set of active automata changed
        EverythingChanged = 255,
    };
    // (current mode, active, reactivation pending)
    using State = std::tuple<const RealisedMode*, bool, bool>;

    // Enters the initial mode and writes the default values; a component
    // without initial or activation mode throws eda_model_exception.
    EDA(const ZarnComponentRealisation* realisation, std::shared_ptr<GlobalValuation> valuation);
    ~EDA();
    EDA(const EDA&) = delete;
    EDA& operator=(const EDA&) = delete;

    // The automata of the direct subcomponents, in the realisation's order;
    // each must already have received its own. Switches them on and off for
    // the current mode.
    void setSubcomponentEDAs(const std::vector<EDA*>& subs);

    // Back to the initial mode and default values.
    void setInitial();
    // Enters `mode`: writes the mode slot and the rates of the mode. Nothing
    // at all for the current mode.
    TopologyEffect setMode(const RealisedMode* mode);

    // Clocks of the current mode advance by `delay`, continuous variables by
    // their rates; the window caches are left alone.
    void increaseTime(double delay);
    // Lets time pass and shifts the window caches along; nothing for 0.
    void takeTimedTransition(double delay);
    // The same with the answer of timeIsTraced(), asked once for many
    // automata.
    void takeTimedTransition(double delay, bool traced) {
        if (delay != 0.0 && (traced || !timeless)) {
            passTime(delay, traced);
        }
    }
    // Whether the passing of time is logged (at TRACE).
    static bool timeIsTraced();
    // The values that time moves in the current mode, its clocks and then
    // the variables of its trajectory equations, appended to `values`.
    void saveTimedValues(std::vector<double>& values) const;
    // Writes back what saveTimedValues appended, read from `next` on, and
    // returns where it ends. Drops the window caches, which time has
    // shifted since.
    const double* restoreTimedValues(const double* next);

    void applyEffects(const RealisedTransition* t);
    // Whether the target mode's invariant holds after t's effects; the
    // effects are applied in a temporary layer, and only when they write a
    // clock or continuous variable.
    bool targetInvariantHolds(const RealisedTransition* t);
    // t's guard holds and targetInvariantHolds(t).
    bool canLocallyTakeEventTransition(const RealisedTransition* t);
    TopologyEffect takeEventTransition(const RealisedTransition* t);
    // As takeEventTransition; the reactivation is no longer pending.
    TopologyEffect takeReactivationTransition(const RealisedTransition* t);

    TopologyEffect activate();
    // Also switches off every active automaton below this one.
    TopologyEffect deactivate();
    // Switches the subcomponents' automata on or off for the current mode.
    TopologyEffect updateSubcomponentTopology();

    // From now, the times at which t could still be taken locally while time
    // passes in the current mode.
    TimeInterval transitionRemainsValidFor(const RealisedTransition* t);
    // When from now the current mode's invariant keeps holding.
    TimeInterval invariantsRemainValidFor() const;
    // 0 drops the window caches; any other delay shifts them by it.
    void invalidateInvariantCache(double delay);
    // Whether any guard or invariant of the automaton caches its window.
    bool cachesWindows() const { return !windowExpressions.empty(); }
    // Whether time passing changes nothing of the automaton.
    bool isTimeless() const { return timeless; }
    // Whether some mode of the automaton has an invariant.
    bool hasInvariants() const { return invariants; }

    State getState() const;
    // Sets mode and flags as they are (no mode-change logic, no values) and
    // drops the window caches.
    void setState(const State& state);

    // The dotted path from the root ("main.pump").
    std::string identifier() const;
    // "x = 3, level -> 2": data elements except "mode", then data ports.
    std::string valuationStr() const;
    // The trigger ports of the current mode's transitions that react to or
    // drive a subcomponent's port, in list order, with repetitions.
    std::vector<const RealisedEventPort*> activeSubcomponentTriggers() const;
    // The transitions leaving the current mode, as the realisation lists
    // them (std::out_of_range for a mode it has no list for).
    const std::vector<const RealisedTransition*>& modeTransitions() const {
        return currentTransitions != nullptr ? *currentTransitions : listedModeTransitions();
    }

    const ZarnComponentRealisation* realisation;
    std::vector<EDA*> subcomponentEDAs;  // not owned
    std::vector<EDA*> descendantEDAs;    // pre-order; not owned
    const RealisedMode* initialMode;
    std::shared_ptr<GlobalValuation> valuation;
    const RealisedMode* currentMode;
    ValueRef modeValueIndex;  // slot of the element "mode"
    bool active;
    bool reactivationPending;

private:
    // A clock that advances while its mode is current.
    struct Clock {
        const RealisedDataSubcomponent* element;
        ValueRef slot;
    };

    void increaseTime(double delay, bool traced);
    void passTime(double delay, bool traced);
    // Calls visit(is a clock, slot) for each value that time moves in the
    // current mode: its clocks, then the variables of its trajectory
    // equations.
    template <class Visit>
    void forEachTimedValue(Visit visit) const;
    const std::vector<const RealisedTransition*>& listedModeTransitions() const;
    // The lists of the mode at `index` in the realisation's order, or of
    // `mode` as the realisation's maps have them.
    const std::vector<const RealisedConnection*>& connectionsOf(std::size_t index, const RealisedMode* mode) const {
        return index < connectionsByModeIndex.size() && connectionsByModeIndex[index] != nullptr
                   ? *connectionsByModeIndex[index]
                   : listedConnections(mode);
    }
    const std::vector<const RealisedFlow*>& flowsOf(std::size_t index, const RealisedMode* mode) const {
        return index < flowsByModeIndex.size() && flowsByModeIndex[index] != nullptr ? *flowsByModeIndex[index]
                                                                                     : listedFlows(mode);
    }
    const std::vector<const RealisedConnection*>& listedConnections(const RealisedMode* mode) const;
    const std::vector<const RealisedFlow*>& listedFlows(const RealisedMode* mode) const;
    // The derivative slots of the clocks and continuous variables that t's
    // effects assign, in effect order; found at the first request.
    const std::vector<std::pair<ZarnDataTypeTag, ValueRef>>& assignedDerivatives(const RealisedTransition* t);
    void clearWindowCaches() const;
    void shiftWindowCaches(double delay) const;
    // Points the per-mode lookups at the current mode.
    void followCurrentMode();

    // Every invariant of the modes, then every guard of the transitions.
    std::vector<const ZarnLinearExpression*> windowExpressions;
    // Per mode, in the realisation's order, the clocks it lists.
    std::vector<std::vector<Clock>> clocksByMode;
    const std::vector<Clock>* currentClocks;
    // Per mode, in the realisation's order, its connections and flows as the
    // realisation's maps list them; null where they have no entry.
    std::vector<const std::vector<const RealisedConnection*>*> connectionsByModeIndex;
    std::vector<const std::vector<const RealisedFlow*>*> flowsByModeIndex;
    // Per mode, in the realisation's order, the transitions leaving it and
    // the subcomponents present in it as the realisation's maps list them;
    // null where they have no entry.
    std::vector<const std::vector<const RealisedTransition*>*> transitionsByModeIndex;
    std::vector<const std::vector<const ZarnComponentRealisation*>*> subcomponentsByModeIndex;
    // The current mode's position in the realisation's modes; their number
    // when it is none of them.
    std::size_t currentModeIndex;
    // The realisation's list for the current mode, looked up once per mode
    // change; null when it has none.
    const std::vector<const RealisedTransition*>* currentTransitions;
    // Every derivative slot with the type of its part.
    std::vector<std::pair<ZarnDataTypeTag, ValueRef>> derivativeSlots;
    // No mode has clocks or trajectory equations and nothing caches a
    // window: time passing changes nothing.
    bool timeless;
    bool invariants;
    // What assignedDerivatives found so far, per transition.
    std::vector<std::pair<const RealisedTransition*, std::vector<std::pair<ZarnDataTypeTag, ValueRef>>>>
        derivativesAssigned;
};

inline EDA::TopologyEffect operator|(EDA::TopologyEffect left, EDA::TopologyEffect right) {
    return static_cast<EDA::TopologyEffect>(static_cast<unsigned int>(left) | static_cast<unsigned int>(right));
}
inline EDA::TopologyEffect& operator|=(EDA::TopologyEffect& left, EDA::TopologyEffect right) {
    return left = left | right;
}

// The automaton's path, activity, mode, invariant window, rates and values,
// one per line; no line break after the last.
std::ostream& operator<<(std::ostream& stream, const EDA& eda);

}  // namespace torvel
