/*
 * Exercises TimeInterval as a set of points in time: building, printing, uniting, intersecting and
 * shifting it. An interval holds a list of closed ranges together with two values derived from
 * them, the hull and the total length, so the checks look at these members as well as at the
 * printed text. Tables of named cases cover the edges of union and intersection. The last test
 * then compares both operations with plain membership in the operands, on random intervals.
 */
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"

#include "PrintedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using torvel::TimeInterval;
using torvel::TimeRange;
using testsupport::printed;

namespace {

// The largest finite double, not the infinity of the floating-point format. Arithmetic on it stays
// finite: INF - INF is 0 and not NaN, and INF - 5 rounds back to INF.
constexpr double INF = TimeInterval::INF_TIME;

TimeInterval intervalOf(std::vector<TimeRange> ranges) {
    return TimeInterval::fromRanges(std::move(ranges));
}

// Compares the doubles exactly, without tolerance. The sizes are asserted because the loop indexes
// both lists; a mismatch leaves only this helper, and the calling test goes on.
void expectSameMembers(const TimeInterval& actual, const TimeInterval& expected) {
    EXPECT_EQ(printed(actual), printed(expected));
    ASSERT_EQ(actual.ranges.size(), expected.ranges.size());
    for (std::size_t i = 0; i < actual.ranges.size(); ++i) {
        EXPECT_EQ(actual.ranges[i].start, expected.ranges[i].start) << "range " << i;
        EXPECT_EQ(actual.ranges[i].end, expected.ranges[i].end) << "range " << i;
    }
    EXPECT_EQ(actual.hull.start, expected.hull.start);
    EXPECT_EQ(actual.hull.end, expected.hull.end);
    EXPECT_EQ(actual.totalLength, expected.totalLength);
}

TEST(TimeIntervalTest, ConstructsOneRangeOrNone) {
    // A start after the end means no time at all. The empty interval has the fixed hull [1, 0],
    // which the later tables expect for empty results too.
    const TimeInterval none(1.0, 0.0);
    expectSameMembers(none, TimeInterval::EmptyInterval);
    EXPECT_TRUE(none.ranges.empty());
    EXPECT_EQ(none.hull.start, 1.0);
    EXPECT_EQ(none.hull.end, 0.0);
    EXPECT_EQ(none.totalLength, 0.0);
    EXPECT_EQ(printed(none), "[-]");

    // Equal bounds make a single point, which is one range of length 0. A total length of 0
    // therefore does not mean that the interval is empty.
    const TimeInterval point(2.0, 2.0);
    ASSERT_EQ(point.ranges.size(), 1u);
    EXPECT_EQ(point.hull.start, 2.0);
    EXPECT_EQ(point.hull.end, 2.0);
    EXPECT_EQ(point.totalLength, 0.0);
    EXPECT_EQ(printed(point), "[2.000000, 2.000000]");

    const TimeInterval& infinite = TimeInterval::InfiniteInterval;
    expectSameMembers(TimeInterval(0.0, INF), infinite);
    EXPECT_EQ(printed(infinite), "[0.000000, INFTY]");
    EXPECT_EQ(infinite.totalLength, INF);
    EXPECT_EQ(INF, 1.7976931348623157e308);
}

TEST(TimeIntervalTest, PrintsRangesInFixedNotation) {
    EXPECT_EQ(printed(TimeRange(3.0, 1.0)), "[]");
    EXPECT_EQ(printed(TimeRange(-0.5, 1.25)), "[-0.500000, 1.250000]");
    EXPECT_EQ(printed(TimeRange(0.0, INF)), "[0.000000, INFTY]");
    EXPECT_EQ(printed(intervalOf({{0.0, 1.5}, {2.0, INF}})), "[0.000000, 1.500000][2.000000, INFTY]");

    // Huge numbers print in full; INF_TIME as a start means "never".
    std::ostringstream expected;
    // Built with the stream's own formatting because each number has 309 digits before the decimal
    // point. Only an end equal to INF prints as INFTY; the same value as a start is written out in
    // digits.
    expected << std::fixed << std::setprecision(6) << '[' << 1e308 << ", " << 1.5e308
             << "][" << INF << ", INFTY]";
    const std::string text = printed(intervalOf({{1e308, 1.5e308}, {INF, INF}}));
    EXPECT_EQ(text, expected.str());
    EXPECT_GT(text.size(), 3 * 300u);
}

// One table row: the operands a and b, then the text and the derived members the result must have.
struct SetCase {
    const char* name;
    TimeInterval a;
    TimeInterval b;
    const char* expected;
    double hullStart;
    double hullEnd;
    double totalLength;
};

// N is deduced from the array, so the loop covers the whole table, and the member pointer lets
// union and intersection share it. Only the total length gets a rounding tolerance; the hull must
// match exactly.
template <std::size_t N>
void expectResults(const SetCase (&cases)[N],
                   TimeInterval (TimeInterval::*operation)(const TimeInterval&) const) {
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeInterval result = (c.a.*operation)(c.b);
        EXPECT_EQ(printed(result), c.expected);
        EXPECT_EQ(result.hull.start, c.hullStart);
        EXPECT_EQ(result.hull.end, c.hullEnd);
        EXPECT_DOUBLE_EQ(result.totalLength, c.totalLength);
    }
}

