#pragma once

#include "torvel/datastructures/eda/EDA.h"
#include "torvel/datastructures/eda/EC.h"
#include "torvel/datastructures/eda/RecycledMemory.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"

#include <log4cplus/logger.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace torvel {

class DD;
class GlobalConfigurationSnapshot;
class StepLogger;
class GlobalValuation;
class RealisedEventPort;
class RealisedTransition;
class ZarnComponentRealisation;

// The network of event-data automata of one realised model: one automaton
// per component instance, the data-flow ordering and the event-connection
// paths over them, and the value store they share. It answers which ports
// and transitions are active or enabled, which automata synchronise on an
// event and for how long invariants and transitions stay valid; it takes
// timed, event and reactivation steps and saves and restores
// configurations. One network belongs to one simulator worker.
//
// Terms: the mode transitions of A on p are the transitions that leave A's
// current mode and that p triggers; the takeable ones among them are those
// A can take locally now (guard, target invariant). A blocking event needs,
// besides its sender, a receiver reached over non-passive connections that
// can react; every receiver that can react takes part.
class EDANetwork {
public:
    using PortPair = std::pair<EDA*, const RealisedEventPort*>;
    using TransitionPair = std::pair<EDA*, const RealisedTransition*>;
    // An automaton with the transitions it may choose from in one event.
    using Candidates = std::pair<EDA*, std::vector<const RealisedTransition*>>;
    // One chosen transition per automaton, taken together. Every step makes
    // one and its trace keeps it: its memory is recycled.
    using Selection = std::vector<TransitionPair, RecyclingAllocator<TransitionPair>>;

    // Builds every automaton, switches the subcomponents for the initial
    // modes, orders the flows (a cycle of flows throws model_exception),
    // follows the event connections, propagates the data values and saves
    // the initial configuration. A component without initial mode throws
    // eda_model_exception. The realisation is not owned.
    EDANetwork(ZarnComponentRealisation* root, std::shared_ptr<GlobalValuation> valuation);
    ~EDANetwork();
    EDANetwork(const EDANetwork&) = delete;
    EDANetwork& operator=(const EDANetwork&) = delete;

    // Lookup; null for a component without automaton.
    EDA* edaOfComponent(const ZarnComponentRealisation* component) const;
    std::vector<EDA*> edasOfComponents(const std::vector<const ZarnComponentRealisation*>& components) const;

    // Activity: no guard is evaluated.
    bool isActive(const PortPair& port) const;
    bool isActive(const TransitionPair& transition) const;
    // Enabling: the event can happen now.
    bool isEnabled(const PortPair& port) const;
    bool isEnabled(const TransitionPair& transition) const;
    // The trigger ports, respectively source transitions, of the event
    // connections that are active or enabled, in their order.
    std::vector<PortPair> activeTriggers() const;
    std::vector<PortPair> enabledTriggers() const;
    std::vector<TransitionPair> activeTransitions() const;
    std::vector<TransitionPair> enabledTransitions() const;
    // The same into `result` (cleared first), reusing its storage.
    void activeTransitions(std::vector<TransitionPair>& result) const;
    // Whether activeTransitions() has any.
    bool hasActiveTransition() const;
    void enabledTransitions(std::vector<TransitionPair>& result) const;
    // The synchronisation set of an event: first the sender with its
    // takeable transitions on the port (respectively the one transition),
    // then every other automaton reached that can react, once each, with
    // its takeable transitions. Empty when the sender cannot take part.
    std::vector<Candidates> enabledTransitions(const PortPair& port) const;
    std::vector<Candidates> enabledTransitions(const TransitionPair& transition) const;
    // The same into `result` (cleared first), reusing its storage and that
    // of the candidate lists it held.
    void enabledTransitions(const PortPair& port, std::vector<Candidates>& result) const;
    void enabledTransitions(const TransitionPair& transition, std::vector<Candidates>& result) const;
    // Every active automaton waiting for one of several reactivation
    // transitions, with the transitions of its current mode.
    std::vector<Candidates> enabledReactivationTransitions() const;
    // Whether the current invariant of every automaton, active or not, holds.
    bool allInvariantsHold() const;

    // The window from now in which the invariants of all active automata
    // keep holding.
    TimeInterval invariantsRemainValidFor() const;
    // Whether some active automaton has a mode with an invariant: without,
    // the window above is [0, INF_TIME].
    bool hasActiveInvariants() const { return !activeInvariantEdas.empty(); }
    // The window from now in which the transition stays takeable, and for a
    // blocking trigger at least one non-passive partner transition too.
    TimeInterval transitionRemainsEnabledFor(const TransitionPair& transition) const;
    // Nothing but time can ever happen: no reactivation is pending, the
    // invariants hold from now on without end, and no active transition,
    // probabilistic or not, has a window in the time to come.
    bool onlyTimeCanPass() const;

