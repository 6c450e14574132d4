/*
 * Checks that TimeRangeList behaves the same whether its ranges fit within inlineCapacity or not,
 * through copies, moves, insertion and erasure. Lists are filled with ranges whose starts are
 * known and then reduced to a vector of those starts, so that one comparison covers both order and
 * content.
 */
#include "torvel/datastructures/zarn/syntax/TimeRangeList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using torvel::TimeRange;
using torvel::TimeRangeList;

namespace {

std::vector<double> starts(const TimeRangeList& list) {
    std::vector<double> result;
    for (const TimeRange& range : list) {
        result.push_back(range.start);
    }
    return result;
}

// n ranges [i, i + 0.5].
TimeRangeList numbered(int n) {
    TimeRangeList list;
    for (int i = 0; i < n; ++i) {
        list.emplace_back(i, i + 0.5);
    }
    return list;
}

// Lists that stay in place and lists that moved to the heap behave alike.
TEST(TimeRangeListTest, CopiesAndMovesKeepTheRangesInPlaceOrOnTheHeap) {
    const int inlineSize = static_cast<int>(TimeRangeList::inlineCapacity);
    // Covers an empty list, a full one at the inline limit, the first size beyond it and one well
    // past it.
    for (const int n : {0, 1, inlineSize, inlineSize + 1, 3 * inlineSize}) {
        SCOPED_TRACE(n);
        std::vector<double> expected;
        for (int i = 0; i < n; ++i) {
            expected.push_back(i);
        }
        TimeRangeList original = numbered(n);
        EXPECT_EQ(starts(original), expected);
        EXPECT_GE(original.capacity(), original.size());

        TimeRangeList copy(original);
        // Growing the copy must leave the original alone, which shows that they share no storage.
        copy.emplace_back(100, 101);
        EXPECT_EQ(starts(original), expected);

        TimeRangeList moved(std::move(original));
        EXPECT_EQ(starts(moved), expected);
        EXPECT_TRUE(original.empty());
        original.emplace_back(7, 8);  // usable again after the move
        EXPECT_EQ(starts(original), std::vector<double>{7});

        // The target already holds two ranges, so assignment must replace them, not append. It
        // first receives n + 1 ranges, the last starting at 100, and then n.
        TimeRangeList assigned = numbered(2);
        assigned = std::move(copy);
        expected.push_back(100);
        EXPECT_EQ(starts(assigned), expected);
        assigned = moved;
        expected.pop_back();
        EXPECT_EQ(starts(assigned), expected);
    }
}

TEST(TimeRangeListTest, InsertEraseAndGrowingFromAnOwnElement) {
    // Filled to the inline limit, so the next push has to grow. The starts expected below are
    // written out for a capacity of 3: 0, 1, 2 and the pushed 0.
    TimeRangeList list = numbered(static_cast<int>(TimeRangeList::inlineCapacity));
    // The element pushed lies in the storage that grows.
    list.push_back(list.front());
    EXPECT_EQ(list.back().start, 0.0);
    EXPECT_EQ(list.back().end, 0.5);

    const std::vector<TimeRange> added{{10, 11}, {12, 13}, {14, 15}, {16, 17}};
    list.insert(list.begin() + 1, added.begin(), added.end());
    EXPECT_EQ(starts(list), (std::vector<double>{0, 10, 12, 14, 16, 1, 2, 0}));

    // Removes the ranges starting at 12, 14 and 16. The returned iterator points to the one that
    // followed them, now at index 2.
    const auto after = list.erase(list.begin() + 2, list.begin() + 5);
    EXPECT_EQ(after, list.begin() + 2);
    EXPECT_EQ(starts(list), (std::vector<double>{0, 10, 1, 2, 0}));
    list.erase(list.begin(), list.end());
    EXPECT_TRUE(list.empty());
}

}  // namespace
