/*
 * Picks and carries out steps of a timed network by racing exponentially drawn firing times.
 * registerSimulator must come first, as it builds the entries that everything else indexes.
 * executeStep then settles a pending reactivation, or refreshes the samples and hands over to the
 * concrete strategy's simulateStep, which can call back into useFirstSample,
 * takeSynchronisationSet and letTimePass. Network clocks and samples are two records of the same
 * time, so both must move by the same delay. Failing to find a step is reported by exceptions, not
 * by a null result.
 */
#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/datastructures/eda/EDA.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace torvel {

SimulationStrategy::SimulationStrategy()
    : simulator(nullptr), generator(std::make_unique<MTRandomGenerator>()), network(nullptr) {}

// Entries, automaton records and timed sources start empty instead of being copied:
// registerSimulator appends to them, so copied ones would appear twice after the clone is
// registered.
SimulationStrategy::SimulationStrategy(const SimulationStrategy& other)
    : simulator(other.simulator), generator(other.generator->clone()), network(other.network) {
    generator->reseed(0);
}

SimulationStrategy::~SimulationStrategy() = default;

const StepLogger& SimulationStrategy::stepLogger() {
    // Built on the first call and shared by all strategies; the language makes this initialisation
    // happen once even when several threads arrive together.
    static const StepLogger logger("root.sim.strat");
    return logger;
}

const log4cplus::Logger& SimulationStrategy::sLogger() {
    return stepLogger().logger();
}

void SimulationStrategy::setRandomGenerator(RandomGenerator* newGenerator) {
    generator.reset(newGenerator);
}

// The times are overwritten without the order knowing which, hence touchAll. The recorded modes
// and activities may stay, as followAutomata compares them with the automata before the next draw.
void SimulationStrategy::reset() {
    for (Sample& sample : samples) {
        sample.first = TimeInterval::INF_TIME;
    }
    order.touchAll();
}

void SimulationStrategy::registerSimulator(Simulator* newSimulator, EDANetwork* newNetwork) {
    simulator = newSimulator;
    network = newNetwork;
    for (EDA* eda : network->edas) {
        for (const RealisedEventPort* port : eda->realisation->eventPorts) {
            if (isProbabilistic(port)) {
                const auto entry = static_cast<std::uint32_t>(samples.size());
                samples.emplace_back(TimeInterval::INF_TIME, EDANetwork::PortPair(eda, port));
                activity.push_back(PortActivity{false});
                // Ports of one automaton arrive one after another, so comparing with the last
                // record is enough. The end is exclusive: ports at entries 3 and 4 give begin 3
                // and end 5.
                if (automata.empty() || automata.back().eda != eda) {
                    automata.emplace_back(eda, entry);
                } else {
                    automata.back().end = entry + 1;
                }
            }
        }
        for (const RealisedTransition* transition : eda->realisation->transitions) {
            // Sets the flag that makes useFirstSample keep the timed values before a delay;
            // without such a transition that cost is spared in every step.
            if (isProbabilistic(transition->trigger) &&
                (transition->guard != nullptr || transition->target->invariant != nullptr)) {
                samplesMayFindNothing = true;
            }
        }
    }
    for (const TransitionPair& source : network->eventConnections->getSourceTransitions()) {
        if (!isProbabilistic(source.second->trigger)) {
            timedSources.push_back(source);
        }
    }
    // Comes after the last entry is added: generateSamples takes a differing size as a sign of
    // changed entries and rebuilds its records.
    order.assign(samples.size());
}

void SimulationStrategy::activeTimedTransitions(std::vector<TransitionPair>& result) const {
    result.clear();
    for (const TransitionPair& transition : timedSources) {
        if (network->isActive(transition)) {
            result.push_back(transition);
        }
    }
}

// A null port counts as not probabilistic, so a source transition without a trigger lands among
// the timed sources.
bool SimulationStrategy::isProbabilistic(const RealisedEventPort* port) {
    return port != nullptr && port->distribution != DistributionNone;
}

// Looks at the first range only, so a range containing 0 has to stand first. Both ends count as
// inside: [0, 4] and [6, 9] give 4, while [2, 5] alone gives 0 because the window is not open yet.
double SimulationStrategy::holdsUntil(const TimeInterval& window) {
    if (window.ranges.empty()) {
        return 0.0;
    }
    const TimeRange& first = window.ranges.front();
    return first.start <= 0.0 && first.end >= 0.0 ? first.end : 0.0;
}

double SimulationStrategy::invariantsHoldUntil() const {
    return network->hasActiveInvariants() ? holdsUntil(network->invariantsRemainValidFor()) : TimeInterval::INF_TIME;
}

void SimulationStrategy::throwWithoutActiveTransitions() const {
    if (invariantsHoldUntil() == 0.0) {
        throw deadlock_exception("No possible simulation step found: Deadlock");
    }
    throw deadlock_exception("No possible simulation step found: Actionlock");
}

void SimulationStrategy::refuseEndlessTime() const {
    if (network->onlyTimeCanPass()) {
        throw time_only_exception("No possible simulation step found: Only time can pass");
    }
}

