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

SimulationStrategy::SimulationStrategy(const SimulationStrategy& other)
    : simulator(other.simulator), generator(other.generator->clone()), network(other.network) {
    generator->reseed(0);
}

SimulationStrategy::~SimulationStrategy() = default;

const StepLogger& SimulationStrategy::stepLogger() {
    static const StepLogger logger("root.sim.strat");
    return logger;
}

const log4cplus::Logger& SimulationStrategy::sLogger() {
    return stepLogger().logger();
}

void SimulationStrategy::setRandomGenerator(RandomGenerator* newGenerator) {
    generator.reset(newGenerator);
}

void SimulationStrategy::reset() {
    for (Sample& sample : samples) {
        sample.first = TimeInterval::INF_TIME;
    }
}

void SimulationStrategy::registerSimulator(Simulator* newSimulator, EDANetwork* newNetwork) {
    simulator = newSimulator;
    network = newNetwork;
    for (EDA* eda : network->edas) {
        for (const RealisedEventPort* port : eda->realisation->eventPorts) {
            if (isProbabilistic(port)) {
                const auto entry = static_cast<std::uint32_t>(samples.size());
                order.push_back(entry);
                samples.emplace_back(TimeInterval::INF_TIME, EDANetwork::PortPair(eda, port));
                activity.push_back(PortActivity{false});
                if (automata.empty() || automata.back().eda != eda) {
                    automata.push_back(Automaton{eda, entry, entry + 1, nullptr, false});
                } else {
                    automata.back().end = entry + 1;
                }
            }
        }
        for (const RealisedTransition* transition : eda->realisation->transitions) {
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
}

void SimulationStrategy::activeTimedTransitions(std::vector<TransitionPair>& result) const {
    result.clear();
    for (const TransitionPair& transition : timedSources) {
        if (network->isActive(transition)) {
            result.push_back(transition);
        }
    }
}

bool SimulationStrategy::isProbabilistic(const RealisedEventPort* port) {
    return port != nullptr && port->distribution != DistributionNone;
}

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
        throw deadlock_exception("No possible simulation step found: Only time can pass");
    }
}

SimulationStep* SimulationStrategy::executeStep() {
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
        if (automaton.mode != eda->currentMode || automaton.active != eda->active) {
            automaton.mode = eda->currentMode;
            automaton.active = eda->active;
            for (std::uint32_t entry = automaton.begin; entry < automaton.end; ++entry) {
                activity[entry].active = network->isActive(samples[entry].second);
            }
        }
    }
}

void SimulationStrategy::generateSamples() {
    const std::size_t count = samples.size();
    if (order.size() != count || activity.size() != count) {
        // Entries were changed by hand: they start in their own order.
        order.resize(count);
        activity.assign(count, PortActivity{false});
        automata.clear();
        for (std::size_t index = 0; index < count; ++index) {
            const auto entry = static_cast<std::uint32_t>(index);
            order[index] = entry;
            const EDA* eda = samples[index].second.first;
            if (automata.empty() || automata.back().eda != eda) {
                automata.push_back(Automaton{eda, entry, entry + 1, nullptr, false});
            } else {
                automata.back().end = entry + 1;
            }
        }
    }
    followAutomata();
    times.resize(count);
    unsampled.resize(count);
    // Plain pointers: nothing below resizes a list.
    Sample* const sample = samples.data();
    const PortActivity* const known = activity.data();
    std::uint32_t* const entries = order.data();
    std::uint32_t* const without = unsampled.data();
    double* const time = times.data();
    // The entries without sample go last, in the order they have: where a
    // stable sort puts them, and the rest needs less sorting.
    std::size_t sampled = 0;
    std::size_t unsampledCount = 0;
    for (std::size_t position = 0; position < count; ++position) {
        const std::uint32_t index = entries[position];
        Sample& entry = sample[index];
        if (entry.first != TimeInterval::INF_TIME) {
            if (!known[index].active && entry.second.first->active) {
                entry.first = TimeInterval::INF_TIME;
            }
        } else if (known[index].active) {
            entry.first = generator->exponential(entry.second.second->rate);
        }
        if (entry.first == TimeInterval::INF_TIME) {
            without[unsampledCount++] = index;
        } else {
            entries[sampled] = index;
            time[sampled++] = entry.first;
        }
    }
    std::copy(without, without + unsampledCount, entries + sampled);
    std::fill(time + sampled, time + count, TimeInterval::INF_TIME);
    sortSamples(sampled);
    // A time beyond INF_TIME (a rate so small that the draw overflows) goes
    // after the entries without sample.
    if (sampled > 0 && time[sampled - 1] > TimeInterval::INF_TIME) {
        sortSamples(count);
    }
}

