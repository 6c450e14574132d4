#pragma once

#include <log4cplus/logger.h>

#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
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
class ZarnComponentImplementation;

// Estimates the probability of a path formula by running traces in worker
// threads until the generator has enough results. Every worker builds its
// own Simulator; the workers share the generator, their result queues and
// the abort state, all behind one mutex except the abort flag. The
// generator receives results in complete rounds, one per worker in worker
// order, so that the estimate takes as many results from every worker and
// does not depend on their speeds.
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
    // during simulation") once all workers have ended.
    std::pair<double, double> checkProbability(const CSLFormula* pathFormula, QuantitativeGenerator* generator);
    // Starts the workers, waits for all of them and ends the line of
    // progress characters.
    void executeSimulation(const CSLFormula* pathFormula, SimulationGenerator* generator);
    // The body of worker `index`: set-up and traces until the generator is
    // done or another worker has aborted. Any exception, also one of the
    // set-up, stops the worker and aborts the simulation.
    void doWork(unsigned int index, const CSLFormula* pathFormula, SimulationGenerator* generator);
    // Hands the generator one round when every worker has a result waiting,
    // and tells whether the workers are to stop.
    bool checkDone(SimulationGenerator* generator);

    // The exception of the worker that aborted last; null when none did.
    std::exception_ptr abortException() const;

    // "root.propsim"
    static const log4cplus::Logger& sLogger();

    const ZarnComponentImplementation* rootImplementation;  // not owned
    const std::unique_ptr<SimulationStrategy> strategy;
    const unsigned int threadCount;
    // Results not yet handed to the generator, oldest first; one queue per
    // worker.
    std::vector<std::deque<bool>> resultQueues;
    std::mutex queueMutex;
    std::atomic<bool> aborted;

    // Copied into every worker's simulator.
    unsigned int stepBound;
    bool allowDeadlock;
    bool ignoreBoundError;
    // The seed of worker i is seed + i; 0 seeds every worker from the
    // random device.
    unsigned long seed;

private:
    // Under queueMutex: at most one round, then whether to stop.
    bool handRoundAndAsk(SimulationGenerator* generator);
    // In a handler: logs why worker `index` stops, keeps the exception and
    // raises the abort flag.
    void stopWorker(unsigned int index);

    mutable std::mutex abortMutex;
    std::exception_ptr lastAbort;
};

}  // namespace torvel