SimulationStep* SimulationStrategy::executeStep() {
    // Reactivation lets no time pass and draws nothing. Sampling waits until none is pending, so
    // it sees the modes and activities the automata end up with.
    if (network->reactivationPending) {
        Selection selection = selectTransitions(network->enabledReactivationTransitions());
        network->takeReactivationTransition(selection);
        return new DiscreteSimulationStep(std::move(selection));
    }
    generateSamples();
    return simulateStep();
}

void SimulationStrategy::followAutomata() {
    for (Automaton& automaton : automata) {
        const EDA* eda = automaton.eda;
        // A new record has a null mode and therefore differs on its first check, which gets its
        // ports asked once.
        if (automaton.mode == eda->currentMode && automaton.active == eda->active) {
            continue;
        }
        automaton.mode = eda->currentMode;
        automaton.active = eda->active;
        // The activity bits of more than 64 ports do not fit one word, so these automata are asked
        // port by port at each change.
        if (automaton.end - automaton.begin > 64) {
            for (std::uint32_t entry = automaton.begin; entry < automaton.end; ++entry) {
                activity[entry].active = network->isActive(samples[entry].second);
                order.touch(entry);
            }
            continue;
        }
        // A switched off automaton gets no bits and bypasses the table, whose answers hold for
        // active automata only.
        const std::uint64_t ports = automaton.active ? activePorts(automaton) : 0;
        for (std::uint32_t entry = automaton.begin; entry < automaton.end; ++entry) {
            activity[entry].active = ((ports >> (entry - automaton.begin)) & 1U) != 0;
            order.touch(entry);
        }
    }
}

// Needs an active automaton with at most 64 entries: the answer is stored under the mode alone,
// and a larger shift would be undefined. Entry 12 of an automaton that begins at 10 uses bit 2.
std::uint64_t SimulationStrategy::activePorts(Automaton& automaton) {
    for (const auto& [mode, ports] : automaton.activePortsByMode) {
        if (mode == automaton.mode) {
            return ports;
        }
    }
    std::uint64_t ports = 0;
    for (std::uint32_t entry = automaton.begin; entry < automaton.end; ++entry) {
        if (network->isActive(samples[entry].second)) {
            ports |= std::uint64_t{1} << (entry - automaton.begin);
        }
    }
    automaton.activePortsByMode.emplace_back(automaton.mode, ports);
    return ports;
}

// Only entries the pass visits can change: one that lost its sample, or
// whose port's activity may have changed. Every other entry already has a
// sample exactly when its port is active, or keeps the sample of an
// automaton that is switched off.
void SimulationStrategy::generateSamples() {
    const std::size_t count = samples.size();
    if (order.size() != count || activity.size() != count) {
        // Entries were changed by hand: they start in their own order.
        order.assign(count);
        activity.assign(count, PortActivity{false});
        // The rebuilt records have no mode yet, so followAutomata below fills in the activities
        // that were just cleared.
        automata.clear();
        for (std::size_t index = 0; index < count; ++index) {
            const auto entry = static_cast<std::uint32_t>(index);
            const EDA* eda = samples[index].second.first;
            if (automata.empty() || automata.back().eda != eda) {
                automata.emplace_back(eda, entry);
            } else {
                automata.back().end = entry + 1;
            }
        }
    }
    // Has to run before the visits are read, since it marks the entries whose ports may have
    // changed.
    followAutomata();
    for (const std::uint32_t index : order.visits()) {
        Sample& entry = samples[index];
        if (entry.first != TimeInterval::INF_TIME) {
            // Inactivity alone is not enough to drop a sample: when the whole automaton is off,
            // its remaining time is kept for when it is switched on again.
            if (!activity[index].active && entry.second.first->active) {
                entry.first = TimeInterval::INF_TIME;
            }
        } else if (activity[index].active) {
            entry.first = generator->exponential(entry.second.second->rate);
        }
    }
    order.settle(samples);
}

void SimulationStrategy::updateSamples(double delay) {
    if (delay == 0.0) {
        return;
    }
    // One warning for each dropped sample. Ageing has already marked those entries, so the next
    // pass draws again where the port is active.
    for (std::size_t dropped = order.age(samples, delay); dropped > 0; --dropped) {
        logMessage(sLogger(), log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__,
                   [](std::ostream& message) { message << "Sample became negative!"; });
    }
}

void SimulationStrategy::letTimePass(double delay) {
    if (delay == 0.0) {
        return;
    }
    network->takeTimedTransition(delay);
    updateSamples(delay);
}

// Whether only time could pass is asked where the delay ended: the windows
// left behind by then count no more.
void SimulationStrategy::findNothingAfter(double delay, bool kept, const char* message) {
    // A delay of 0 never reached the network, and without kept values there is nothing to return
    // to; in both cases the undo is skipped.
    if (delay == 0.0 || !kept) {
        throw deadlock_exception(message);
    }
    const bool onlyTime = network->onlyTimeCanPass();
    network->undoTimedTransition();
    if (onlyTime) {
        throw time_only_exception(message);
    }
    throw deadlock_exception(message);
}

