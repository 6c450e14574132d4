// The simulator on the models of SimulatorBenchModels: traces and steps per
// second of one Simulator on one core, nanoseconds and heap allocations per
// step, the cost of a reset and of the set-up of a worker (realisation,
// network, strategy and property), and the PropertySimulator at 1, 2, 4 and
// 8 threads. Runs use fixed seeds, log at ERROR only (to standard error) and
// discard the progress characters.
//
//   simulator_bench                 every benchmark
//   simulator_bench --verify        the estimates and checksums of fixed-seed
//                                   runs, to compare builds with, and the
//                                   exact probability of the ten components
//   simulator_bench --runs N MODEL  N traces of the model named MODEL and
//                                   nothing else, for a profiler; prints the
//                                   number of steps they took
//   simulator_bench --estimate K N MODEL
//                                   one estimate of N traces of MODEL with K
//                                   worker threads; prints the processor time
//                                   of the process per trace (bench/thread_cost
//                                   compares K threads with K processes)
#include "SimulatorBenchModels.h"

#include "torvel/algorithms/simulators/PropertySimulator.h"
#include "torvel/algorithms/simulators/SimulationGenerator.h"
#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/algorithms/simulators/strategies/RandomGenerator.h"

#include <benchmark/benchmark.h>
#include <log4cplus/configurator.h>
#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

