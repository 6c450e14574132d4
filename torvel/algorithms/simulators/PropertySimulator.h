#pragma once

#include "torvel/algorithms/simulators/ResultQueue.h"

#include <log4cplus/logger.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Holds one thread and joins it when destroyed.
class autothread {
public:
    explicit autothread(std::thread thread) : thread(std::move(thread)) {}
    virtual ~autothread();
    autothread(const autothread&) = delete;
    autothread& operator=(const autothread&) = delete;

    std::thread thread;
};

namespace torvel {

class CSLFormula;
class QuantitativeGenerator;
class SimulationGenerator;
class SimulationStrategy;
class Simulator;
class ZarnComponentImplementation;

// Estimates the probability of a path formula by running traces in worker
// threads until the generator has enough results. Every worker builds its
// own Simulator and pushes each trace, its result and its progress
// characters, into its own lock-free queue; only the calling thread touches
// the generator: it hands it complete rounds, one result per worker in
// worker order, so that the estimate takes as many results from every
// worker and does not depend on their speeds, and it writes the progress
// characters of exactly those traces, in that order, a block at a time.
// Workers run only the traces that can still count: as many rounds as a
// generator that knows how many results it needs asks for, otherwise a few
// traces ahead of the rounds handed over. A worker's trace takes no lock
// and writes no line that another thread reads all the time. A single
// worker feeds the generator itself and writes its progress as it goes.
class PropertySimulator {
public:
    // Takes over the strategy prototype; at least one thread
    // (std::invalid_argument otherwise).
    PropertySimulator(const ZarnComponentImplementation* root, SimulationStrategy* strategy, unsigned int threads);
    ~PropertySimulator();
    PropertySimulator(const PropertySimulator&) = delete;
    PropertySimulator& operator=(const PropertySimulator&) = delete;

    // Runs the simulation and returns the generator's interval. The formula
    // and the generator stay the caller's; the generator is not reset. A
    // worker that failed makes it throw abort_exception ("Exception occurred
    // during simulation") once all workers have ended; so does a generator
    // that throws.
    std::pair<double, double> checkProbability(const CSLFormula* pathFormula, QuantitativeGenerator* generator);
    // Starts the workers, feeds the generator until it is done or a worker
    // aborted, stops and joins the workers and ends the line of progress
    // characters.
    void executeSimulation(const CSLFormula* pathFormula, SimulationGenerator* generator);
    // The body of worker `index`: set-up and the traces it may run. Any
    // exception, also one of the set-up, stops the worker and aborts the
    // simulation. Only a worker that runs alone touches the generator: it
    // hands over each result and stops as soon as the generator is done.
    void doWork(unsigned int index, const CSLFormula* pathFormula, SimulationGenerator* generator);
    // Hands the generator the complete rounds waiting, up to the one after
    // which it is done, with their progress characters, and tells whether
    // the workers are to stop (the generator is done or a worker aborted).
    // Only the thread that runs executeSimulation may call it while workers
    // run.
    bool checkDone(SimulationGenerator* generator);

    // The exception of the worker that aborted last; null when none did.
    std::exception_ptr abortException() const;

    // "root.propsim"
    static const log4cplus::Logger& sLogger();

    // Traces a worker may run ahead of the rounds handed over, for a
    // generator that does not know how many results it needs.
    static constexpr std::size_t lead = 4;

    const ZarnComponentImplementation* rootImplementation;  // not owned
    const std::unique_ptr<SimulationStrategy> strategy;
    const unsigned int threadCount;
    // Traces not yet handed to the generator, oldest first; one queue per
    // worker, worker i the only producer of queue i.
    std::vector<ResultQueue> resultQueues;
    std::atomic<bool> aborted;
    // Up when the workers are to end after their current trace.
    std::atomic<bool> stopping;
    // How many traces each worker may run in all.
    std::atomic<std::size_t> allowance;

    // Copied into every worker's simulator.
    unsigned int stepBound;
    bool allowDeadlock;
    bool ignoreBoundError;
    // The seed of worker i is seed + i; 0 seeds every worker from the
    // random device.
    unsigned long seed;

private:
    // The feeding of the generator by the calling thread, for more than one
    // worker; `toldNeeds`: the generator said how many results it needs.
    void feedGenerator(SimulationGenerator* generator, bool toldNeeds);
    // The traces of worker `index` alone, which feeds the generator.
    void runAlone(Simulator& simulator, SimulationGenerator* generator);
    // The traces of worker `index` among others.
    void runAmongOthers(unsigned int index, Simulator& simulator);
    // Whether the worker may run its trace number `run` (from 0); waits
    // while the allowance is used up. False when the workers are to stop.
    bool mayRun(std::size_t run);
    // Lets every worker run `traces` in all.
    void allow(std::size_t traces);
    // Queues a trace of worker `index`; while its queue is full (the worker
    // is far ahead of the slowest), waits for room or the stop flag.
    void pushResult(unsigned int index, bool result, char mark, std::string& nested);
    // Raises the stop flag and wakes the workers waiting for allowance.
    void stopWorkers();
    // Writes the progress characters gathered so far.
    void writeProgress();
    // In a handler: logs why worker `index` stops and aborts.
    void stopWorker(unsigned int index);
    // In a handler: logs the generator's failure and aborts, as a failed
    // worker does.
    void stopForGenerator();
    // Keeps the exception and raises the abort and stop flags.
    void abortSimulation(const std::exception_ptr& caught);

    // Wakes the feeding thread early when a worker aborts.
    std::mutex wakeMutex;
    std::condition_variable wake;
    // Wakes the workers waiting for allowance.
    std::mutex allowanceMutex;
    std::condition_variable allowanceGrown;
    // Complete rounds handed to the generator during the current estimate.
    std::size_t roundsHanded;
    // Progress characters of the traces handed over, not yet written.
    std::string progress;

    mutable std::mutex abortMutex;
    std::exception_ptr lastAbort;
};

}  // namespace torvel
