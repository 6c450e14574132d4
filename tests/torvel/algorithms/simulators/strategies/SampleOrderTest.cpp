/*
 * Runs SampleOrder and a slow, simple model of it side by side through random passes and demands
 * equal results. A pass changes samples and marks the entries concerned with touch or touchAll,
 * takes the entries to resample from visits, writes their new times, calls settle to restore the
 * order, and finally ages the samples. Both sides hold their own sample vector but point to the
 * same automata, so a time has to be written twice while an activity flag is switched once. The
 * seed and pass in the trace identify a failing run.
 */
#include "torvel/algorithms/simulators/strategies/SampleOrder.h"

#include "TestNetwork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using ::testing::ElementsAre;
using Sample = SampleOrder::Sample;

constexpr double never = TimeInterval::INF_TIME;
// Greater than INF_TIME but not equal to it, so such an entry counts as having a sample and still
// sorts behind those that have none.
constexpr double beyond = std::numeric_limits<double>::infinity();

// The order as one walk over every entry and a stable sort define it: the
// entries with a sample by time, ties in the order they had, then those
// without in the order they had, then those with a time beyond INF_TIME.
struct WalkAndSort {
    explicit WalkAndSort(std::size_t count) {
        for (std::size_t entry = 0; entry < count; ++entry) {
            order.push_back(static_cast<std::uint32_t>(entry));
        }
    }

    // The previous order is the input as well as the result, since it decides ties. With the order
    // 0, 1, 2, 3 and the times beyond, never, 2, 2, the sampled entries 0, 2, 3 sort to 2, 3, 0
    // and the split before 0 gives 2, 3, 1, 0.
    void settle(const std::vector<Sample>& samples) {
        std::vector<std::uint32_t> sampled;
        std::vector<std::uint32_t> waiting;
        for (const std::uint32_t entry : order) {
            (samples[entry].first == never ? waiting : sampled).push_back(entry);
        }
        std::stable_sort(sampled.begin(), sampled.end(), [&samples](std::uint32_t left, std::uint32_t right) {
            return samples[left].first < samples[right].first;
        });
        // Needs the sorted list: from the first time above INF_TIME on, the rest of the list lies
        // above it too, so one position splits it.
        const auto firstBeyond = std::find_if(sampled.begin(), sampled.end(),
                                              [&samples](std::uint32_t entry) { return samples[entry].first > never; });
        order.assign(sampled.begin(), firstBeyond);
        order.insert(order.end(), waiting.begin(), waiting.end());
        order.insert(order.end(), firstBeyond, sampled.end());
    }

    // Looks at activity alone, so the entry returned may have no sample. The size of the vector
    // stands for no active entry.
    std::size_t firstActive(const std::vector<Sample>& samples) const {
        for (const std::uint32_t entry : order) {
            if (samples[entry].second.first->active) {
                return entry;
            }
        }
        return samples.size();
    }

    static std::size_t age(std::vector<Sample>& samples, double delay) {
        std::size_t dropped = 0;
        for (Sample& sample : samples) {
            // An absent sample must keep its exact marker value, and the sample of an inactive
            // automaton is frozen, so neither is reduced.
            if (sample.first == never || !sample.second.first->active) {
                continue;
            }
            sample.first -= delay;
            // A sample that reaches exactly 0 is kept as due now; just a negative one is dropped.
            // For example, 0.5 aged by 0.5 stays as 0, while 0.25 aged by 0.5 becomes never and is
            // counted.
            if (sample.first < 0.0) {
                sample.first = never;
                ++dropped;
            }
        }
        return dropped;
    }

    std::vector<std::uint32_t> order;
};

// Units with a few error ports each; the entries are their ports.
std::vector<Sample> entriesOf(const testnetwork::Network& network) {
    std::vector<Sample> samples;
    for (EDA* eda : network.network->edas) {
        for (const RealisedEventPort* port : eda->realisation->eventPorts) {
            // The ports of one automaton end up next to each other, which the index arithmetic of
            // the random passes relies on.
            samples.emplace_back(never, EDANetwork::PortPair(eda, port));
        }
    }
    return samples;
}

