#pragma once

#include "torvel/datastructures/zarn/syntax/TimeRangeList.h"

#include <limits>
#include <ostream>
#include <vector>

namespace torvel {

// Union of time ranges from now during which a condition holds. Intervals
// made by the operations below keep their ranges non-empty, ordered by start
// and separated by gaps (overlapping or touching ranges are merged).
class TimeInterval {
public:
    // The largest double: as the end of a range "no end", as a point in time
    // "never".
    static constexpr double INF_TIME = std::numeric_limits<double>::max();
    // No range: the condition never holds. Hull (1, 0), total length 0.
    static const TimeInterval EmptyInterval;
    // One range from now without end.
    static const TimeInterval InfiniteInterval;

    // The single range [start, end], or no range when start exceeds end.
    TimeInterval(double start, double end);

    // The given ranges as they are, with hull and total length computed from
    // them; no sorting, merging or dropping of empty ranges.
    static TimeInterval fromRanges(TimeRangeList ranges);

    TimeInterval unify(const TimeInterval& other) const;
    TimeInterval intersect(const TimeInterval& other) const;
    // The interval as seen `elapsed` time units later: ranges that ended
    // before then are dropped, the others move towards 0 and are cut there.
    // Ranges without end keep having none.
    TimeInterval shifted(double elapsed) const;

    TimeRangeList ranges;
    TimeRange hull;
    double totalLength;
};

// "[start, end]", "[start, INFTY]" for a range without end, "[]" when empty;
// numbers in fixed notation with six decimals.
std::ostream& operator<<(std::ostream& stream, const TimeRange& range);
// The ranges one after another without separator; "[-]" without ranges.
std::ostream& operator<<(std::ostream& stream, const TimeInterval& interval);

}  // namespace torvel
