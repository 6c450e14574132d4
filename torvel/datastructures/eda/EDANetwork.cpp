/*
 * Answers, for a tree of automata built from a component realisation, which events can happen now,
 * who takes part in them and how long that stays true. The constructor builds the automata, then
 * the data-flow and event-connection structures over them, and only then the derived state that
 * queries read. Queries test the sending automaton first and then look for partners among the
 * targets its port reaches. After a change of modes or activity, computeDynamicAttributes must
 * refresh the derived state before the next query. Const queries share mutable scratch storage, so
 * two threads must not query one network at once.
 */
#include "torvel/datastructures/eda/EDANetwork.h"

#include "torvel/datastructures/eda/DD.h"
#include "torvel/datastructures/eda/GlobalConfigurationSnapshot.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include <algorithm>
#include <sstream>

namespace torvel {

namespace {

// The transitions leaving the automaton's current mode.
const std::vector<const RealisedTransition*>& modeTransitions(const EDA& eda) {
    return eda.modeTransitions();
}

// Looks at the trigger alone and evaluates no guard, so true does not mean that a transition can
// be taken.
bool hasModeTransition(const EDA& eda, const RealisedEventPort* port) {
    const std::vector<const RealisedTransition*>& transitions = modeTransitions(eda);
    return std::any_of(transitions.begin(), transitions.end(),
                       [port](const RealisedTransition* transition) { return transition->isTriggeredBy(port); });
}

// Stops at the first transition that is both triggered by the port and locally takeable; the
// cheaper trigger test comes first.
bool hasTakeableTransition(EDA& eda, const RealisedEventPort* port) {
    for (const RealisedTransition* transition : modeTransitions(eda)) {
        if (transition->isTriggeredBy(port) && eda.canLocallyTakeEventTransition(transition)) {
            return true;
        }
    }
    return false;
}

// Adds to the list without clearing it, so that appendPartners can gather the transitions of
// several ports of one automaton in a single list.
void appendTakeableTransitions(EDA& eda, const RealisedEventPort* port,
                               std::vector<const RealisedTransition*>& takeable) {
    for (const RealisedTransition* transition : modeTransitions(eda)) {
        if (transition->isTriggeredBy(port) && eda.canLocallyTakeEventTransition(transition)) {
            takeable.push_back(transition);
        }
    }
}

}  // namespace

// The order of the body matters: each step reads what the steps before it built.
EDANetwork::EDANetwork(ZarnComponentRealisation* root, std::shared_ptr<GlobalValuation> valuation)
    : rootEda(nullptr),
      valuation(std::move(valuation)),
      reactivationPending(false),
      logger(log4cplus::Logger::getInstance("root.eda.network")) {
    // Fills edas and wires parents to children; everything below walks that list or starts at the
    // root.
    rootEda = buildEDAs(root);
    rootEda->updateSubcomponentTopology();
    storeEventNames();
    // Both structures receive this network while it is still under construction, so edas has to be
    // complete here. Both must exist before computeDynamicAttributes, which dereferences them.
    dataDependencies = std::make_unique<DD>(this);
    eventConnections = std::make_unique<EC>(this);
    computeDynamicAttributes(EDA::EverythingChanged);
    dataDependencies->propagateValuesAlongDependencies();
    // Windows computed while the automata were made saw the values before
    // the flows were applied.
    for (EDA* eda : edas) {
        eda->invalidateInvariantCache(0.0);
    }
    // Taken after the propagation, so that reset() returns to values to which the flows have
    // already been applied.
    initialState = getState();
    logMessage(logger, log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [this](std::ostream& message) {
        message << "Successfully initialized EDA network consisting of " << edas.size() << " EDAs";
    });
}

// Defined here because the header only forward-declares types held by unique_ptr, such as DD;
// destroying them needs their complete definitions.
EDANetwork::~EDANetwork() = default;

// The function-local static is built once, at the first call, and is shared by all networks.
const StepLogger& EDANetwork::stepLogger() {
    static const StepLogger logger("root.eda.network");
    return logger;
}

// Recursive. An automaton enters edas before its children are built, which gives the pre-order: a
// root with children A and B, where A has the child A1, yields root, A, A1, B.
EDA* EDANetwork::buildEDAs(const ZarnComponentRealisation* realisation) {
    logMessage(logger, log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [realisation](std::ostream& message) {
        message << "Constructing EDA for component realization " << realisation->identifier();
    });
    ownedEdas.push_back(std::make_unique<EDA>(realisation, valuation));
    // The raw pointer stays valid although the recursion below may reallocate ownedEdas: only the
    // owning pointers move, not the automata.
    EDA* eda = ownedEdas.back().get();
    edas.push_back(eda);
    std::vector<EDA*> subs;
    subs.reserve(realisation->subcomponents.size());
    for (const ZarnComponentRealisation* subcomponent : realisation->subcomponents) {
        subs.push_back(buildEDAs(subcomponent));
    }
    // Possible only after the loop, when all direct children exist.
    eda->setSubcomponentEDAs(subs);
    return eda;
}

// Different automata may use the same port identifier; the set keeps it once and in sorted order.
void EDANetwork::storeEventNames() {
    for (const EDA* eda : edas) {
        for (const RealisedEventPort* port : eda->realisation->eventPorts) {
            eventNames.insert(port->identifier());
        }
    }
    logMessage(logger, log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [this](std::ostream& message) {
        message << "The following event names are used within the network: ";
        const char* separator = "";
        for (const std::string& name : eventNames) {
            message << separator << name;
            separator = ", ";
        }
    });
}

// Linear search by address: an equal but distinct realisation object is not found.
EDA* EDANetwork::edaOfComponent(const ZarnComponentRealisation* component) const {
    const auto found =
        std::find_if(edas.begin(), edas.end(), [component](const EDA* eda) { return eda->realisation == component; });
    return found != edas.end() ? *found : nullptr;
}

// The result has one entry per requested component, in the same order. A component without
// automaton leaves a null at its position, so callers must check the entries.
std::vector<EDA*> EDANetwork::edasOfComponents(const std::vector<const ZarnComponentRealisation*>& components) const {
    std::vector<EDA*> found;
    found.reserve(components.size());
    for (const ZarnComponentRealisation* component : components) {
        found.push_back(edaOfComponent(component));
    }
    return found;
}

// A blocking port that has mode transitions is active as soon as events
// start there: the first target, the port itself, is never passive.
bool EDANetwork::isActive(const PortPair& port) const {
    const EDA& eda = *port.first;
    if (!eda.active || !hasModeTransition(eda, port.second)) {
        return false;
    }
    return port.second->nonblocking || eventConnections->startsEvents(port.second);
}

// The source mode is compared directly, which spares the search through the mode transitions that
// the port variant needs.
bool EDANetwork::isActive(const TransitionPair& transition) const {
    const EDA& eda = *transition.first;
    const RealisedTransition& t = *transition.second;
    if (!eda.active || t.source != eda.currentMode) {
        return false;
    }
    return t.trigger->nonblocking || eventConnections->startsEvents(t.trigger);
}

// Overwrites the shared target list. The sender cannot be its own partner, and a passive target
// does not count even if it could react; one qualifying partner is enough.
bool EDANetwork::partnerCanReact(const EDA* sender, const RealisedEventPort* port) const {
    eventConnections->getTargets(port, targets);
    for (const auto& [partner, partnerPort, passive] : targets) {
        if (partner != sender && !passive && hasTakeableTransition(*partner, partnerPort)) {
            return true;
        }
    }
    return false;
}

// The local test runs first, so targets are looked up only for a sender that could take part. A
// nonblocking port needs no partner at all.
bool EDANetwork::isEnabled(const PortPair& port) const {
    EDA& eda = *port.first;
    if (!eda.active || !hasTakeableTransition(eda, port.second)) {
        return false;
    }
    return port.second->nonblocking || partnerCanReact(&eda, port.second);
}

// Stricter than the port variant: this very transition must be takeable, not just some transition
// on the same port.
bool EDANetwork::isEnabled(const TransitionPair& transition) const {
    EDA& eda = *transition.first;
    const RealisedTransition* t = transition.second;
    if (!eda.active || t->source != eda.currentMode || !eda.canLocallyTakeEventTransition(t)) {
        return false;
    }
    return t->trigger->nonblocking || partnerCanReact(&eda, t->trigger);
}

std::vector<EDANetwork::PortPair> EDANetwork::activeTriggers() const {
    std::vector<PortPair> result;
    for (const PortPair& trigger : eventConnections->getTriggers()) {
        if (isActive(trigger)) {
            result.push_back(trigger);
        }
    }
    return result;
}

std::vector<EDANetwork::PortPair> EDANetwork::enabledTriggers() const {
    std::vector<PortPair> result;
    for (const PortPair& trigger : eventConnections->getTriggers()) {
        if (isEnabled(trigger)) {
            result.push_back(trigger);
        }
    }
    return result;
}

// Clearing keeps the vector's capacity, so a caller that passes the same vector at each step soon
// stops allocating.
void EDANetwork::activeTransitions(std::vector<TransitionPair>& result) const {
    result.clear();
    for (const TransitionPair& transition : eventConnections->getSourceTransitions()) {
        if (isActive(transition)) {
            result.push_back(transition);
        }
    }
}

// Asked at every step, and mostly answered by one of the first sources: a
// plain loop, without the unrolled search's set-up.
bool EDANetwork::hasActiveTransition() const {
    for (const TransitionPair& transition : eventConnections->getSourceTransitions()) {
        if (isActive(transition)) {
            return true;
        }
    }
    return false;
}

void EDANetwork::enabledTransitions(std::vector<TransitionPair>& result) const {
    result.clear();
    for (const TransitionPair& transition : eventConnections->getSourceTransitions()) {
        if (isEnabled(transition)) {
            result.push_back(transition);
        }
    }
}

std::vector<EDANetwork::TransitionPair> EDANetwork::activeTransitions() const {
    std::vector<TransitionPair> result;
    activeTransitions(result);
    return result;
}

std::vector<EDANetwork::TransitionPair> EDANetwork::enabledTransitions() const {
    std::vector<TransitionPair> result;
    enabledTransitions(result);
    return result;
}

// Each list is cleared before it is moved away, so whatever lies in spareLists is empty but still
// has its capacity. spareList() relies on this and does not clear again.
void EDANetwork::recycle(std::vector<Candidates>& result) const {
    for (Candidates& entry : result) {
        entry.second.clear();
        spareLists.push_back(std::move(entry.second));
    }
    result.clear();
}

// The returned reference points into result. Appending another entry may reallocate the vector and
// leave it dangling, so use it only before appendPartners runs.
std::vector<const RealisedTransition*>& EDANetwork::restartWith(std::vector<Candidates>& result, EDA* eda) const {
    if (result.empty()) {
        result.emplace_back(eda, spareList());
        return result.front().second;
    }
    // The first entry keeps its own list and the others hand theirs over: with three entries, two
    // lists go to spareLists and one stays.
    for (auto entry = result.begin() + 1; entry != result.end(); ++entry) {
        entry->second.clear();
        spareLists.push_back(std::move(entry->second));
    }
    result.erase(result.begin() + 1, result.end());
    result.front().first = eda;
    result.front().second.clear();
    return result.front().second;
}

// Unlike restartWith, this also gives away the first list, so the result ends with no entries,
// which tells callers that the sender cannot take part.
void EDANetwork::giveUp(std::vector<Candidates>& result) const {
    recycle(result);
}

// Takes the list returned last. With none in store, the result is a new vector without storage.
std::vector<const RealisedTransition*> EDANetwork::spareList() const {
    if (spareLists.empty()) {
        return {};
    }
    std::vector<const RealisedTransition*> list = std::move(spareLists.back());
    spareLists.pop_back();
    return list;
}

// Every automaton appears once: one reached on several ports chooses among
// the takeable transitions of all of them, so it never takes two
// transitions in one step.
void EDANetwork::appendPartners(std::vector<Candidates>& result, const EDA* sender,
                                const RealisedEventPort* port) const {
    // Passive targets are included here, although partnerCanReact skips them: they cannot make a
    // blocking event possible, but they join one that happens. A sender whose single partner is
    // passive therefore gets two entries here while isEnabled says false, so a non-empty result
    // does not prove that a blocking event is enabled.
    eventConnections->getTargets(port, targets);
    for (const auto& [partner, partnerPort, passive] : targets) {
        (void)passive;
        if (partner == sender) {
            continue;
        }
        // The init-capture copies the structured binding, which C++17 does not let a lambda
        // capture by name.
        auto entry = std::find_if(result.begin(), result.end(),
                                  [partner = partner](const Candidates& candidates) { return candidates.first == partner; });
        if (entry == result.end()) {
            // An entry is made only if something is takeable, so no partner has an empty list. If
            // the first port reached offers nothing, a later port of the same partner can still
            // create the entry.
            std::vector<const RealisedTransition*> takeable = spareList();
            appendTakeableTransitions(*partner, partnerPort, takeable);
            if (!takeable.empty()) {
                result.emplace_back(partner, std::move(takeable));
            } else {
                spareLists.push_back(std::move(takeable));
            }
        } else {
            // Reached again on another port: two takeable transitions on the first and one on the
            // second give one entry with three choices.
            appendTakeableTransitions(*partner, partnerPort, entry->second);
        }
    }
}

// Makes one log call per automaton and per transition; callers check the level first so that these
// loops do not run when tracing is off.
void EDANetwork::traceSynchronisation(const std::vector<Candidates>& result) const {
    for (const auto& [eda, transitions] : result) {
        logMessage(logger, log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__,
                   [eda = eda](std::ostream& message) { message << " EDA: " << eda->identifier(); });
        for (const RealisedTransition* transition : transitions) {
            logMessage(logger, log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__, [transition](std::ostream& message) {
                message << "  ";
                transition->print(message);
            });
        }
    }
}

std::vector<EDANetwork::Candidates> EDANetwork::enabledTransitions(const PortPair& port) const {
    std::vector<Candidates> result;
    enabledTransitions(port, result);
    return result;
}

std::vector<EDANetwork::Candidates> EDANetwork::enabledTransitions(const TransitionPair& transition) const {
    std::vector<Candidates> result;
    enabledTransitions(transition, result);
    return result;
}

// Evaluates the sender before any partner, since without it there is no event. Neither activity
// nor the partner condition of blocking ports is checked here; isEnabled does that.
void EDANetwork::enabledTransitions(const PortPair& port, std::vector<Candidates>& result) const {
    std::vector<const RealisedTransition*>& own = restartWith(result, port.first);
    appendTakeableTransitions(*port.first, port.second, own);
    // The reference is last read here, before appendPartners can move the entries.
    if (own.empty()) {
        giveUp(result);
        return;
    }
    appendPartners(result, port.first, port.second);
    if (stepLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL)) {
        logMessage(logger, log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__, [&port](std::ostream& message) {
            message << "Enabled transitions for trigger ";
            port.second->print(message) << ':';
        });
        traceSynchronisation(result);
    }
}

