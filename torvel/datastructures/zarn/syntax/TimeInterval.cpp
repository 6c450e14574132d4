/*
 * Builds, unites, intersects and shifts sets of time ranges and writes them as text. Unless an
 * operand can be returned as it is, an operation collects its ranges in a new list and hands it to
 * fromRanges, which derives hull and total length from it. The operations walk their inputs once
 * from front to back, so they rely on ranges ordered by start.
 */
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace torvel {

// The operations below build their results from scratch rather than copying
// these constants, so they work even during static initialisation.
const TimeInterval TimeInterval::EmptyInterval(1.0, 0.0);
const TimeInterval TimeInterval::InfiniteInterval(0.0, TimeInterval::INF_TIME);

TimeInterval::TimeInterval(double start, double end) : hull(1.0, 0.0), totalLength(0.0) {
    if (!(start > end)) {
        ranges.emplace_back(start, end);
        hull = TimeRange(start, end);
        totalLength = end - start;
    }
}

TimeInterval TimeInterval::fromRanges(TimeRangeList ranges) {
    TimeInterval result(1.0, 0.0);
    if (!ranges.empty()) {
        // First start and last end span the whole only because the list is ordered; an empty list
        // keeps the hull (1, 0).
        result.hull = TimeRange(ranges.front().start, ranges.back().end);
        for (const TimeRange& range : ranges) {
            result.totalLength += range.end - range.start;
        }
    }
    result.ranges = std::move(ranges);
    return result;
}

TimeInterval TimeInterval::unify(const TimeInterval& other) const {
    if (ranges.empty()) {
        return other;
    }
    if (other.ranges.empty()) {
        return *this;
    }

    // Merge the other's non-empty ranges into ours by start; on equal starts
    // the other's range goes first.
    TimeRangeList merged;
    merged.reserve(ranges.size() + other.ranges.size());
    auto own = ranges.begin();
    for (const TimeRange& range : other.ranges) {
        if (range.start > range.end) {
            continue;
        }
        while (own != ranges.end() && own->start < range.start) {
            merged.push_back(*own++);
        }
        merged.push_back(range);
    }
    merged.insert(merged.end(), own, ranges.end());

    // Sweep: overlapping and touching ranges become one.
    TimeRangeList swept;
    // Both operands have ranges at this point, and the own ones are all copied, so there is a
    // first element.
    TimeRange current = merged.front();
    for (auto next = merged.begin() + 1; next != merged.end(); ++next) {
        // Only a real gap closes the current range: [0, 2] and [2, 5] become [0, 5], while [0, 2]
        // and [3, 4] stay apart.
        if (next->start > current.end) {
            swept.push_back(current);
            current = *next;
        } else {
            current.end = std::max(current.end, next->end);
        }
    }
    swept.push_back(current);
    return fromRanges(std::move(swept));
}

TimeInterval TimeInterval::intersect(const TimeInterval& other) const {
    TimeRangeList common;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < ranges.size() && j < other.ranges.size()) {
        const TimeRange& a = ranges[i];
        const TimeRange& b = other.ranges[j];
        const bool bothNonEmpty = !(a.start > a.end) && !(b.start > b.end);
        if (bothNonEmpty && a.start <= b.end && b.start <= a.end) {
            common.emplace_back(std::max(a.start, b.start), std::min(a.end, b.end));
        }
        // Step past the range that ends first, since later ranges of the other list start beyond
        // it. For [0, 4], [6, 9] with [2, 7] this yields [2, 4], then [6, 7].
        if (b.end < a.end) {
            ++j;
        } else {
            ++i;
        }
    }
    return fromRanges(std::move(common));
}

TimeInterval TimeInterval::shifted(double elapsed) const {
    TimeRangeList moved;
    for (const TimeRange& range : ranges) {
        // A range ending exactly at `elapsed` stays as a single point: [1, 3], [5, 8] shifted by 3
        // gives [0, 0], [2, 5].
        if (range.end < elapsed) {
            continue;
        }
        // INF_TIME is a marker, and subtracting a large `elapsed` would turn it into an ordinary
        // end.
        const double end = range.end == INF_TIME ? INF_TIME : range.end - elapsed;
        moved.emplace_back(std::max(0.0, range.start - elapsed), end);
    }
    return fromRanges(std::move(moved));
}

namespace {

// As printf's "%f" writes it; the buffer is sized to the number, which for
// the largest doubles has more than 300 digits.
std::string fixedSix(double value) {
    // With no buffer, snprintf only returns the length, without the terminating null that the
    // second call also writes.
    const int length = std::snprintf(nullptr, 0, "%f", value);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const TimeRange& range) {
    if (range.start > range.end) {
        return stream << "[]";
    }
    stream << '[' << fixedSix(range.start);
    if (range.end < TimeInterval::INF_TIME) {
        return stream << ", " << fixedSix(range.end) << ']';
    }
    return stream << ", INFTY]";
}

std::ostream& operator<<(std::ostream& stream, const TimeInterval& interval) {
    if (interval.ranges.empty()) {
        return stream << "[-]";
    }
    for (const TimeRange& range : interval.ranges) {
        stream << range;
    }
    return stream;
}

}  // namespace torvel