    // Derived state: the active automata, the edge flags of the event
    // connections, the active flows. The active automata are computed anew
    // when the effect says that activity changed.
    void computeActiveEDAs();
    void computeDynamicAttributes(EDA::TopologyEffect effect);
    void computeEventConnections();
    void computeDataDependencies();
    void propagateValuesAlongDependencies();

    // "Active triggers:" and a line per active trigger; recomputes all
    // derived state first.
    std::string reportAllCurrentTransitions();
    // Rewrites "EC_output.txt" and "DD_output.txt" in the working directory.
    void dumpTopologies() const;

    // Steps. Time passes for the active automata only; nothing is
    // recomputed or propagated.
    void takeTimedTransition(double delay);
    // Keeps the clocks and continuous values that a timed step would move
    // now, for a step that may let time pass and then find nothing to take.
    void keepTimedValues();
    // Writes back the values kept last and drops the window caches of their
    // automata: the time passed since is undone. Only timed steps may have
    // come between.
    void undoTimedTransition();
    // One transition per automaton, as one event: effects and mode changes,
    // subcomponents switched for the new modes, derived state, data flows.
    void takeEventTransition(const Selection& selection);
    // The chosen reactivation transitions, taken as an event step is.
    void takeReactivationTransition(const Selection& selection);

    // Configurations. A snapshot handed out is the caller's.
    std::unique_ptr<GlobalConfigurationSnapshot> getState() const;
    // Restores the snapshot, which stays the caller's.
    void setState(const GlobalConfigurationSnapshot* snapshot);
    void pushState();
    // Restores the configuration pushed last and discards it; the stack
    // must not be empty.
    void popState();
    // Discards every pushed configuration and keeps the current one.
    void applyState();
    // Restores the configuration saved at construction.
    void reset();
    // Tentative checks; configuration, values and stack stay as they were.
    bool canTakeTimedTransition(double delay);
    bool canTakeEventTransition(const Selection& selection);

    std::vector<EDA*> edas;  // pre-order of the realisation tree, root first
    EDA* rootEda;
    std::set<std::string> eventNames;
    std::shared_ptr<GlobalValuation> valuation;
    std::vector<EDA*> activeEdas;  // in the order of edas
    std::unique_ptr<DD> dataDependencies;
    std::unique_ptr<EC> eventConnections;
    // Some active automaton waits for one of its reactivation transitions.
    bool reactivationPending;
    std::vector<std::unique_ptr<GlobalConfigurationSnapshot>> pushedStates;
    std::unique_ptr<GlobalConfigurationSnapshot> initialState;
    log4cplus::Logger logger;

private:
    // "root.eda.network", for the questions of every step.
    static const StepLogger& stepLogger();
    EDA* buildEDAs(const ZarnComponentRealisation* realisation);
    void storeEventNames();
    // Takes one transition per automaton with `take`, then switches
    // subcomponents, recomputes derived state and propagates data.
    void takeSynchronisedStep(const Selection& selection,
                              EDA::TopologyEffect (EDA::*take)(const RealisedTransition*));
    void restore(const GlobalConfigurationSnapshot& snapshot);
    // After values and rates changed other than by time passing.
    void dropWindowCaches();
    // The partner test of a blocking event of `sender` on `port`.
    bool partnerCanReact(const EDA* sender, const RealisedEventPort* port) const;
    void appendPartners(std::vector<Candidates>& result, const EDA* sender, const RealisedEventPort* port) const;
    // Empties `result`, keeping its candidate lists for reuse.
    void recycle(std::vector<Candidates>& result) const;
    // Leaves only the first entry of `result`, for `eda` with an empty list
    // that keeps its storage, and returns that list; the other lists are
    // kept for reuse.
    std::vector<const RealisedTransition*>& restartWith(std::vector<Candidates>& result, EDA* eda) const;
    // Empties a `result` whose sender cannot take part.
    void giveUp(std::vector<Candidates>& result) const;
    // An empty candidate list, with storage of an earlier one when there is.
    std::vector<const RealisedTransition*> spareList() const;
    void traceSynchronisation(const std::vector<Candidates>& result) const;

    std::vector<std::unique_ptr<EDA>> ownedEdas;
    // The active automata that time passing changes, that cache windows and
    // that have invariants, in the order of edas.
    std::vector<EDA*> activeTimedEdas;
    std::vector<EDA*> activeCachingEdas;
    std::vector<const EDA*> activeInvariantEdas;
    // What keepTimedValues kept, automaton by automaton.
    std::vector<double> keptTimedValues;
    // Scratch list of the target queries; no query nests another.
    mutable std::vector<EC::Target> targets;
    // Emptied candidate lists, kept for their storage.
    mutable std::vector<std::vector<const RealisedTransition*>> spareLists;
};

// "EDANetwork(", a line end, each automaton followed by a line end, ")".
std::ostream& operator<<(std::ostream& stream, const EDANetwork& network);

}  // namespace torvel