// The sender's choice is fixed to this one transition, while partners keep all their takeable
// ones.
void EDANetwork::enabledTransitions(const TransitionPair& transition, std::vector<Candidates>& result) const {
    EDA* eda = transition.first;
    const RealisedTransition* t = transition.second;
    // Tested before result is touched, so giveUp has to remove whatever an earlier call left in
    // it.
    if (!eda->canLocallyTakeEventTransition(t)) {
        giveUp(result);
        return;
    }
    restartWith(result, eda).push_back(t);
    appendPartners(result, eda, t->trigger);
    if (stepLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL)) {
        logMessage(logger, log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__, [t](std::ostream& message) {
            message << "Enabled transitions for trans ";
            t->print(message) << ':';
        });
        traceSynchronisation(result);
    }
}

// Reads activeEdas, which must be current. The transition lists are copied into the result and no
// guard is evaluated here.
std::vector<EDANetwork::Candidates> EDANetwork::enabledReactivationTransitions() const {
    std::vector<Candidates> result;
    for (EDA* eda : activeEdas) {
        if (eda->reactivationPending) {
            result.emplace_back(eda, eda->realisation->reactivationTransitionsByMode.at(eda->currentMode));
        }
    }
    return result;
}

bool EDANetwork::allInvariantsHold() const {
    return std::all_of(edas.begin(), edas.end(), [](const EDA* eda) { return eda->currentMode->invariantHolds(); });
}