// Random passes over entries of `units` automata with `ports` entries each:
// entries fire, lose their sample, automata are switched off and on,
// visited entries get samples (from few times, so that ties are common),
// lose them or keep them, and all age. After every pass the entries the
// pass visits, the order and the earliest active entry are those of a walk
// over all entries and a stable sort.
void checkAgainstWalkAndSort(int units, int ports, unsigned int seed, int passes) {
    testmodel::ModelBuilder model;
    testmodel::ComponentBuilder& unit = model.component("Unit").initialMode("on");
    for (int port = 0; port < ports; ++port) {
        unit.errorPort("p" + std::to_string(port), 1.0);
    }
    testmodel::ComponentBuilder& system = model.component("System").initialMode("on");
    for (int index = 0; index < units; ++index) {
        system.subcomponent("u" + std::to_string(index), "Unit");
    }
    const testnetwork::Network network(model);
    std::vector<Sample> samples = entriesOf(network);
    std::vector<Sample> expectedSamples = samples;
    const std::size_t count = samples.size();
    // The system automaton declares no error ports and so adds no entries. With 3 units of 2
    // ports, unit 2 owns the entries 4 and 5.
    ASSERT_EQ(count, static_cast<std::size_t>(units * ports));

    std::mt19937 random(seed);
    const auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const auto pick = [&random](std::size_t size) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, size - 1)(random));
    };
    // Times and delays are multiples of 0.25, which binary floating point holds exactly. Ageing
    // therefore adds no rounding, and samples can meet in exact ties again.
    const std::vector<double> times = {0.25, 0.5, 1.0, 1.5, 2.0, 3.0};
    const std::vector<double> delays = {0.0, 0.25, 0.5, 1.0};

    SampleOrder order;
    order.assign(count);
    WalkAndSort expected(count);
    // The entries the next pass must visit.
    std::vector<std::uint32_t> touched;
    // Keeps the test's own list free of duplicates, because its size is later compared with the
    // number of visited entries, and an entry may be touched several times between two passes.
    const auto touch = [&](std::uint32_t entry) {
        order.touch(entry);
        if (std::find(touched.begin(), touched.end(), entry) == touched.end()) {
            touched.push_back(entry);
        }
    };
    // No entry has been settled yet, so the first pass has to visit every one, just as after
    // touchAll.
    bool all = true;
    std::vector<std::uint32_t> walked;

    for (int pass = 0; pass < passes; ++pass) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", pass " + std::to_string(pass));
        // What happens between two passes.
        if (chance(70)) {
            const std::size_t first = order.firstActive(samples);
            ASSERT_EQ(first, expected.firstActive(expectedSamples));
            // Fires the earliest active entry, unless there is none (first equals count) or it has
            // no sample to lose.
            if (first < count && samples[first].first != never) {
                samples[first].first = expectedSamples[first].first = never;
                touch(static_cast<std::uint32_t>(first));
            }
        }
        if (chance(20)) {
            const auto entry = static_cast<std::uint32_t>(pick(count));
            samples[entry].first = expectedSamples[entry].first = never;
            touch(entry);
        }
        if (chance(50)) {
            // An automaton changes mode, or is switched off or on.
            const std::size_t which = pick(static_cast<std::size_t>(units));
            EDA* eda = samples[which * ports].second.first;
            if (chance(30)) {
                // The flag is reached through a pointer held by both sample vectors, so this one
                // switch is seen by both sides.
                eda->active = !eda->active;
            }
            for (int port = 0; port < ports; ++port) {
                touch(static_cast<std::uint32_t>(which * ports + port));
            }
        }
        if (chance(3)) {
            for (std::size_t entry = 0; entry < count; ++entry) {
                samples[entry].first = expectedSamples[entry].first = never;
            }
            order.touchAll();
            all = true;
        }

        // The pass visits the touched entries, or all, in order.
        const std::vector<std::uint32_t> visited(order.visits());
        std::vector<std::uint32_t> inOrder;
        for (const std::uint32_t entry : expected.order) {
            if (std::find(visited.begin(), visited.end(), entry) != visited.end()) {
                inOrder.push_back(entry);
            }
        }
        ASSERT_EQ(visited, inOrder);
        // A pass without touchAll may still visit every entry; when it visits fewer, they must be
        // exactly the touched ones.
        if (all) {
            ASSERT_EQ(visited.size(), count);
        } else if (visited.size() < count) {
            ASSERT_EQ(visited.size(), touched.size());
        }
        for (const std::uint32_t entry : touched) {
            ASSERT_NE(std::find(visited.begin(), visited.end(), entry), visited.end()) << entry;
        }
        for (const std::uint32_t entry : visited) {
            // Out of 100 choices, 40 draw a new time, 20 remove the sample and 2 set a time beyond
            // INF_TIME. The other 38 keep what the entry had, so a visited entry need not move.
            double time = samples[entry].first;
            const int choice = std::uniform_int_distribution<int>(0, 99)(random);
            if (choice < 40) {
                time = times[pick(times.size())];
            } else if (choice < 60) {
                time = never;
            } else if (choice < 62) {
                time = beyond;
            }
            samples[entry].first = expectedSamples[entry].first = time;
        }
        order.settle(samples);
        expected.settle(expectedSamples);
        touched.clear();
        all = false;
        order.walk(walked);
        ASSERT_EQ(walked, expected.order);

        // Time passes.
        const double delay = delays[pick(delays.size())];
        if (delay != 0.0) {
            const std::vector<Sample> before = samples;
            ASSERT_EQ(order.age(samples, delay), WalkAndSort::age(expectedSamples, delay));
            for (std::size_t entry = 0; entry < count; ++entry) {
                ASSERT_EQ(samples[entry].first, expectedSamples[entry].first) << entry;
                // An entry that ageing has emptied must be visited by the next pass. It is noted
                // here without order.touch, so the check fails unless age marks it by itself.
                if (before[entry].first != never && samples[entry].first == never) {
                    touched.push_back(static_cast<std::uint32_t>(entry));
                }
            }
        }
    }
}

TEST(SampleOrderTest, PassesVisitAndOrderAsAWalkOverAllEntriesAndAStableSort) {
    struct Shape {
        int units;
        int ports;
    };
    for (const Shape shape : {Shape{1, 1}, Shape{1, 3}, Shape{3, 2}, Shape{5, 2}, Shape{4, 4}}) {
        for (unsigned int seed = 1; seed <= 40; ++seed) {
            checkAgainstWalkAndSort(shape.units, shape.ports, seed * 7919 + static_cast<unsigned int>(shape.units),
                                    60);
            // A failed ASSERT leaves just the helper, so the loops have to stop here or later
            // seeds would add more failures.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

}  // namespace