// When no active automaton has a sample, this can still give a waiting entry of an active one.
// Callers therefore have to check the time for INF_TIME as well as the index for the end.
std::size_t SimulationStrategy::firstActiveSample() const {
    return order.firstActive(samples);
}

SimulationStrategy::Sample SimulationStrategy::getFirstSample() const {
    const std::size_t index = firstActiveSample();
    if (index == samples.size()) {
        return Sample(TimeInterval::INF_TIME, EDANetwork::PortPair(nullptr, nullptr));
    }
    return samples[index];
}

bool SimulationStrategy::canEverFire(const EDANetwork::PortPair& port) const {
    for (const RealisedTransition* transition : port.first->modeTransitions()) {
        if (transition->isTriggeredBy(port.second) &&
            !network->transitionRemainsEnabledFor(TransitionPair(port.first, transition)).ranges.empty()) {
            return true;
        }
    }
    return false;
}

CombinedSimulationStep* SimulationStrategy::useFirstSample() {
    const std::size_t index = firstActiveSample();
    const double time = index < samples.size() ? samples[index].first : TimeInterval::INF_TIME;
    const double invariantsEnd = invariantsHoldUntil();
    // Firing exactly when the invariants end is allowed: with an end of 3.0, a sample of 3.0
    // passes and one of 3.2 is a deadlock. A missing sample under a finite end is also reported
    // here.
    if (time > invariantsEnd) {
        throw deadlock_exception("Deadlock detected for probabilistic event: Exceeds invariants");
    }
    // Without any sample, time could pass for ever and nothing would happen.
    if (time == TimeInterval::INF_TIME) {
        throw deadlock_exception("Deadlock detected for probabilistic event: No sample");
    }
    const EDANetwork::PortPair port = samples[index].second;
    // The port is active and nonblocking: only a guard or an invariant can
    // keep it from firing.
    if (samplesMayFindNothing) {
        // A port that can never fire must not carry time past the
        // simulator's moments when nothing else can happen either.
        if (invariantsEnd == TimeInterval::INF_TIME && !canEverFire(port)) {
            refuseEndlessTime();
        }
        network->keepTimedValues();
    }
    letTimePass(time);
    // Asked only after the delay, because guards and invariants must hold at the moment of firing,
    // not at the start of the step.
    network->enabledTransitions(port, synchronised);
    if (synchronised.empty()) {
        findNothingAfter(time, samplesMayFindNothing,
                         "Deadlock detected for probabilistic event: No enabled transitions");
    }
    Selection selection = selectTransitions(synchronised);
    network->takeEventTransition(selection);
    // A sample of 2.5 has aged by 2.5 to exactly 0, which is not negative and so was not dropped.
    // Left in place, it would fire again at once; the touch makes the next pass draw a new one if
    // the port is active.
    samples[index].first = TimeInterval::INF_TIME;
    order.touch(static_cast<std::uint32_t>(index));
    return new CombinedSimulationStep(std::move(selection), time);
}

// Lays the ranges end to end and walks the drawn offset through them, so longer ranges are hit
// more often. For [1, 3] and [5, 6] the length is 3; an offset of 2.5 overshoots the first range,
// leaves 0.5 and gives 5.5.
double SimulationStrategy::sampleFromInterval(const TimeInterval& interval) {
    if (interval.ranges.empty()) {
        return 0.0;
    }
    // A range without end may push the sum of the lengths past the
    // largest double.
    const double length = std::min(interval.totalLength, TimeInterval::INF_TIME);
    double offset = generator->uniform(0.0, length);
    for (const TimeRange& range : interval.ranges) {
        if (range.start + offset <= range.end) {
            return range.start + offset;
        }
        offset -= range.end - range.start;
    }
    // Rounding carried the draw past every range.
    return interval.ranges.back().end;
}

std::size_t SimulationStrategy::chooseIndex(std::size_t count) {
    // The upper bound is itself a possible result, hence count - 1; a count of 0 would wrap round
    // to the largest value.
    return static_cast<std::size_t>(generator->uniform(0UL, static_cast<unsigned long>(count - 1)));
}

SimulationStrategy::Selection SimulationStrategy::selectTransitions(const std::vector<Candidates>& candidates) {
    Selection selection;
    selection.reserve(candidates.size());
    for (const auto& [eda, transitions] : candidates) {
        // Checked before the draw, as chooseIndex cannot handle an empty list.
        if (transitions.empty()) {
            throw std::invalid_argument("No transition to choose for " + eda->identifier());
        }
        selection.emplace_back(eda, transitions[chooseIndex(transitions.size())]);
    }
    return selection;
}

// Lets no time pass itself: the pair is judged at the network's present moment, so a delay has to
// be taken beforehand. An empty result leaves the network's state as it was.
SimulationStrategy::Selection SimulationStrategy::takeSynchronisationSet(const TransitionPair& pair) {
    network->enabledTransitions(pair, synchronised);
    if (synchronised.empty()) {
        return Selection();
    }
    Selection selection = selectTransitions(synchronised);
    network->takeEventTransition(selection);
    return selection;
}

}  // namespace torvel
