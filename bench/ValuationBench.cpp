// Reads and writes of the value store: the permanent layer, temporary
// layers of a tentative step, and two designs a temporary layer could have
// had (a node-based map of writes, a layer allocated at every push) for
// comparison with the flat, reused layers the store uses.
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"

#include <benchmark/benchmark.h>
#include <log4cplus/initializer.h>

#include <cstddef>
#include <map>

namespace {

using namespace torvel;

constexpr std::size_t slots = 256;

void fill(GlobalValuation& store) {
    for (std::size_t i = 0; i < slots; ++i) {
        store.addValue<ZarnReal>(nullptr, static_cast<double>(i));
    }
}

// The slot touched by the i-th access of a step: spread over the store.
ValueRef slotOf(std::size_t i) {
    return (i * 37) % slots + 1;
}

void permanentRead(benchmark::State& state) {
    GlobalValuation store;
    fill(store);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getValueDirect<ZarnReal>(slotOf(i++)));
    }
}
BENCHMARK(permanentRead);

void permanentWrite(benchmark::State& state) {
    GlobalValuation store;
    fill(store);
    std::size_t i = 0;
    for (auto _ : state) {
        store.setValue<ZarnReal>(slotOf(i), static_cast<double>(i));
        ++i;
    }
    benchmark::DoNotOptimize(store.getValueDirect<ZarnReal>(1));
}
BENCHMARK(permanentWrite);

// A read that no layer answers falls through to the permanent one.
void readThroughLayers(benchmark::State& state) {
    GlobalValuation store;
    fill(store);
    for (long layer = 0; layer < state.range(0); ++layer) {
        store.pushTemporaryValuation();
        store.setValue<ZarnReal>(1, 0.5);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getValueDirect<ZarnReal>(slotOf(i++) % (slots - 1) + 2));
    }
}
BENCHMARK(readThroughLayers)->Arg(1)->Arg(2);

// The accesses of a tentative step: write `writes` slots, then read them
// and as many untouched ones.
template <class Write, class Read>
double step(std::size_t writes, Write&& write, Read&& read) {
    for (std::size_t i = 0; i < writes; ++i) {
        write(slotOf(i), 1.0);
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < 2 * writes; ++i) {
        sum += read(slotOf(i));
    }
    return sum;
}

// A tentative step in the store: lay a layer, access, drop the layer.
void tentativeStep(benchmark::State& state) {
    const auto writes = static_cast<std::size_t>(state.range(0));
    GlobalValuation store;
    fill(store);
    for (auto _ : state) {
        store.pushTemporaryValuation();
        benchmark::DoNotOptimize(step(
            writes, [&](ValueRef ref, double v) { store.setValue<ZarnReal>(ref, v); },
            [&](ValueRef ref) { return store.getValueDirect<ZarnReal>(ref); }));
        store.popTemporaryValuation();
    }
}
BENCHMARK(tentativeStep)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// The same step on a layer allocated afresh every time.
void tentativeStepFreshLayer(benchmark::State& state) {
    const auto writes = static_cast<std::size_t>(state.range(0));
    DynamicValuesContainerPermanent permanent;
    for (std::size_t i = 0; i < slots; ++i) {
        permanent.addValue<ZarnReal>(nullptr, static_cast<double>(i));
    }
    for (auto _ : state) {
        DynamicValuesContainerTemp layer(&permanent);
        benchmark::DoNotOptimize(step(
            writes, [&](ValueRef ref, double v) { layer.setValue<ZarnReal>(ref, v); },
            [&](ValueRef ref) { return layer.getValueDirect<ZarnReal>(ref); }));
    }
}
BENCHMARK(tentativeStepFreshLayer)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// The same step with the writes in a node-based map over the permanent store.
void tentativeStepNodeMap(benchmark::State& state) {
    const auto writes = static_cast<std::size_t>(state.range(0));
    DynamicValuesPermanent<ZarnReal> permanent;
    for (std::size_t i = 0; i < slots; ++i) {
        permanent.addValue(nullptr, static_cast<double>(i));
    }
    for (auto _ : state) {
        std::map<ValueRef, TypedZarnValue<ZarnReal>> overrides;
        benchmark::DoNotOptimize(step(
            writes,
            [&](ValueRef ref, double v) { overrides.insert_or_assign(ref, TypedZarnValue<ZarnReal>(v)); },
            [&](ValueRef ref) {
                const auto found = overrides.find(ref);
                return found != overrides.end() ? found->second.value() : permanent.getValueDirect(ref);
            }));
    }
}
BENCHMARK(tentativeStepNodeMap)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// Saving and restoring the permanent values, as configurations do.
void copyAndRevert(benchmark::State& state) {
    GlobalValuation store;
    fill(store);
    for (auto _ : state) {
        DynamicValuesContainerPermanent* saved = store.copyValues();
        store.revertTo(saved);
        delete saved;
    }
}
BENCHMARK(copyAndRevert);

}  // namespace

int main(int argc, char** argv) {
    log4cplus::Initializer logging;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
