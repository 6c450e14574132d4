#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace torvel {

// The traces of one worker on their way to the thread that feeds the
// generator: each trace's result and the progress characters it wrote (its
// own mark, and before it those of the nested runs it made, which are
// rare). A bounded ring for exactly one producer and one consumer, without
// locks. Each side writes only its own index, on a line of its own; the
// producer rereads the consumer's index only when its cached copy says the
// ring is full, so a push touches no line that the consumer writes.
class ResultQueue {
public:
    // The adjacent-line prefetcher of x86 pairs 64-byte lines, so two
    // indices written by different threads keep 128 bytes apart.
    static constexpr std::size_t lineSize = 128;
    static constexpr std::size_t defaultCapacity = std::size_t{1} << 12;

    // capacity: a power of two (std::invalid_argument otherwise).
    explicit ResultQueue(std::size_t capacity = defaultCapacity);
    ResultQueue(const ResultQueue&) = delete;
    ResultQueue& operator=(const ResultQueue&) = delete;

    // Producer: appends a trace; false, with nothing changed, when the ring
    // is full. The nested characters are swapped into the ring: `nested`
    // comes back empty, with the storage of a text read before.
    bool tryPush(bool result, char mark, std::string& nested);
    // A trace with the mark "." and no nested characters.
    bool tryPush(bool result);

    // Consumer: the number of traces it may read, oldest first.
    std::size_t available() const;
    // Consumer: the result, the mark and the nested characters of the trace
    // at `offset` from the oldest; offset < available().
    bool at(std::size_t offset) const { return slots[(oldest + offset) & mask]; }
    char mark(std::size_t offset) const { return marks[(oldest + offset) & mask]; }
    const std::string& nested(std::size_t offset) const { return texts[(oldest + offset) & mask]; }
    // Consumer: removes the `count` oldest results; count <= available().
    void drop(std::size_t count);

    // Only while no producer or consumer runs.
    bool empty() const;
    void clear();

private:
    // Read by both sides, written by neither once constructed.
    alignas(lineSize) const std::size_t mask;
    const std::unique_ptr<bool[]> slots;
    const std::unique_ptr<char[]> marks;
    const std::unique_ptr<std::string[]> texts;

    // The producer's line. Indices count results and wrap around; the
    // capacity divides the range of std::size_t, so differences stay right.
    alignas(lineSize) std::atomic<std::size_t> pushed{0};
    std::size_t droppedSeen = 0;

    // The consumer's line.
    alignas(lineSize) std::atomic<std::size_t> dropped{0};
    std::size_t oldest = 0;
};

}  // namespace torvel