// Heap allocations of the calling thread.
namespace {
thread_local std::size_t allocationCount = 0;

void* allocate(std::size_t size) {
    ++allocationCount;
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace simulatorbench;
using torvel::CSLFormula;
using torvel::Simulator;
using torvel::SimulationStrategy;

constexpr unsigned long seed = 7;

// Swallows what is written to it.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int character) override { return traits_type::not_eof(character); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Sends std::cout to nowhere while it lives.
class DiscardedStandardOutput {
    NullBuffer discard;

public:
    DiscardedStandardOutput() : original(std::cout.rdbuf(&discard)) {}
    ~DiscardedStandardOutput() { std::cout.rdbuf(original); }
    DiscardedStandardOutput(const DiscardedStandardOutput&) = delete;
    DiscardedStandardOutput& operator=(const DiscardedStandardOutput&) = delete;

    std::streambuf* const original;
};

// One model with its strategy and one simulator over it, seeded, with the
// property bound.
class Workload {
public:
    explicit Workload(const BenchModel& model) : formula(model.property()), prototype(model.strategy()) {
        model.build(builder);
        simulator = std::make_unique<Simulator>(builder.root(), prototype.get());
        simulator->strategy->getRandomGenerator()->reseed(seed);
        simulator->setProperty(formula.get());
    }

    bool run() { return simulator->performRun(simulator->property.get()); }
    std::size_t steps() const { return simulator->trace.steps.size(); }

    testmodel::ModelBuilder builder;
    std::unique_ptr<CSLFormula> formula;
    std::unique_ptr<SimulationStrategy> prototype;
    std::unique_ptr<Simulator> simulator;
};

const std::vector<BenchModel>& models() {
    static const std::vector<BenchModel> all = allModels();
    return all;
}

void traces(benchmark::State& state, const BenchModel& model) {
    Workload workload(model);
    std::size_t steps = 0;
    std::size_t hits = 0;
    const std::size_t allocationsBefore = allocationCount;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hits += workload.run() ? 1 : 0;
        steps += workload.steps();
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double runs = static_cast<double>(state.iterations());
    state.counters["traces/s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["steps/trace"] = static_cast<double>(steps) / runs;
    state.counters["ns/step"] = steps > 0 ? elapsed / static_cast<double>(steps) : 0.0;
    state.counters["allocs/step"] =
        steps > 0 ? static_cast<double>(allocationCount - allocationsBefore) / static_cast<double>(steps) : 0.0;
    state.counters["P"] = static_cast<double>(hits) / runs;
}

// The return to the initial configuration that starts every trace.
void reset(benchmark::State& state, const BenchModel& model) {
    Workload workload(model);
    workload.run();
    const std::size_t allocationsBefore = allocationCount;
    for (auto _ : state) {
        workload.simulator->reset();
    }
    state.counters["allocs"] =
        static_cast<double>(allocationCount - allocationsBefore) / static_cast<double>(state.iterations());
}

// What a worker does before its first trace.
void setup(benchmark::State& state, const BenchModel& model) {
    testmodel::ModelBuilder builder;
    model.build(builder);
    builder.root();
    const std::unique_ptr<CSLFormula> formula(model.property());
    const std::unique_ptr<SimulationStrategy> prototype(model.strategy());
    const std::size_t allocationsBefore = allocationCount;
    for (auto _ : state) {
        Simulator simulator(builder.root(), prototype.get());
        simulator.setProperty(formula.get());
        benchmark::DoNotOptimize(simulator.property.get());
    }
    state.counters["allocs"] =
        static_cast<double>(allocationCount - allocationsBefore) / static_cast<double>(state.iterations());
}

// Processor time of all threads of the process.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The traces one estimate runs, whatever the number of threads.
constexpr unsigned int estimateTraces = 200000;

// oneThreadRate: the rate of the same model at one thread, set by that run.
void estimate(benchmark::State& state, const BenchModel& model, double* oneThreadRate) {
    testmodel::ModelBuilder builder;
    model.build(builder);
    const std::unique_ptr<CSLFormula> formula(model.property());
    const auto threads = static_cast<unsigned int>(state.range(0));
    double probability = 0.0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    for (auto _ : state) {
        torvel::PropertySimulator simulator(builder.root(), model.strategy(), threads);
        simulator.seed = seed;
        torvel::StaticGenerator generator(estimateTraces);
        probability = simulator.checkProbability(formula.get(), &generator).first;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = processSeconds() - cpuStart;
    const double traces = static_cast<double>(state.iterations()) * estimateTraces;
    const double rate = traces / seconds;
    if (threads == 1) {
        *oneThreadRate = rate;
    }
    state.counters["traces/s"] = rate;
    state.counters["per thread"] = rate / threads;
    state.counters["x1 thread"] = *oneThreadRate > 0.0 ? rate / *oneThreadRate : 0.0;
    // Processor time of all threads per trace: on a shared machine the
    // wall-clock rates drift with the load of others, while this grows when
    // the workers get in each other's way.
    state.counters["cpu ns/trace"] = cpuSeconds * 1e9 / traces;
    state.counters["P"] = probability;
}

void registerBenchmarks() {
    for (const BenchModel& model : models()) {
        benchmark::RegisterBenchmark(("traces/" + model.name).c_str(), traces, model);
    }
    for (const BenchModel& model : models()) {
        benchmark::RegisterBenchmark(("reset/" + model.name).c_str(), reset, model);
    }
    for (const BenchModel& model : models()) {
        benchmark::RegisterBenchmark(("setup/" + model.name).c_str(), setup, model);
    }
    // The ten components, and the single error port for what the parallel
    // estimation costs per trace.
    static double oneThreadRates[2] = {0.0, 0.0};
    for (std::size_t m = 0; m < 2; ++m) {
        const BenchModel& model = models()[m];
        benchmark::RegisterBenchmark(("estimate/" + model.name).c_str(), estimate, model, &oneThreadRates[m])
            ->ArgName("threads")
            ->Arg(1)
            ->Arg(2)
            ->Arg(4)
            ->Arg(8)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// Fixed-seed runs whose figures stay the same as long as the simulator
// behaves the same: satisfied traces, steps, and the sum of the end times.
void verify(std::ostream& out) {
    constexpr int runs = 20000;
    char line[256];
    for (const BenchModel& model : models()) {
        Workload workload(model);
        std::size_t hits = 0;
        std::size_t steps = 0;
        double time = 0.0;
        for (int run = 0; run < runs; ++run) {
            hits += workload.run() ? 1 : 0;
            steps += workload.steps();
            time += workload.simulator->currentTime();
        }
        std::snprintf(line, sizeof line, "%-20s traces %d  satisfied %zu  P %.6f  steps %zu  time %a", model.name.c_str(),
                      runs, hits, static_cast<double>(hits) / runs, steps, time);
        out << line << '\n';
    }
    Workload ten(models().front());
    constexpr int many = 400000;
    int hits = 0;
    for (int run = 0; run < many; ++run) {
        hits += ten.run() ? 1 : 0;
    }
    const double p = static_cast<double>(hits) / many;
    std::snprintf(line, sizeof line, "ten components: %d traces estimate %.6f, exact by uniformisation %.6f", many, p,
                  tenComponentsExact());
    out << line << '\n';
}

// N traces of the named model, then "traces N steps M" on `out`; false for
// an unknown name.
bool runOnly(long count, const std::string& name, std::ostream& out) {
    for (const BenchModel& model : models()) {
        if (model.name == name) {
            Workload workload(model);
            std::size_t steps = 0;
            for (long run = 0; run < count; ++run) {
                workload.run();
                steps += workload.steps();
            }
            out << "traces " << count << " steps " << steps << '\n';
            return true;
        }
    }
    return false;
}

// One estimate of `traces` traces with `threads` workers, then "cpu ns/trace
// X" on `out`; false for an unknown name.
bool estimateOnly(unsigned int threads, unsigned int traces, const std::string& name, std::ostream& out) {
    for (const BenchModel& model : models()) {
        if (model.name == name) {
            testmodel::ModelBuilder builder;
            model.build(builder);
            const std::unique_ptr<CSLFormula> formula(model.property());
            torvel::PropertySimulator simulator(builder.root(), model.strategy(), threads);
            simulator.seed = seed;
            torvel::StaticGenerator generator(traces);
            const double cpuStart = processSeconds();
            simulator.checkProbability(formula.get(), &generator);
            const double cpuSeconds = processSeconds() - cpuStart;
            out << "cpu ns/trace " << cpuSeconds * 1e9 / generator.count << '\n';
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    log4cplus::Initializer initializer;
    log4cplus::BasicConfigurator(log4cplus::Logger::getDefaultHierarchy(), true).configure();
    log4cplus::Logger::getRoot().setLogLevel(log4cplus::ERROR_LOG_LEVEL);

    // The progress characters go to std::cout: the report goes to the
    // standard output through a stream of its own.
    const DiscardedStandardOutput discarded;
    std::ostream report(discarded.original);

    if (argc > 1 && std::strcmp(argv[1], "--verify") == 0) {
        verify(report);
        return 0;
    }
    if (argc > 4 && std::strcmp(argv[1], "--estimate") == 0) {
        const long threads = std::atol(argv[2]);
        const long traces = std::atol(argv[3]);
        if (threads < 1 || traces < 1) {
            std::cerr << "Need at least one thread and one trace\n";
            return 1;
        }
        if (!estimateOnly(static_cast<unsigned int>(threads), static_cast<unsigned int>(traces), argv[4], report)) {
            std::cerr << "No model " << argv[4] << "\n";
            return 1;
        }
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[1], "--runs") == 0) {
        if (!runOnly(std::atol(argv[2]), argv[3], report)) {
            std::cerr << "No model " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
