/*
 * Passes traces from one producer to one consumer through a ring of preallocated slots. tryPush
 * fills a slot and then publishes it through pushed; the consumer reads up to available() and
 * gives slots back through dropped.
 */
#include "torvel/algorithms/simulators/ResultQueue.h"

#include <stdexcept>

namespace torvel {

namespace {

std::size_t powerOfTwo(std::size_t capacity) {
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, but 6 & 5 is 4.
    if (capacity == 0 || (capacity & (capacity - 1)) != 0) {
        throw std::invalid_argument("The capacity of a result queue is a power of two");
    }
    return capacity;
}

}  // namespace

ResultQueue::ResultQueue(std::size_t capacity)
    : mask(powerOfTwo(capacity) - 1),
      slots(std::make_unique<bool[]>(capacity)),
      marks(std::make_unique<char[]>(capacity)),
      texts(std::make_unique<std::string[]>(capacity)) {}

bool ResultQueue::tryPush(bool result) {
    std::string none;
    return tryPush(result, '.', none);
}

bool ResultQueue::tryPush(bool result, char mark, std::string& nested) {
    const std::size_t index = pushed.load(std::memory_order_relaxed);
    // With capacity 8, an index 8 ahead of the dropped count exceeds mask 7, so the ring is full.
    if (index - droppedSeen > mask) {
        // Acquire: the consumer has read the slots it dropped before they
        // are written again.
        droppedSeen = dropped.load(std::memory_order_acquire);
        if (index - droppedSeen > mask) {
            return false;
        }
    }
    const std::size_t slot = index & mask;
    slots[slot] = result;
    marks[slot] = mark;
    if (!nested.empty() || !texts[slot].empty()) {
        texts[slot].swap(nested);
        nested.clear();
    }
    // Release: a consumer that sees the new index also sees the slot's contents.
    pushed.store(index + 1, std::memory_order_release);
    return true;
}

std::size_t ResultQueue::available() const { return pushed.load(std::memory_order_acquire) - oldest; }

void ResultQueue::drop(std::size_t count) {
    oldest += count;
    dropped.store(oldest, std::memory_order_release);
}

bool ResultQueue::empty() const { return pushed.load() == dropped.load(); }

void ResultQueue::clear() {
    // The producer's droppedSeen may lag behind afterwards, which at worst makes it reread
    // dropped.
    oldest = pushed.load();
    dropped.store(oldest);
}

}  // namespace torvel