// Stable, so that ties keep an order that depends on nothing but the draws;
// the order is mostly right already.
void SimulationStrategy::sortSamples(std::size_t count) {
    double* const time = times.data();
    std::uint32_t* const entries = order.data();
    for (std::size_t i = 1; i < count; ++i) {
        const double moving = time[i];
        if (!(moving < time[i - 1])) {
            continue;
        }
        const std::uint32_t entry = entries[i];
        std::size_t j = i;
        do {
            time[j] = time[j - 1];
            entries[j] = entries[j - 1];
            --j;
        } while (j > 0 && moving < time[j - 1]);
        time[j] = moving;
        entries[j] = entry;
    }
}

void SimulationStrategy::updateSamples(double delay) {
    if (delay == 0.0) {
        return;
    }
    for (Sample& sample : samples) {
        if (sample.first == TimeInterval::INF_TIME || !sample.second.first->active) {
            continue;
        }
        sample.first -= delay;
        if (sample.first < 0.0) {
            logMessage(sLogger(), log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__,
                       [](std::ostream& message) { message << "Sample became negative!"; });
            sample.first = TimeInterval::INF_TIME;
        }
    }
}

void SimulationStrategy::letTimePass(double delay) {
    if (delay == 0.0) {
        return;
    }
    network->takeTimedTransition(delay);
    updateSamples(delay);
}

std::size_t SimulationStrategy::firstActiveSample() const {
    for (const std::uint32_t index : order) {
        if (samples[index].second.first->active) {
            return index;
        }
    }
    return samples.size();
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
    if (time > invariantsEnd) {
        throw deadlock_exception("Deadlock detected for probabilistic event: Exceeds invariants");
    }
    // Without any sample, time could pass for ever and nothing would happen.
    if (time == TimeInterval::INF_TIME) {
        throw deadlock_exception("Deadlock detected for probabilistic event: No sample");
    }
    const EDANetwork::PortPair port = samples[index].second;
    // A port that can never fire must not carry time past the simulator's
    // moments when nothing else can happen either.
    if (samplesMayFindNothing && invariantsEnd == TimeInterval::INF_TIME && !canEverFire(port)) {
        refuseEndlessTime();
    }
    letTimePass(time);
    network->enabledTransitions(port, synchronised);
    if (synchronised.empty()) {
        throw deadlock_exception("Deadlock detected for probabilistic event: No enabled transitions");
    }
    Selection selection = selectTransitions(synchronised);
    network->takeEventTransition(selection);
    samples[index].first = TimeInterval::INF_TIME;
    return new CombinedSimulationStep(std::move(selection), time);
}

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
    return static_cast<std::size_t>(generator->uniform(0UL, static_cast<unsigned long>(count - 1)));
}

SimulationStrategy::Selection SimulationStrategy::selectTransitions(const std::vector<Candidates>& candidates) {
    Selection selection;
    selection.reserve(candidates.size());
    for (const auto& [eda, transitions] : candidates) {
        if (transitions.empty()) {
            throw std::invalid_argument("No transition to choose for " + eda->identifier());
        }
        selection.emplace_back(eda, transitions[chooseIndex(transitions.size())]);
    }
    return selection;
}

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