// Starts with the unrestricted window and narrows it: automata whose invariants hold for [0, 5]
// and [0, 3] give [0, 3].
TimeInterval EDANetwork::invariantsRemainValidFor() const {
    TimeInterval window(0.0, TimeInterval::INF_TIME);
    for (const EDA* eda : activeInvariantEdas) {
        // A mode without invariant does not restrict a window within
        // [0, INF_TIME].
        if (eda->currentMode->invariant != nullptr) {
            window = window.intersect(eda->invariantsRemainValidFor());
        }
    }
    return window;
}

// Intersects the sender's window with the union of its partners' windows. Own [0, 10] with
// partners [2, 4] and [6, 12] gives [2, 4] and [6, 10].
TimeInterval EDANetwork::transitionRemainsEnabledFor(const TransitionPair& transition) const {
    EDA* eda = transition.first;
    const RealisedTransition* t = transition.second;
    TimeInterval own = eda->transitionRemainsValidFor(t);
    // A nonblocking trigger depends on no partner, and an empty own window stays empty whatever
    // the partners offer.
    if (t->trigger->nonblocking || own.ranges.empty()) {
        return own;
    }
    // Starting from the empty set means that a blocking trigger without a suitable partner yields
    // an empty window.
    TimeInterval partners = TimeInterval::EmptyInterval;
    eventConnections->getTargets(t->trigger, targets);
    for (const auto& [partner, partnerPort, passive] : targets) {
        if (partner == eda || passive) {
            continue;
        }
        // Walks all triggered transitions, not just those takeable now, because one may become
        // takeable later.
        for (const RealisedTransition* candidate : modeTransitions(*partner)) {
            if (candidate->isTriggeredBy(partnerPort)) {
                partners = partners.unify(partner->transitionRemainsValidFor(candidate));
            }
        }
    }
    return own.intersect(partners);
}

