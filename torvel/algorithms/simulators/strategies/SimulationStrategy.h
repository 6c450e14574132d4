#pragma once

#include "torvel/algorithms/simulators/strategies/RandomGenerator.h"
#include "torvel/algorithms/simulators/strategies/SampleOrder.h"
#include "torvel/algorithms/simulators/strategies/SimulationExceptions.h"
#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"

#include <log4cplus/logger.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torvel {

class CombinedSimulationStep;
class RealisedEventPort;
class RealisedMode;
class SimulationStep;
class Simulator;
class StepLogger;

// Decides, step by step, how a run of the network proceeds: how much time
// passes and which transitions are taken. The strategy owns its random
// generator and the exponential firing times (samples) of the
// probabilistic event ports, one entry per port of every automaton.
// A prototype is only cloned; each clone belongs to one worker, which
// registers its simulator and network with it.
class SimulationStrategy {
public:
    // (time from now, (automaton, port)); INF_TIME marks "no sample".
    using Sample = SampleOrder::Sample;
    using TransitionPair = EDANetwork::TransitionPair;
    using Candidates = EDANetwork::Candidates;
    using Selection = EDANetwork::Selection;

    // No network yet; a generator seeded from the random device.
    SimulationStrategy();
    virtual ~SimulationStrategy();
    SimulationStrategy& operator=(const SimulationStrategy&) = delete;

    virtual std::string name() const = 0;
    // Forgets every sample; called at the start of every run.
    virtual void reset();
    // Adds an entry without sample for every probabilistic event port of
    // the network, automata and ports in the network's order, and notes the
    // transitions that start events on other ports. Called once per clone.
    virtual void registerSimulator(Simulator* simulator, EDANetwork* network);
    // A new strategy of the same class, owned by the caller, with a
    // generator of its own seeded from the device and without samples.
    virtual SimulationStrategy* clone() const = 0;
    // One step of the concrete strategy, owned by the caller; samples have
    // been drawn for every active probabilistic port.
    virtual SimulationStep* simulateStep() = 0;
    // One transition per automaton, each candidate equally likely, in the
    // order of the entries. Every entry needs a candidate.
    virtual Selection selectTransitions(const std::vector<Candidates>& candidates);

    // The step the simulator asks for, owned by the caller: a pending
    // reactivation first; otherwise new samples and the concrete step.
    SimulationStep* executeStep();

    // The earliest sample of an active automaton; (INF_TIME, (null, null))
    // without one.
    Sample getFirstSample() const;
    // Lets the earliest sample of an active automaton pass and fires its
    // port; its entry is sampled anew at the next sampling pass.
    CombinedSimulationStep* useFirstSample();
    // Ages the samples of active automata by `delay`; entries without
    // sample stay so.
    void updateSamples(double delay);
    // Drops the samples of inactive ports of active automata, draws one for
    // every active port without, and orders the entries by time. Automata
    // that are switched off keep their samples unaged.
    void generateSamples();
    // A time drawn uniformly from the ranges of the interval; 0 without.
    double sampleFromInterval(const TimeInterval& interval);

    // Still owned by the strategy.
    RandomGenerator* getRandomGenerator() const { return generator.get(); }
    // Takes ownership; the current generator is deleted.
    void setRandomGenerator(RandomGenerator* newGenerator);

    // "root.sim.strat", the logger of every strategy.
    static const log4cplus::Logger& sLogger();
    // The same logger, for the questions of every step.
    static const StepLogger& stepLogger();

    Simulator* simulator;  // not owned
    std::unique_ptr<RandomGenerator> generator;
    EDANetwork* network;  // not owned
    // One entry per probabilistic port, in the order of registration. The
    // entries are taken in the order of their times, ties in the order they
    // had; draws for several entries at once follow that order too. The
    // times are the strategy's to write: it follows which of them changed.
    std::vector<Sample> samples;

protected:
    // Pointers as they are, the generator cloned and reseeded from the
    // device, no samples.
    SimulationStrategy(const SimulationStrategy& other);

