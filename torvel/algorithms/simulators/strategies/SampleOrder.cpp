#include "torvel/algorithms/simulators/strategies/SampleOrder.h"

#include "torvel/datastructures/eda/EDA.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"

namespace torvel {

namespace {

constexpr double never = TimeInterval::INF_TIME;

// Orders the first `count` entries by their times (kept alongside), ties in
// the order they had; the lists are short or mostly in order already.
void sortByTime(std::uint32_t* entry, double* time, std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) {
        const double moving = time[i];
        if (!(moving < time[i - 1])) {
            continue;
        }
        const std::uint32_t movingEntry = entry[i];
        std::size_t j = i;
        do {
            time[j] = time[j - 1];
            entry[j] = entry[j - 1];
            --j;
        } while (j > 0 && moving < time[j - 1]);
        time[j] = moving;
        entry[j] = movingEntry;
    }
}

}  // namespace

void SampleOrder::assign(std::size_t entries) {
    count = entries;
    used = 0;
    index.assign(count, waiting);
    next.resize(count + 1);
    previous.resize(count + 1);
    rank.resize(count);
    next[count] = previous[count] = static_cast<std::uint32_t>(count);
    for (std::size_t entry = 0; entry < count; ++entry) {
        pushBack(static_cast<std::uint32_t>(entry), static_cast<std::int64_t>(entry));
    }
    frontRank = 0;
    everything = true;
    marked.assign(count, 0);
    touched.clear();
    // No list of a pass holds more than all entries: none grows later.
    touched.reserve(count);
    all.resize(count);
    sampled.resize(count);
    gained.resize(count);
    gainedTimes.resize(count);
    lost.resize(count);
    places.resize(count);
    kept.resize(count);
}

void SampleOrder::walk(std::vector<std::uint32_t>& entries) const {
    entries.resize(count);
    walkInto(entries.data());
}

// Every entry is either in a slot or waiting.
void SampleOrder::walkInto(std::uint32_t* entries) const {
    const Slot* const slot = sampled.data();
    for (std::size_t at = used; at-- > 0;) {
        *entries++ = slot[at].entry;
    }
    for (std::uint32_t entry = next[count]; entry != count; entry = next[entry]) {
        *entries++ = entry;
    }
}

bool SampleOrder::before(std::uint32_t entry, std::uint32_t other) const {
    const std::uint32_t at = index[entry];
    const std::uint32_t otherAt = index[other];
    if (at != waiting) {
        return otherAt == waiting || at > otherAt;
    }
    return otherAt == waiting && rank[entry] < rank[other];
}

const std::vector<std::uint32_t>& SampleOrder::visitsInOrder() {
    if (everything) {
        walkInto(all.data());
        return all;
    }
    std::uint32_t* const entry = touched.data();
    const std::size_t visited = touched.size();
    for (std::size_t i = 1; i < visited; ++i) {
        const std::uint32_t moving = entry[i];
        std::size_t j = i;
        while (j > 0 && before(moving, entry[j - 1])) {
            entry[j] = entry[j - 1];
            --j;
        }
        entry[j] = moving;
    }
    return touched;
}

void SampleOrder::settle(const std::vector<Sample>& samples) {
    if (everything) {
        settleAll(samples, true);
    } else if (!settleAtTheEnd(samples)) {
        settleTouched(samples);
    }
    clearTouched();
}

void SampleOrder::clearTouched() {
    for (const std::uint32_t entry : touched) {
        marked[entry] = 0;
    }
    touched.clear();
}

void SampleOrder::unlink(std::uint32_t entry) {
    next[previous[entry]] = next[entry];
    previous[next[entry]] = previous[entry];
}

void SampleOrder::pushFront(std::uint32_t entry) {
    const std::uint32_t first = next[count];
    next[entry] = first;
    previous[entry] = static_cast<std::uint32_t>(count);
    previous[first] = entry;
    next[count] = entry;
    rank[entry] = --frontRank;
    index[entry] = waiting;
}

void SampleOrder::pushBack(std::uint32_t entry, std::int64_t entryRank) {
    const std::uint32_t last = previous[count];
    previous[entry] = last;
    next[entry] = static_cast<std::uint32_t>(count);
    next[last] = entry;
    previous[count] = entry;
    rank[entry] = entryRank;
    index[entry] = waiting;
}

void SampleOrder::settleAll(const std::vector<Sample>& samples, bool walked) {
    if (!walked) {
        walkInto(all.data());
    }
    std::size_t gainedCount = 0;
    std::size_t lostCount = 0;
    for (const std::uint32_t entry : all) {
        const double time = samples[entry].first;
        if (time == never) {
            lost[lostCount++] = entry;
        } else {
            gained[gainedCount] = entry;
            gainedTimes[gainedCount++] = time;
        }
    }
    sortByTime(gained.data(), gainedTimes.data(), gainedCount);
    // A time beyond INF_TIME (a rate so small that the draw overflows) goes
    // after the entries without sample. Such an entry waits with them, and
    // passes walk everything while one does.
    std::size_t finite = gainedCount;
    while (finite > 0 && gainedTimes[finite - 1] > never) {
        --finite;
    }
    everything = finite < gainedCount;
    used = 0;
    for (std::size_t at = finite; at-- > 0;) {
        const std::uint32_t entry = gained[at];
        index[entry] = static_cast<std::uint32_t>(used);
        sampled[used++] = Slot{samples[entry].second.first, entry};
    }
    next[count] = previous[count] = static_cast<std::uint32_t>(count);
    std::int64_t nextRank = 0;
    for (std::size_t at = 0; at < lostCount; ++at) {
        pushBack(lost[at], nextRank++);
    }
    for (std::size_t at = finite; at < gainedCount; ++at) {
        pushBack(gained[at], nextRank++);
    }
    frontRank = 0;
}