bool EDANetwork::onlyTimeCanPass() const {
    if (reactivationPending) {
        return false;
    }
    const TimeInterval invariants = invariantsRemainValidFor();
    // The first range has to cover all time from now on: [0, 7] fails because it ends, and a range
    // starting at 2 fails because the invariants do not hold now.
    if (invariants.ranges.empty() || invariants.ranges.front().start > 0.0 ||
        invariants.ranges.front().end != TimeInterval::INF_TIME) {
        return false;
    }
    const std::vector<TransitionPair>& sources = eventConnections->getSourceTransitions();
    // Checking only transitions of current modes suffices, as timed steps alone change no mode.
    // isActive comes first and spares the window computation for the rest.
    return std::none_of(sources.begin(), sources.end(), [this](const TransitionPair& transition) {
        return isActive(transition) && !transitionRemainsEnabledFor(transition).ranges.empty();
    });
}

// Rebuilds all activity lists in one pass over edas, which gives them its order. It reads
// eda->active without deciding it, so subcomponents must have been switched beforehand, as the
// constructor does.
void EDANetwork::computeActiveEDAs() {
    logMessage(stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
               [](std::ostream& message) { message << "Compute active"; });
    reactivationPending = false;
    activeEdas.clear();
    activeTimedEdas.clear();
    activeCachingEdas.clear();
    activeInvariantEdas.clear();
    for (EDA* eda : edas) {
        if (eda->active) {
            activeEdas.push_back(eda);
            reactivationPending = reactivationPending || eda->reactivationPending;
            if (!eda->isTimeless()) {
                activeTimedEdas.push_back(eda);
            }
            if (eda->cachesWindows()) {
                activeCachingEdas.push_back(eda);
            }
            // Concerns the automaton, not its current mode, so the list survives mode changes;
            // invariantsRemainValidFor checks the current mode itself.
            if (eda->hasInvariants()) {
                activeInvariantEdas.push_back(eda);
            }
        }
    }
}

