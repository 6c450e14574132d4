#include "torvel/algorithms/simulators/ResultQueue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using torvel::ResultQueue;

TEST(ResultQueueTest, TheCapacityIsAPowerOfTwo) {
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{3}, std::size_t{6}}) {
        EXPECT_THROW(ResultQueue{capacity}, std::invalid_argument) << capacity;
    }
    ResultQueue one(1);
    EXPECT_TRUE(one.tryPush(true));
    EXPECT_FALSE(one.tryPush(false));
}

TEST(ResultQueueTest, KeepsTheOrderAcrossManyWrapsAndRefusesWhenFull) {
    ResultQueue queue(4);
    std::size_t pushedCount = 0;
    std::size_t takenCount = 0;
    auto resultOf = [](std::size_t n) { return n % 3 == 0; };
    // Fill to the brim, take a varying part, repeat: the indices wrap
    // around the ring many times.
    for (std::size_t round = 0; round < 99; ++round) {
        while (queue.tryPush(resultOf(pushedCount))) {
            ++pushedCount;
        }
        ASSERT_EQ(queue.available(), 4u);
        ASSERT_EQ(pushedCount - takenCount, 4u);
        const std::size_t take = 1 + round % 4;
        for (std::size_t k = 0; k < take; ++k) {
            ASSERT_EQ(queue.at(k), resultOf(takenCount + k)) << takenCount + k;
        }
        queue.drop(take);
        takenCount += take;
        EXPECT_EQ(queue.available(), 4 - take);
    }
    // The last round took three of four.
    EXPECT_FALSE(queue.empty());
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.available(), 0u);
    EXPECT_TRUE(queue.tryPush(true));
    EXPECT_EQ(queue.available(), 1u);
    EXPECT_TRUE(queue.at(0));
}

// Each trace keeps its mark and the characters of its nested runs; the
// producer gets back an emptied text for the next trace.
TEST(ResultQueueTest, MarksAndNestedCharactersTravelWithTheResults) {
    ResultQueue queue(2);
    std::string nested = "..d";
    ASSERT_TRUE(queue.tryPush(true, '.', nested));
    EXPECT_TRUE(nested.empty());
    nested = "";
    ASSERT_TRUE(queue.tryPush(false, 'b', nested));
    nested = "x";
    EXPECT_FALSE(queue.tryPush(true, 'd', nested));
    EXPECT_EQ(nested, "x");
    ASSERT_EQ(queue.available(), 2u);
    EXPECT_TRUE(queue.at(0));
    EXPECT_EQ(queue.mark(0), '.');
    EXPECT_EQ(queue.nested(0), "..d");
    EXPECT_FALSE(queue.at(1));
    EXPECT_EQ(queue.mark(1), 'b');
    EXPECT_EQ(queue.nested(1), "");
    queue.drop(2);
    // A slot used again holds only what the new trace brought.
    nested = "";
    ASSERT_TRUE(queue.tryPush(true, 'd', nested));
    EXPECT_EQ(queue.mark(0), 'd');
    EXPECT_EQ(queue.nested(0), "");
}

// One producer and one consumer on a small ring: every result arrives, in
// order (and ThreadSanitizer sees the hand-over).
TEST(ResultQueueTest, AProducerAndAConsumerOnTwoThreads) {
    ResultQueue queue(8);
    constexpr std::size_t count = 20000;
    auto resultOf = [](std::size_t n) { return (n * 7) % 5 < 2; };
    std::thread producer([&queue, &resultOf] {
        for (std::size_t n = 0; n < count; ++n) {
            while (!queue.tryPush(resultOf(n))) {
                std::this_thread::yield();
            }
        }
    });
    std::vector<bool> received;
    while (received.size() < count) {
        const std::size_t available = queue.available();
        for (std::size_t k = 0; k < available; ++k) {
            received.push_back(queue.at(k));
        }
        queue.drop(available);
        if (available == 0) {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(queue.empty());
    for (std::size_t n = 0; n < count; ++n) {
        ASSERT_EQ(received[n], resultOf(n)) << n;
    }
}

}  // namespace