// The common step: the visited slots are the last ones (the entry that
// fired), and at most one visited entry has a sample now. Against a slot of
// the same time, a waiting entry comes after it in order, one of the last
// slots before it. Anything else is left to settleTouched.
bool SampleOrder::settleAtTheEnd(const std::vector<Sample>& samples) {
    std::size_t lowest = used;
    std::size_t visitedSlots = 0;
    std::uint32_t gainer = waiting;
    double time = never;
    for (const std::uint32_t entry : touched) {
        const std::uint32_t at = index[entry];
        if (at != waiting) {
            ++visitedSlots;
            if (at < lowest) {
                lowest = at;
            }
        }
        const double entryTime = samples[entry].first;
        if (entryTime != never) {
            if (gainer != waiting || entryTime > never) {
                return false;
            }
            gainer = entry;
            time = entryTime;
        }
    }
    if (lowest + visitedSlots != used) {
        return false;
    }
    std::size_t at = lowest;
    if (gainer != waiting) {
        const bool wasWaiting = index[gainer] == waiting;
        if (wasWaiting) {
            unlink(gainer);
        }
        // The slots that come before it move one further back.
        Slot* const slot = sampled.data();
        for (; at > 0; --at) {
            const double slotTime = samples[slot[at - 1].entry].first;
            if (slotTime > time || (slotTime == time && !wasWaiting)) {
                break;
            }
            slot[at] = slot[at - 1];
            index[slot[at].entry] = static_cast<std::uint32_t>(at);
        }
        slot[at] = Slot{samples[gainer].second.first, gainer};
        index[gainer] = static_cast<std::uint32_t>(at);
        used = lowest + 1;
    } else {
        used = lowest;
    }
    // The others wait in front, in order.
    for (std::size_t visited = touched.size(); visited-- > 0;) {
        const std::uint32_t entry = touched[visited];
        if (entry != gainer && index[entry] != waiting) {
            pushFront(entry);
        }
    }
    return true;
}

// The visited entries are in order. Those not visited kept their state:
// the sampled ones are still in order, since all of them aged alike, and
// the waiting ones still wait. Slots without sample now are all visited.
void SampleOrder::settleTouched(const std::vector<Sample>& samples) {
    // gained: the visited entries with a sample, by time, ties in order (as
    // a stable sort of the whole walk puts them); lost: the visited entries
    // that had a sample and have none now, in order.
    std::uint32_t* const gainedEntry = gained.data();
    double* const gainedTime = gainedTimes.data();
    std::size_t gainedCount = 0;
    std::size_t lostCount = 0;
    std::size_t lowest = used;  // the first slot that changes
    for (const std::uint32_t entry : touched) {
        const std::uint32_t at = index[entry];
        const double time = samples[entry].first;
        if (at < lowest) {
            lowest = at;
        }
        if (time != never) {
            if (time > never) {
                settleAll(samples, false);
                return;
            }
            gainedEntry[gainedCount] = entry;
            gainedTime[gainedCount++] = time;
        } else if (at != waiting) {
            lost[lostCount++] = entry;
        }
    }
    sortByTime(gainedEntry, gainedTime, gainedCount);

    // Where each gained entry goes: before the slot at places[g], behind
    // every slot that comes later. A gained time equal to a slot's would be
    // placed by the order the two had: the full sort does that.
    const Slot* const slot = sampled.data();
    std::uint32_t* const place = places.data();
    std::size_t at = used;
    for (std::size_t g = 0; g < gainedCount; ++g) {
        const double time = gainedTime[g];
        for (; at > 0; --at) {
            const std::uint32_t entry = slot[at - 1].entry;
            if (marked[entry] == 0) {
                const double slotTime = samples[entry].first;
                if (slotTime == time) {
                    settleAll(samples, false);
                    return;
                }
                if (slotTime > time) {
                    break;
                }
            }
        }
        place[g] = static_cast<std::uint32_t>(at);
    }
    if (gainedCount > 0 && place[gainedCount - 1] < lowest) {
        lowest = place[gainedCount - 1];
    }

    // Gained entries stop waiting; lost ones wait in front, in order.
    for (std::size_t g = 0; g < gainedCount; ++g) {
        if (index[gainedEntry[g]] == waiting) {
            unlink(gainedEntry[g]);
        }
    }
    for (std::size_t l = lostCount; l-- > 0;) {
        pushFront(lost[l]);
    }

    // The slots from `lowest` on: those not visited, with the gained
    // entries between them, latest first.
    const std::size_t keptCount = used - lowest;
    Slot* const old = kept.data();
    for (std::size_t k = 0; k < keptCount; ++k) {
        old[k] = sampled[lowest + k];
    }
    std::size_t next = lowest;
    const auto put = [this, &next](const EDA* eda, std::uint32_t entry) {
        index[entry] = static_cast<std::uint32_t>(next);
        sampled[next++] = Slot{eda, entry};
    };
    std::size_t remaining = gainedCount;
    for (std::size_t k = 0; k < keptCount; ++k) {
        while (remaining > 0 && place[remaining - 1] <= lowest + k) {
            --remaining;
            put(samples[gainedEntry[remaining]].second.first, gainedEntry[remaining]);
        }
        if (marked[old[k].entry] == 0) {
            put(old[k].eda, old[k].entry);
        }
    }
    while (remaining > 0) {
        --remaining;
        put(samples[gainedEntry[remaining]].second.first, gainedEntry[remaining]);
    }
    used = next;
}

}  // namespace torvel