// Edge flags and active flows depend on activity as much as on modes, so a
// change of activity recomputes both. The pending reactivations change
// only with activity or by reactivation steps, which say so.
void EDANetwork::computeDynamicAttributes(EDA::TopologyEffect effect) {
    logMessage(stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [](std::ostream& message) {
        message << "Topology has changed. Will recompute active components, event connections & data dependencies.";
    });
    // Done first, because the two steps below depend on which automata are active.
    if ((effect & EDA::ActivityChanged) != 0) {
        computeActiveEDAs();
    } else {
        // The lists are kept, yet the same message is logged, so the debug log reads alike in both
        // cases.
        logMessage(stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
                   [](std::ostream& message) { message << "Compute active"; });
    }
    if ((effect & (EDA::ConnectionsChanged | EDA::ActivityChanged)) != 0) {
        computeEventConnections();
    }
    // A model without flows skips this step entirely.
    if ((effect & (EDA::FlowsChanged | EDA::ActivityChanged)) != 0 && dataDependencies->hasFlows()) {
        computeDataDependencies();
    }
}

void EDANetwork::computeEventConnections() {
    eventConnections->updateTopology();
}

void EDANetwork::computeDataDependencies() {
    dataDependencies->updateTopology();
}

void EDANetwork::propagateValuesAlongDependencies() {
    dataDependencies->propagateValuesAlongDependencies();
}

// Not const, because it refreshes the derived state; data values are not propagated, so the report
// uses them as they are.
std::string EDANetwork::reportAllCurrentTransitions() {
    computeDynamicAttributes(EDA::EverythingChanged);
    std::ostringstream report;
    report << "Active triggers:\n";
    for (const auto& [eda, port] : activeTriggers()) {
        report << ' ' << eda->identifier() << ' ';
        port->print(report) << '\n';
    }
    return report.str();
}

void EDANetwork::dumpTopologies() const {
    eventConnections->saveTopology();
    dataDependencies->saveTopology();
}

// Prints inactive automata too, since it walks edas rather than activeEdas.
std::ostream& operator<<(std::ostream& stream, const EDANetwork& network) {
    stream << "EDANetwork(\n";
    for (const EDA* eda : network.edas) {
        stream << *eda << '\n';
    }
    return stream << ')';
}

}  // namespace torvel
