#pragma once

#include "torvel/datastructures/eda/EDA.h"
#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace torvel {

// The order of a strategy's sample entries: first the entries with a
// sample, by time, ties in the order they had; then the entries without
// (waiting), in the order in which the passes found them without. A
// sampling pass visits the entries in this order, drawing in that order,
// and then orders them anew.
//
// Between two passes few entries change: one fires, the ports of the
// automata that changed mode or activity may lose or need a sample, and
// the others age alike, which keeps their order. A pass then visits only
// the entries touched since the last one, in the order a walk over all
// entries would meet them, and moves just those; the result is that of
// walking and sorting all entries. Whenever the samples may have aged
// unlike each other, the next pass walks and sorts everything.
class SampleOrder {
public:
    // (time from now, (automaton, port)); INF_TIME marks "no sample".
    using Sample = std::pair<double, EDANetwork::PortPair>;

    // Entries 0 to count - 1 in this order, none with a sample; the next
    // pass visits all of them.
    void assign(std::size_t count);
    std::size_t size() const { return count; }
    // Every entry in order, into `entries`.
    void walk(std::vector<std::uint32_t>& entries) const;

    // The entry lost its sample, or the activity of its port may have
    // changed: the next pass visits it.
    void touch(std::uint32_t entry) {
        if (marked[entry] == 0) {
            marked[entry] = 1;
            touched.push_back(entry);
        }
    }
    // The next pass visits every entry.
    void touchAll() { everything = true; }

    // The first entry in order whose automaton is active; size() without.
    std::size_t firstActive(const std::vector<Sample>& samples) const;
    // Subtracts `delay` from the samples of active automata. Samples that
    // become negative are dropped (INF_TIME); returns how many.
    std::size_t age(std::vector<Sample>& samples, double delay);

    // The entries the pass visits, in the order it visits them; valid
    // until settle.
    const std::vector<std::uint32_t>& visits() {
        return everything || touched.size() > 1 ? visitsInOrder() : touched;
    }
    // After the pass has drawn and dropped samples of the visited entries:
    // orders the entries by their times in `samples` (indexed by entry).
    void settle(const std::vector<Sample>& samples);

private:
    // An entry with a sample at the last pass, and its automaton. An entry
    // that fired or was dropped since keeps its slot until the next pass,
    // which visits it.
    struct Slot {
        const EDA* eda;
        std::uint32_t entry;
    };
    // The index in `sampled` of an entry that is waiting.
    static constexpr std::uint32_t waiting = UINT32_MAX;

    // `walked`: `all` holds the walk already.
    const std::vector<std::uint32_t>& visitsInOrder();
    void walkInto(std::uint32_t* entries) const;
    void settleAll(const std::vector<Sample>& samples, bool walked);
    void settleTouched(const std::vector<Sample>& samples);
    bool settleAtTheEnd(const std::vector<Sample>& samples);
    // Whether the visited entry comes before the other in order.
    bool before(std::uint32_t entry, std::uint32_t other) const;
    // Waiting list operations; `count` is the list's own node.
    void unlink(std::uint32_t entry);
    void pushFront(std::uint32_t entry);
    void pushBack(std::uint32_t entry, std::int64_t entryRank);
    void clearTouched();

    std::size_t count = 0;
    // The entries with a sample, latest first: the next to fire is last.
    // Its first `used` slots are in use.
    std::vector<Slot> sampled;
    std::size_t used = 0;
    // Per entry its index in `sampled`, or `waiting`.
    std::vector<std::uint32_t> index;
    // The waiting entries as a list, and per entry its rank in that list:
    // ranks only grow towards the end, and new entries at the front get
    // smaller ones.
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> previous;
    std::vector<std::int64_t> rank;
    std::int64_t frontRank = 0;
    bool everything = true;
    // The entries touched since the last pass, each once.
    std::vector<std::uint32_t> touched;
    std::vector<std::uint8_t> marked;
    // Scratch lists of a pass, each as long as all entries.
    std::vector<std::uint32_t> all;
    std::vector<std::uint32_t> gained;
    std::vector<double> gainedTimes;
    std::vector<std::uint32_t> lost;
    std::vector<std::uint32_t> places;
    std::vector<Slot> kept;
};

// Both run once or twice in every step: inline, as the loops are short.
inline std::size_t SampleOrder::firstActive(const std::vector<Sample>& samples) const {
    const Slot* const slot = sampled.data();
    for (std::size_t at = used; at-- > 0;) {
        if (slot[at].eda->active) {
            return slot[at].entry;
        }
    }
    for (std::uint32_t entry = next[count]; entry != count; entry = next[entry]) {
        if (samples[entry].second.first->active) {
            return entry;
        }
    }
    return count;
}

// A sample of an automaton that is switched off does not age, and may then
// stand out of order.
inline std::size_t SampleOrder::age(std::vector<Sample>& samples, double delay) {
    constexpr double never = TimeInterval::INF_TIME;
    std::size_t dropped = 0;
    const Slot* const slot = sampled.data();
    Sample* const sample = samples.data();
    const std::size_t slots = used;
    // INF_TIME minus a delay of magnitude below half its last place rounds
    // back to INF_TIME: "no sample" then needs no test of its own.
    const bool keepsNever = delay > -0x1p969 && delay < 0x1p969;
    for (const Slot* at = slot; at != slot + slots; ++at) {
        if (!at->eda->active) {
            everything = true;
            continue;
        }
        double& time = sample[at->entry].first;
        if (keepsNever || time != never) {
            time -= delay;
            if (time < 0.0) {
                time = never;
                touch(at->entry);
                ++dropped;
            }
        }
    }
    return dropped;
}

}  // namespace torvel
