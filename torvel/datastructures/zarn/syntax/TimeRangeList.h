#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

namespace torvel {

// Closed stretch of time [start, end], measured from now. A range whose start
// exceeds its end is empty; an end of TimeInterval::INF_TIME means no end.
struct TimeRange {
    TimeRange(double start, double end) : start(start), end(end) {}

    double start;
    double end;
};

// The ranges of a time interval: a sequence like std::vector<TimeRange> that
// keeps up to `inlineCapacity` ranges in place. Windows of guards and
// invariants rarely have more, so computing one costs no heap allocation.
class TimeRangeList {
public:
    static constexpr std::size_t inlineCapacity = 3;

    using value_type = TimeRange;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = TimeRange&;
    using const_reference = const TimeRange&;
    using pointer = TimeRange*;
    using const_pointer = const TimeRange*;
    using iterator = TimeRange*;
    using const_iterator = const TimeRange*;

    TimeRangeList() = default;
    TimeRangeList(std::initializer_list<TimeRange> ranges) { assign(ranges.begin(), ranges.size()); }
    // NOLINTNEXTLINE: a list of ranges stands where a vector of them is given
    TimeRangeList(const std::vector<TimeRange>& ranges) { assign(ranges.data(), ranges.size()); }
    TimeRangeList(const TimeRangeList& other) { assign(other.items, other.count); }
    TimeRangeList(TimeRangeList&& other) noexcept { take(other); }
    TimeRangeList& operator=(const TimeRangeList& other) {
        if (this != &other) {
            count = 0;
            assign(other.items, other.count);
        }
        return *this;
    }
    TimeRangeList& operator=(TimeRangeList&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~TimeRangeList() { release(); }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::size_t capacity() const { return limit; }

    TimeRange* data() { return items; }
    const TimeRange* data() const { return items; }
    iterator begin() { return items; }
    iterator end() { return items + count; }
    const_iterator begin() const { return items; }
    const_iterator end() const { return items + count; }
    TimeRange& operator[](std::size_t index) { return items[index]; }
    const TimeRange& operator[](std::size_t index) const { return items[index]; }
    TimeRange& front() { return items[0]; }
    const TimeRange& front() const { return items[0]; }
    TimeRange& back() { return items[count - 1]; }
    const TimeRange& back() const { return items[count - 1]; }

    void reserve(std::size_t wanted) {
        if (wanted > limit) {
            grow(wanted);
        }
    }
    void clear() { count = 0; }
    void push_back(const TimeRange& range) {
        if (count == limit) {
            // `range` may lie in the storage that is about to move.
            const TimeRange copy = range;
            grow(2 * limit);
            new (items + count++) TimeRange(copy);
            return;
        }
        new (items + count++) TimeRange(range);
    }
    void emplace_back(double start, double end) { push_back(TimeRange(start, end)); }
    void pop_back() { --count; }
    // Removes [first, last); the iterator after the removed ones.
    iterator erase(const_iterator first, const_iterator last) {
        auto* at = const_cast<TimeRange*>(first);
        const std::size_t removed = static_cast<std::size_t>(last - first);
        std::memmove(static_cast<void*>(at), last, static_cast<std::size_t>(end() - last) * sizeof(TimeRange));
        count -= removed;
        return at;
    }
    // Inserts [first, last), which must not lie in this list, before `position`.
    template <class Iterator>
    iterator insert(const_iterator position, Iterator first, Iterator last) {
        const std::size_t offset = static_cast<std::size_t>(position - items);
        const std::size_t added = static_cast<std::size_t>(last - first);
        reserve(count + added);
        TimeRange* at = items + offset;
        std::memmove(static_cast<void*>(at + added), at, (count - offset) * sizeof(TimeRange));
        for (std::size_t i = 0; i < added; ++i, ++first) {
            new (at + i) TimeRange(*first);
        }
        count += added;
        return at;
    }

private:
    static_assert(std::is_trivially_copyable_v<TimeRange> && std::is_trivially_destructible_v<TimeRange>,
                  "ranges are copied as bytes");

    TimeRange* local() { return reinterpret_cast<TimeRange*>(inlineStorage); }
    bool onHeap() const { return items != reinterpret_cast<const TimeRange*>(inlineStorage); }

    // Replaces the content, which must be empty, by `size` ranges.
    void assign(const TimeRange* ranges, std::size_t size) {
        reserve(size);
        if (size > 0) {
            std::memcpy(static_cast<void*>(items), ranges, size * sizeof(TimeRange));
        }
        count = size;
    }
    void grow(std::size_t wanted) {
        auto* larger = static_cast<TimeRange*>(::operator new(wanted * sizeof(TimeRange)));
        if (count > 0) {
            std::memcpy(static_cast<void*>(larger), items, count * sizeof(TimeRange));
        }
        release();
        items = larger;
        limit = wanted;
    }
    void release() {
        if (onHeap()) {
            ::operator delete(items);
        }
        items = local();
        limit = inlineCapacity;
    }
    // Takes over the ranges of `other`, which is left empty; this list holds
    // nothing on the heap.
    void take(TimeRangeList& other) {
        if (other.onHeap()) {
            items = other.items;
            limit = other.limit;
            other.items = other.local();
            other.limit = inlineCapacity;
        } else if (other.count > 0) {
            std::memcpy(static_cast<void*>(items), other.items, other.count * sizeof(TimeRange));
        }
        count = other.count;
        other.count = 0;
    }

    alignas(TimeRange) unsigned char inlineStorage[inlineCapacity * sizeof(TimeRange)];
    TimeRange* items = local();
    std::size_t count = 0;
    std::size_t limit = inlineCapacity;
};

}  // namespace torvel