TEST(TimeIntervalTest, UnifyMergesOverlappingAndTouchingRanges) {
    // Ranges are closed, so [0, 1] and [1, 2] share the point 1 and become one. In the interleaved
    // row [4, 5] joins [4.5, 6] and [8, 9] joins [9, 10], giving lengths 1 + 1 + 2 + 2 = 6.
    const SetCase cases[] = {
        {"touching", TimeInterval(0, 1), TimeInterval(1, 2), "[0.000000, 2.000000]", 0, 2, 2},
        {"gap", TimeInterval(0, 1), TimeInterval(1.5, 2), "[0.000000, 1.000000][1.500000, 2.000000]", 0, 2,
         1.5},
        {"contained", TimeInterval(0, 5), intervalOf({{1, 2}, {3, 4}}), "[0.000000, 5.000000]", 0, 5, 5},
        {"containing", intervalOf({{1, 2}, {3, 4}}), TimeInterval(0, 5), "[0.000000, 5.000000]", 0, 5, 5},
        {"interleaved", intervalOf({{0, 1}, {4, 5}, {8, 9}}), intervalOf({{2, 3}, {4.5, 6}, {9, 10}}),
         "[0.000000, 1.000000][2.000000, 3.000000][4.000000, 6.000000][8.000000, 10.000000]", 0, 10, 6},
        {"same start", TimeInterval(1, 2), TimeInterval(1, 3), "[1.000000, 3.000000]", 1, 3, 2},
        {"empty ranges of the other skipped", TimeInterval(0, 1), intervalOf({{3, 1}, {4, 5}}),
         "[0.000000, 1.000000][4.000000, 5.000000]", 0, 5, 2},
        {"open end", TimeInterval(0, 2), TimeInterval(1, INF), "[0.000000, INFTY]", 0, INF, INF},
    };
    expectResults(cases, &TimeInterval::unify);
}

TEST(TimeIntervalTest, UnifyWithAnEmptyIntervalReturnsTheOtherUnchanged) {
    // Deliberately inconsistent members show that nothing is recomputed.
    TimeInterval x = intervalOf({{0, 1}, {3, 4}});
    x.hull = TimeRange(-7, 9);
    x.totalLength = 42;
    // A union that recomputed its members would give the hull [0, 4] and the length 2 instead of
    // the planted values. The empty operand is tried on either side.
    expectSameMembers(TimeInterval::EmptyInterval.unify(x), x);
    expectSameMembers(x.unify(TimeInterval::EmptyInterval), x);
    expectSameMembers(TimeInterval::EmptyInterval.unify(TimeInterval::EmptyInterval),
                      TimeInterval::EmptyInterval);
}

TEST(TimeIntervalTest, IntersectKeepsCommonPartsIncludingSinglePoints) {
    // Touching ranges meet in one point, kept as [1, 1] with length 0, while disjoint ones give
    // the empty interval with hull [1, 0]. The "never" row is empty because a range starting at
    // INF lies beyond 10.
    const SetCase cases[] = {
        {"touching", TimeInterval(0, 1), TimeInterval(1, 2), "[1.000000, 1.000000]", 1, 1, 0},
        {"three ranges", TimeInterval(0, 10), intervalOf({{1, 2}, {4, 5}, {9, 12}}),
         "[1.000000, 2.000000][4.000000, 5.000000][9.000000, 10.000000]", 1, 10, 3},
        {"interleaved", intervalOf({{0, 3}, {5, 8}}), intervalOf({{2, 6}, {7, INF}}),
         "[2.000000, 3.000000][5.000000, 6.000000][7.000000, 8.000000]", 2, 8, 3},
        {"open ends", TimeInterval(0, INF), TimeInterval(5, INF), "[5.000000, INFTY]", 5, INF, INF - 5},
        {"never", TimeInterval(0, 10), TimeInterval(INF, INF), "[-]", 1, 0, 0},
        {"disjoint", TimeInterval(0, 1), TimeInterval(2, 3), "[-]", 1, 0, 0},
        {"empty", TimeInterval(0, 10), TimeInterval::EmptyInterval, "[-]", 1, 0, 0},
        {"empty first", TimeInterval::EmptyInterval, TimeInterval(0, 10), "[-]", 1, 0, 0},
        {"empty range skipped", intervalOf({{0, -1}, {2, 4}}), TimeInterval(0, 3), "[2.000000, 3.000000]",
         2, 3, 1},
    };
    expectResults(cases, &TimeInterval::intersect);
}

