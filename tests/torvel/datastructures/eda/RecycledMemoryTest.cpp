#include "torvel/datastructures/eda/RecycledMemory.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

namespace recycled = torvel::recycledmemory;

// Blocks of one size class (16 bytes each, up to 256) are handed out
// again, most recently given back first; other classes keep their own.
TEST(RecycledMemoryTest, AGivenBackBlockServesTheNextRequestOfItsSizeClass) {
    void* const first = recycled::take(40);
    void* const second = recycled::take(48);
    void* const small = recycled::take(8);
    recycled::give(first, 40);
    recycled::give(second, 48);
    recycled::give(small, 8);
    EXPECT_EQ(recycled::take(33), second);
    EXPECT_EQ(recycled::take(48), first);
    void* const fresh = recycled::take(40);
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
    EXPECT_NE(fresh, small);
    EXPECT_EQ(recycled::take(16), small);
    for (void* block : {first, second, fresh}) {
        recycled::give(block, 40);
    }
    recycled::give(small, 16);
}

// A block given back on another thread serves that thread, not this one.
TEST(RecycledMemoryTest, ABlockServesTheThreadThatGaveItBack) {
    void* const block = recycled::take(24);
    void* takenThere = nullptr;
    std::thread other([block, &takenThere] {
        recycled::give(block, 24);
        takenThere = recycled::take(24);
    });
    other.join();
    EXPECT_EQ(takenThere, block);
    recycled::give(block, 24);
}

// A vector over the recycled memory gets the buffer of the vector of the
// same size that went before it.
TEST(RecycledMemoryTest, VectorsTakeTheBuffersOfTheirPredecessors) {
    using List = std::vector<std::pair<void*, void*>, torvel::RecyclingAllocator<std::pair<void*, void*>>>;
    const void* buffer = nullptr;
    {
        List list(3);
        buffer = list.data();
    }
    List next;
    next.reserve(3);
    EXPECT_EQ(next.data(), buffer);
    // Too large to be kept: from the heap, and back to it.
    List large(1000);
    EXPECT_NE(large.data(), nullptr);
}

}  // namespace