    // Time passes in the network; nothing for 0. The samples of the
    // automata active meanwhile age with it, before any event step can
    // switch automata off.
    void letTimePass(double delay);
    // The step let `delay` pass and then found nothing to take. When the
    // network had kept its timed values before (EDANetwork::keepTimedValues),
    // the delay is undone, so that the clocks keep agreeing with the trace,
    // which does not count the step; the step then ends in a deadlock, or in
    // time_only_exception when nothing but time could ever have happened
    // after the delay. The samples stay aged: the run takes no further step.
    [[noreturn]] void findNothingAfter(double delay, bool kept, const char* message);
    // An index in [0, count) drawn with the generator; count must not be 0.
    std::size_t chooseIndex(std::size_t count);
    // Takes the synchronisation set of the pair, choosing among the
    // candidates of each automaton; empty when the pair cannot be taken now.
    Selection takeSynchronisationSet(const TransitionPair& pair);
    // The active transitions of the network whose triggers are not
    // probabilistic, in the network's order, into `result`.
    void activeTimedTransitions(std::vector<TransitionPair>& result) const;

    // No transition is active: a deadlock when no time can pass either,
    // otherwise an action lock.
    [[noreturn]] void throwWithoutActiveTransitions() const;
    // Where time would pass without end: when nothing but time can ever
    // happen, throws time_only_exception instead, so that the simulator
    // lets time pass only to the moments that its formula needs.
    void refuseEndlessTime() const;

    // The port fires after exponentially distributed delays.
    static bool isProbabilistic(const RealisedEventPort* port);
    // The last moment from now up to which the window holds without a
    // break: the end of its range that contains 0, or 0 when none does.
    static double holdsUntil(const TimeInterval& window);
    // The same for the invariants of the network, asked every step.
    double invariantsHoldUntil() const;

    // Scratch lists of the network's list queries.
    std::vector<TransitionPair> transitions;
    std::vector<Candidates> synchronised;

private:
    // The adjacent entries of one automaton, and its state when the
    // activity of their ports was last asked. That activity depends on the
    // state alone (activity and mode); the ports and the event graph never
    // change. So it is asked once per mode, and kept per mode as bits, the
    // first entry's lowest, where the automaton has at most 64 entries.
    struct Automaton {
        Automaton(const EDA* eda, std::uint32_t entry) : eda(eda), begin(entry), end(entry + 1) {}

        const EDA* eda;
        std::uint32_t begin;
        std::uint32_t end;
        const RealisedMode* mode = nullptr;  // null: not asked yet
        bool active = false;
        std::vector<std::pair<const RealisedMode*, std::uint64_t>> activePortsByMode;
    };
    // Whether the port of an entry is active, as last asked.
    struct PortActivity {
        bool active;
    };

    // The entry of the earliest sample of an active automaton, or the
    // number of entries.
    std::size_t firstActiveSample() const;
    // Asks anew for the ports of the automata that changed, and has the
    // next pass visit them.
    void followAutomata();
    // Which ports of the automaton's entries are active in its current mode,
    // while it is active.
    std::uint64_t activePorts(Automaton& automaton);
    // Some transition of the automaton's current mode on the port has a
    // window in the time to come.
    bool canEverFire(const EDANetwork::PortPair& port) const;

    // The entries of each automaton, and per entry its port's activity.
    std::vector<Automaton> automata;
    std::vector<PortActivity> activity;
    // The entries in the order they are taken.
    SampleOrder order;
    // The transitions that start events and are not probabilistic.
    std::vector<TransitionPair> timedSources;
    // Some probabilistic transition has a guard or leads to a mode with an
    // invariant, so that a sample may find nothing its port can take.
    bool samplesMayFindNothing = false;
};

}  // namespace torvel
