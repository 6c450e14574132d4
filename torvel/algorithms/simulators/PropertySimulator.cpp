/*
 * Estimates how often a path formula holds by running simulation traces in threads and counting
 * their results in a generator. checkProbability calls executeSimulation, which starts doWork
 * threads; with several of them, results travel from runAmongOthers through pushResult into the
 * queues, and checkDone takes them out on the calling thread. Two atomics steer these workers:
 * allowance limits the traces they start, stopping ends them. A failure on either side goes
 * through abortSimulation and surfaces as an exception after the join. An object serves one
 * estimate at a time, because queues, flags and progress are shared members.
 */
#include "torvel/algorithms/simulators/PropertySimulator.h"

#include "torvel/algorithms/simulators/SimulationGenerator.h"
#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

autothread::~autothread() {
    // Destroying a std::thread that is still joinable ends the program. The check skips a thread
    // that executeSimulation has already joined.
    if (thread.joinable()) {
        thread.join();
    }
}

namespace torvel {

namespace {

// The loggers that every step asks for its level. Made once, on the thread
// that builds the estimator, they sit away from the data a worker writes on
// every step; made lazily by the first worker, they would share its cache
// lines.
void createStepLoggers() {
    for (const char* name : {"root.eda.comp", "root.eda.network", "root.eda.network.dd", "root.val", "root.val.dvp",
                             "root.expr.linear", "root.formula", "root.sim", "root.sim.strat"}) {
        log4cplus::Logger::getInstance(name);
    }
}

void logText(log4cplus::LogLevel level, int line, const char* text) {
    logMessage(PropertySimulator::sLogger(), level, __FILE__, line,
               [text](std::ostream& message) { message << text; });
}

// How long the feeding thread sleeps when a round is missing, and a worker
// whose queue is full.
constexpr std::chrono::microseconds feedInterval(1000);
constexpr std::chrono::microseconds fullQueuePause(200);

// Runs in the initializer list, and threadCount is declared before resultQueues, so zero threads
// throw before any queue is allocated.
unsigned int required(unsigned int threads) {
    if (threads == 0) {
        throw std::invalid_argument("A simulation needs at least one worker thread");
    }
    return threads;
}

}  // namespace

const log4cplus::Logger& PropertySimulator::sLogger() {
    static const log4cplus::Logger logger = log4cplus::Logger::getInstance("root.propsim");
    return logger;
}

PropertySimulator::PropertySimulator(const ZarnComponentImplementation* root, SimulationStrategy* strategy,
                                     unsigned int threads)
    : rootImplementation(root),
      strategy(strategy),
      threadCount(required(threads)),
      resultQueues(threads),
      aborted(false),
      stopping(false),
      allowance(0),
      stepBound(10000),
      allowDeadlock(true),
      ignoreBoundError(false),
      seed(0),
      roundsHanded(0) {
    createStepLoggers();
}

// Defined here because the unique_ptr member needs the complete SimulationStrategy, which the
// header only declares.
PropertySimulator::~PropertySimulator() = default;

std::pair<double, double> PropertySimulator::checkProbability(const CSLFormula* pathFormula,
                                                              QuantitativeGenerator* generator) {
    executeSimulation(pathFormula, generator);
    return generator->getRatio();
}

void PropertySimulator::executeSimulation(const CSLFormula* pathFormula, SimulationGenerator* generator) {
    logText(log4cplus::INFO_LOG_LEVEL, __LINE__, "Starting simulations");
    aborted = false;
    stopping = false;
    roundsHanded = 0;
    progress.clear();
    // With more than one worker, each may run the rounds that the generator
    // still needs when it can tell, and otherwise a few traces at first.
    std::optional<std::size_t> needed;
    // A single worker asks the generator itself after each trace, so it needs no estimate of the
    // remaining work.
    if (threadCount > 1) {
        try {
            needed = generator->resultsStillNeeded();
        } catch (...) {
            stopForGenerator();
        }
    }
    // Rounded up to whole rounds: 10 results for 4 workers give (10 + 3) / 4 = 3 traces each, 12
    // in all. After a failure above, lead is set too, but no trace runs because stopping is
    // already up.
    allowance = needed ? (*needed + threadCount - 1) / threadCount : lead;
    {
        std::vector<std::unique_ptr<autothread>> workers;
        workers.reserve(threadCount);
        for (unsigned int index = 0; index < threadCount; ++index) {
            try {
                workers.push_back(std::make_unique<autothread>(
                    std::thread(&PropertySimulator::doWork, this, index, pathFormula, generator)));
            } catch (...) {
                // The workers started so far stop after their current trace.
                stopWorker(index);
                break;
            }
        }
        if (threadCount > 1) {
            try {
                feedGenerator(generator, needed.has_value());
            } catch (...) {
                stopForGenerator();
            }
        }
        // Must come before the joins: a worker waiting in mayRun for more allowance would
        // otherwise never end.
        stopWorkers();
        for (const auto& worker : workers) {
            if (worker->thread.joinable()) {
                worker->thread.join();
            }
        }
    }
    writeProgress();
    std::cout << "\n" << std::flush;
    logText(log4cplus::INFO_LOG_LEVEL, __LINE__, "Simulations ended");
    // Traces that were queued but not counted must not leak into the next estimate. Clearing is
    // allowed now because the producers have been joined.
    for (ResultQueue& queue : resultQueues) {
        queue.clear();
    }
    // The flag decides, not lastAbort, which keeps its exception from one estimate to the next.
    if (aborted) {
        aborted = false;
        logText(log4cplus::ERROR_LOG_LEVEL, __LINE__, "Simulations were aborted");
        if (abortException()) {
            throw abort_exception("Exception occurred during simulation");
        }
    }
}

void PropertySimulator::feedGenerator(SimulationGenerator* generator, bool toldNeeds) {
    while (!checkDone(generator)) {
        writeProgress();
        // Rounds beyond those the generator said it needs, or for one that
        // could not tell: a few at a time.
        if (!toldNeeds || roundsHanded >= allowance.load()) {
            // The limit moves with the rounds handed over: after 6 rounds, each worker may have
            // run 10 traces in all.
            allow(roundsHanded + lead);
        }
        // The workers fill their queues meanwhile; an abort wakes this
        // thread at once.
        std::unique_lock<std::mutex> lock(wakeMutex);
        wake.wait_for(lock, feedInterval, [this] { return aborted.load(); });
    }
    writeProgress();
}

void PropertySimulator::doWork(unsigned int index, const CSLFormula* pathFormula, SimulationGenerator* generator) {
    try {
        Simulator simulator(rootImplementation, strategy.get());
        // Distinct seeds keep the workers from repeating each other's traces: with seed 7, worker
        // 2 gets 9. Zero is passed on unchanged, because adding the index would turn it into a
        // fixed seed.
        simulator.strategy->getRandomGenerator()->reseed(seed == 0 ? 0 : seed + index);
        simulator.allowDeadlock = allowDeadlock;
        simulator.ignoreBoundError = ignoreBoundError;
        simulator.stepBound = stepBound;
        simulator.setProperty(pathFormula);
        logMessage(sLogger(), log4cplus::INFO_LOG_LEVEL, __FILE__, __LINE__,
                   [index](std::ostream& message) { message << "Starting simulation thread " << index; });
        if (threadCount == 1) {
            runAlone(simulator, generator);
        } else {
            runAmongOthers(index, simulator);
        }
    } catch (...) {
        stopWorker(index);
    }
}

void PropertySimulator::runAlone(Simulator& simulator, SimulationGenerator* generator) {
    // A round of one: the only worker feeds the generator itself and runs no
    // trace beyond the one that completes the estimate (the "input"
    // strategy would ask the console for it). The progress of each counted
    // trace goes out right after it, in step with the console.
    const CSLFormula* property = simulator.property.get();
    std::string written;
    simulator.progressText = &written;
    bool done = false;
    do {
        written.clear();
        const bool result = simulator.performRun(property);
        // A block of its own, so that a failing generator is logged as such and not as a failed
        // simulation thread.
        try {
            generator->addResult(result);
            done = generator->done();
        } catch (...) {
            stopForGenerator();
            return;
        }
        std::cout.write(written.data(), static_cast<std::streamsize>(written.size()));
    } while (!done);
}

void PropertySimulator::runAmongOthers(unsigned int index, Simulator& simulator) {
    const CSLFormula* property = simulator.property.get();
    // The progress characters of a trace, its own one last.
    std::string written;
    simulator.progressText = &written;
    for (std::size_t run = 0; mayRun(run); ++run) {
        written.clear();
        const bool result = simulator.performRun(property);
        // Splits the text of the trace: "ab+" becomes the mark '+' and the nested characters "ab".
        // A trace that wrote nothing gets '.'.
        const char mark = written.empty() ? '.' : written.back();
        if (!written.empty()) {
            written.pop_back();
        }
        pushResult(index, result, mark, written);
    }
}

bool PropertySimulator::mayRun(std::size_t run) {
    if (stopping) {
        return false;
    }
    // The usual path takes no lock; the mutex is needed only once the allowance is used up.
    if (run < allowance.load(std::memory_order_acquire)) {
        return true;
    }
    std::unique_lock<std::mutex> lock(allowanceMutex);
    allowanceGrown.wait(lock, [this, run] { return stopping || run < allowance.load(); });
    // Stopping wins even when the allowance has grown in the meantime.
    return !stopping;
}

void PropertySimulator::allow(std::size_t traces) {
    {
        // Changed under the mutex, so that a worker cannot miss the notification between testing
        // its condition and going to sleep.
        const std::lock_guard<std::mutex> lock(allowanceMutex);
        // The allowance only grows here, so a smaller request leaves it as it is.
        if (traces <= allowance.load()) {
            return;
        }
        allowance = traces;
    }
    allowanceGrown.notify_all();
}

void PropertySimulator::stopWorkers() {
    {
        // The lock is needed for the same reason as in allow, although the flag is atomic.
        const std::lock_guard<std::mutex> lock(allowanceMutex);
        stopping = true;
    }
    allowanceGrown.notify_all();
}

void PropertySimulator::pushResult(unsigned int index, bool result, char mark, std::string& nested) {
    ResultQueue& queue = resultQueues[index];
    // Retrying is possible because a failed tryPush leaves nested untouched. The worker polls, as
    // dropping traces notifies nobody. Once stopping is up, a trace that finds no room is
    // discarded; it would not be counted any more.
    while (!queue.tryPush(result, mark, nested) && !stopping) {
        std::this_thread::sleep_for(fullQueuePause);
    }
}

bool PropertySimulator::checkDone(SimulationGenerator* generator) {
    if (aborted) {
        return true;
    }
    // Repeated because workers may have queued further rounds while the last ones were being
    // handed over.
    while (!generator->done()) {
        std::size_t rounds = std::numeric_limits<std::size_t>::max();
        for (ResultQueue& queue : resultQueues) {
            // The slowest worker sets the number of complete rounds: queues holding 3, 1 and 2
            // traces give one round.
            rounds = std::min(rounds, queue.available());
        }
        if (rounds == 0) {
            return false;
        }
        std::size_t handed = 0;
        // The generator is asked only between rounds, so a round is never split. If it needs 10
        // results from 4 workers, the third round brings the count to 12.
        do {
            for (const ResultQueue& queue : resultQueues) {
                generator->addResult(queue.at(handed));
                // Counted, so shown.
                progress += queue.nested(handed);
                progress.push_back(queue.mark(handed));
            }
            ++handed;
        } while (handed < rounds && !generator->done());
        // Dropped after the loop, because the offsets used above count from the oldest trace,
        // which drop moves.
        for (ResultQueue& queue : resultQueues) {
            queue.drop(handed);
        }
        roundsHanded += handed;
    }
    return true;
}

void PropertySimulator::writeProgress() {
    if (!progress.empty()) {
        std::cout.write(progress.data(), static_cast<std::streamsize>(progress.size()));
        progress.clear();
    }
}

// Called by a failing worker, and by executeSimulation when a thread cannot be started. It needs
// an exception being handled, which it rethrows to find its type: an abort_exception gives only
// the info message, other standard exceptions are also logged as errors.
void PropertySimulator::stopWorker(unsigned int index) {
    const std::exception_ptr caught = std::current_exception();
    std::string reason = "Unhandled exception";
    try {
        std::rethrow_exception(caught);
    } catch (const abort_exception& e) {
        reason = e.what();
    } catch (const std::exception& e) {
        logMessage(sLogger(), log4cplus::ERROR_LOG_LEVEL, __FILE__, __LINE__, [index, &e](std::ostream& message) {
            message << "Simulation thread " << index << " failed: " << e.what();
        });
    } catch (...) {
    }
    logMessage(sLogger(), log4cplus::INFO_LOG_LEVEL, __FILE__, __LINE__, [index, &reason](std::ostream& message) {
        message << "Simulation thread " << index << " aborted: " << reason;
    });
    abortSimulation(caught);
}

void PropertySimulator::stopForGenerator() {
    const std::exception_ptr caught = std::current_exception();
    try {
        std::rethrow_exception(caught);
    } catch (const std::exception& e) {
        logMessage(sLogger(), log4cplus::ERROR_LOG_LEVEL, __FILE__, __LINE__,
                   [&e](std::ostream& message) { message << "The trace-count generator failed: " << e.what(); });
    } catch (...) {
        logText(log4cplus::ERROR_LOG_LEVEL, __LINE__, "The trace-count generator failed");
    }
    abortSimulation(caught);
}

void PropertySimulator::abortSimulation(const std::exception_ptr& caught) {
    {
        // Several workers may fail at once; the last one to get here determines the stored
        // exception.
        const std::lock_guard<std::mutex> lock(abortMutex);
        lastAbort = caught;
    }
    stopWorkers();
    {
        // Under the mutex of the feeding thread's wait, so that the abort cannot slip in between
        // its test and its sleep and go unnoticed until the interval ends.
        const std::lock_guard<std::mutex> lock(wakeMutex);
        aborted = true;
    }
    wake.notify_one();
}

std::exception_ptr PropertySimulator::abortException() const {
    const std::lock_guard<std::mutex> lock(abortMutex);
    return lastAbort;
}

}  // namespace torvel