TEST(TimeIntervalTest, ShiftingDropsPastRangesAndCutsAtZero) {
    const TimeInterval twoRanges = intervalOf({{0, 2}, {3, INF}});
    // Shifting subtracts the amount from the bounds: [0, 2] becomes [-1.5, 0.5] and is cut to [0,
    // 0.5], while [3, INF] becomes [1.5, INF] with its open end intact.
    EXPECT_EQ(printed(twoRanges.shifted(1.5)), "[0.000000, 0.500000][1.500000, INFTY]");
    EXPECT_EQ(twoRanges.shifted(1.5).hull.end, INF);
    EXPECT_EQ(printed(twoRanges.shifted(2.5)), "[0.500000, INFTY]");
    EXPECT_EQ(printed(twoRanges.shifted(3.5)), "[0.000000, INFTY]");

    const TimeInterval upTo2(0, 2);
    // A range that ends exactly at the shift is not yet past and leaves the point 0. Half a unit
    // more drops it, and the result equals the empty interval.
    EXPECT_EQ(printed(upTo2.shifted(2)), "[0.000000, 0.000000]");
    expectSameMembers(upTo2.shifted(2.5), TimeInterval::EmptyInterval);
    const TimeInterval later = intervalOf({{1, 2}, {4, 6}}).shifted(0.5);
    EXPECT_EQ(printed(later), "[0.500000, 1.500000][3.500000, 5.500000]");
    EXPECT_EQ(later.hull.start, 0.5);
    EXPECT_EQ(later.hull.end, 5.5);
    EXPECT_EQ(later.totalLength, 3.0);
}

// Random intervals on a half-unit grid, checked point by point against the
// set operations they stand for.
bool contains(const TimeInterval& interval, double t) {
    for (const TimeRange& range : interval.ranges) {
        // Both bounds belong to the range, so a point range contains its one point.
        if (range.start <= t && t <= range.end) {
            return true;
        }
    }
    return false;
}

// Checks the normal form of a result: ranges ascend and leave a real gap, since touching ones
// should have been merged. The lengths can be compared exactly because multiples of 0.5 of this
// size have no rounding error.
void expectWellFormed(const TimeInterval& interval) {
    double totalLength = 0;
    for (std::size_t i = 0; i < interval.ranges.size(); ++i) {
        EXPECT_LE(interval.ranges[i].start, interval.ranges[i].end);
        if (i > 0) {
            EXPECT_GT(interval.ranges[i].start, interval.ranges[i - 1].end);
        }
        totalLength += interval.ranges[i].end - interval.ranges[i].start;
    }
    EXPECT_EQ(interval.totalLength, totalLength);
    if (!interval.ranges.empty()) {
        EXPECT_EQ(interval.hull.start, interval.ranges.front().start);
        EXPECT_EQ(interval.hull.end, interval.ranges.back().end);
    }
}

// Builds up to four ranges from left to right. The step of 0.5 after each end keeps neighbours
// apart, and a zero length gives a point. The last end is at most 3 * 4.5 + 4 = 17.5.
TimeInterval randomInterval(std::mt19937& random) {
    std::uniform_int_distribution<int> count(0, 4);
    std::uniform_int_distribution<int> step(0, 4);
    TimeInterval result(1.0, 0.0);
    double t = 0;
    for (int i = count(random); i > 0; --i) {
        const double start = t + step(random) * 0.5;
        const double end = start + step(random) * 0.5;
        result = result.unify(TimeInterval(start, end));
        t = end + 0.5;
    }
    return result;
}

TEST(TimeIntervalTest, UnionAndIntersectionAgreeWithPointwiseSetOperations) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const TimeInterval a = randomInterval(random);
        const TimeInterval b = randomInterval(random);
        const TimeInterval both = a.intersect(b);
        const TimeInterval either = a.unify(b);
        SCOPED_TRACE(printed(a) + " with " + printed(b));
        expectWellFormed(either);
        expectWellFormed(both);
        // Quarter steps hit each possible bound on the half-unit grid and also the middle of the
        // smallest gap, so a gap closed by mistake is noticed. The scan starts before 0 and runs
        // past 17.5, the largest end that can occur.
        for (double t = -0.25; t <= 20; t += 0.25) {
            EXPECT_EQ(contains(either, t), contains(a, t) || contains(b, t)) << "t = " << t;
            EXPECT_EQ(contains(both, t), contains(a, t) && contains(b, t)) << "t = " << t;
        }
    }
}

}  // namespace
