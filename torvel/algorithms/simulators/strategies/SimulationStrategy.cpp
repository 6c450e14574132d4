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

const log4cplus::Logger& SimulationStrategy::sLogger() {
    static const log4cplus::Logger logger = log4cplus::Logger::getInstance("root.sim.strat");
    return logger;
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
                samples.emplace_back(TimeInterval::INF_TIME, EDANetwork::PortPair(eda, port));
            }
        }
        for (const RealisedTransition* transition : eda->realisation->transitions) {
            if (isProbabilistic(transition->trigger) &&
                (transition->guard != nullptr || transition->target->invariant != nullptr)) {
                samplesMayFindNothing = true;
            }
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

void SimulationStrategy::throwWithoutActiveTransitions() const {
    if (holdsUntil(network->invariantsRemainValidFor()) == 0.0) {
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

bool SimulationStrategy::portIsActive(const EDANetwork::PortPair& port, PortActivity& known) const {
    const EDA* eda = port.first;
    if (known.port != port.second || known.mode != eda->currentMode || known.automatonActive != eda->active) {
        known = PortActivity{port.second, eda->currentMode, eda->active, network->isActive(port)};
    }
    return known.portActive;
}

void SimulationStrategy::generateSamples() {
    const std::size_t count = samples.size();
    if (activity.size() != count) {
        activity.assign(count, PortActivity{nullptr, nullptr, false, false});
    }
    // Nothing below resizes either list: their storage stays where it is.
    Sample* const sample = samples.data();
    PortActivity* const known = activity.data();
    for (std::size_t i = 0; i < count; ++i) {
        const bool active = portIsActive(sample[i].second, known[i]);
        if (sample[i].first != TimeInterval::INF_TIME) {
            if (!active && sample[i].second.first->active) {
                sample[i].first = TimeInterval::INF_TIME;
            }
        } else if (active) {
            sample[i].first = generator->exponential(sample[i].second.second->rate);
        }
    }
    // Stable, so that ties keep an order that depends on nothing but the
    // draws; the list is short and mostly sorted already.
    for (std::size_t i = 1; i < count; ++i) {
        if (!(sample[i].first < sample[i - 1].first)) {
            continue;
        }
        const Sample moving = sample[i];
        const PortActivity movingActivity = known[i];
        std::size_t j = i;
        do {
            sample[j] = sample[j - 1];
            known[j] = known[j - 1];
            --j;
        } while (j > 0 && moving.first < sample[j - 1].first);
        sample[j] = moving;
        known[j] = movingActivity;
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
    std::size_t index = 0;
    while (index < samples.size() && !samples[index].second.first->active) {
        ++index;
    }
    return index;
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
    const double invariantsEnd = holdsUntil(network->invariantsRemainValidFor());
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
