#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace torvel {

// The trace results of one worker on their way to the thread that feeds the
// generator: a bounded ring for exactly one producer and one consumer,
// without locks. Each side writes only its own index, on a line of its own;
// the producer rereads the consumer's index only when its cached copy says
// the ring is full, so a push touches no line that the consumer writes.
class ResultQueue {
public:
    // The adjacent-line prefetcher of x86 pairs 64-byte lines, so two
    // indices written by different threads keep 128 bytes apart.
    static constexpr std::size_t lineSize = 128;
    static constexpr std::size_t defaultCapacity = std::size_t{1} << 16;

    // capacity: a power of two (std::invalid_argument otherwise).
    explicit ResultQueue(std::size_t capacity = defaultCapacity);
    ResultQueue(const ResultQueue&) = delete;
    ResultQueue& operator=(const ResultQueue&) = delete;

    // Producer: appends a result; false when the ring is full.
    bool tryPush(bool result);

    // Consumer: the number of results it may read, oldest first.
    std::size_t available() const;
    // Consumer: the result at `offset` from the oldest; offset < available().
    bool at(std::size_t offset) const { return slots[(oldest + offset) & mask]; }
    // Consumer: removes the `count` oldest results; count <= available().
    void drop(std::size_t count);

    // Only while no producer or consumer runs.
    bool empty() const;
    void clear();

private:
    // Read by both sides, written by neither once constructed.
    alignas(lineSize) const std::size_t mask;
    const std::unique_ptr<bool[]> slots;

    // The producer's line. Indices count results and wrap around; the
    // capacity divides the range of std::size_t, so differences stay right.
    alignas(lineSize) std::atomic<std::size_t> pushed{0};
    std::size_t droppedSeen = 0;

    // The consumer's line.
    alignas(lineSize) std::atomic<std::size_t> dropped{0};
    std::size_t oldest = 0;
};

}  // namespace torvel
