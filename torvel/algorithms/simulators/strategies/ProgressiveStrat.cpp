/*
 * Races the active timed transitions against the first probabilistic sample: transitions get
 * random firing times, and the smallest one not after the sample decides the step. simulateStep
 * collects these times as candidates, drawFiringTime shapes the window behind a time, and
 * keepEarliestPerAutomaton thins the candidates out. The working vectors are members reused from
 * step to step, so they are cleared before being filled; earliest holds indices into candidates.
 */
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"

#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace torvel {

namespace {

// Cuts the window to [0, end] in place.
void cutAt(TimeInterval& window, double end) {
    TimeRangeList& ranges = window.ranges;
    // Ranges wholly outside go first, so that clamping cannot turn one inside out. With end 5, the
    // ranges [-2, 1], [3, 8] and [9, 12] become [0, 1] and [3, 5], with total length 3 and hull
    // [0, 5].
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                                [end](const TimeRange& range) { return range.start > end || range.end < 0.0; }),
                 ranges.end());
    window.totalLength = 0.0;
    for (TimeRange& range : ranges) {
        range.start = std::max(range.start, 0.0);
        range.end = std::min(range.end, end);
        window.totalLength += range.end - range.start;
    }
    // An empty window gets a hull whose start exceeds its end; otherwise the ranges must be in
    // ascending order for front and back to bound them.
    window.hull = ranges.empty() ? TimeRange(1.0, 0.0) : TimeRange(ranges.front().start, ranges.back().end);
}

}  // namespace

ProgressiveStrat::ProgressiveStrat() : earliestPerAutomaton(1), extendToOwnInvariant(1) {}

void ProgressiveStrat::registerSimulator(Simulator* newSimulator, EDANetwork* newNetwork) {
    SimulationStrategy::registerSimulator(newSimulator, newNetwork);
}

std::optional<double> ProgressiveStrat::drawFiringTime(const TransitionPair& pair, double invariantsEnd) {
    TimeInterval window = network->transitionRemainsEnabledFor(pair);
    if (window.ranges.empty()) {
        return std::nullopt;
    }
    if (extendToOwnInvariant != 0) {
        // The last range grows to the end of the automaton's own invariant.
        const double ownEnd = holdsUntil(pair.first->invariantsRemainValidFor());
        // A window [2, 4] with ownEnd 10 becomes [2, 10], its length growing from 2 to 8. Length,
        // last range and hull must change together.
        if (window.hull.end <= ownEnd) {
            window.totalLength += ownEnd - window.hull.end;
            window.ranges.back().end = ownEnd;
            window.hull.end = ownEnd;
        }
    }
    // The invariants of the other automata, and the stretch of this one's
    // own that begins now, bound every window.
    cutAt(window, invariantsEnd);
    if (window.ranges.empty()) {
        return std::nullopt;
    }
    return sampleFromInterval(window);
}

void ProgressiveStrat::keepEarliestPerAutomaton() {
    // First appearance of each automaton, with its best candidate so far.
    earliest.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto same = std::find_if(earliest.begin(), earliest.end(), [this, i](std::size_t best) {
            return candidates[best].pair.first == candidates[i].pair.first;
        });
        // Times 5, 3, 3 of one automaton leave the second: it replaces the first, and the third is
        // not strictly earlier.
        if (same == earliest.end()) {
            earliest.push_back(i);
        } else if (candidates[i].time < candidates[*same].time) {
            candidates[*same].remains = false;
            *same = i;
        } else {
            candidates[i].remains = false;
        }
    }
}

SimulationStep* ProgressiveStrat::simulateStep() {
    const bool anyActive = network->hasActiveTransition();
    const TimeInterval invariants = network->invariantsRemainValidFor();
    if (!anyActive) {
        throwWithoutActiveTransitions();
    }
    // With the invariants broken now, no window has a moment to offer.
    const double invariantsEnd = holdsUntil(invariants);
    const bool invariantsHoldNow = !invariants.ranges.empty() && invariants.ranges.front().start <= 0.0;
    const double sample = getFirstSample().first;

    candidates.clear();
    if (invariantsHoldNow) {
        activeTimedTransitions(transitions);
    } else {
        transitions.clear();
    }
    for (const TransitionPair& pair : transitions) {
        // The network lists every transition once.
        const std::optional<double> time = drawFiringTime(pair, invariantsEnd);
        // A time equal to the sample's stays, so the transition wins a tie.
        if (time && *time <= sample) {
            candidates.push_back(Candidate{pair, *time, true});
        }
    }
    if (candidates.empty()) {
        return useFirstSample();
    }
    if (earliestPerAutomaton != 0) {
        keepEarliestPerAutomaton();
    }

    double delay = TimeInterval::INF_TIME;
    for (const Candidate& candidate : candidates) {
        if (candidate.remains) {
            delay = std::min(delay, candidate.time);
        }
    }
    // From here earliest lists the candidates tied for the smallest time. Exact comparison works
    // because delay is a copy of one of those times.
    earliest.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].remains && candidates[i].time == delay) {
            earliest.push_back(i);
        }
    }
    const TransitionPair chosen = candidates[earliest[chooseIndex(earliest.size())]].pair;

    letTimePass(delay);
    Selection selection = takeSynchronisationSet(chosen);
    // The drawn time may lie in the stretched part of the window, past the transition's own
    // enabling; without a selection the step only lets the time pass.
    if (selection.empty()) {
        return new TimeSimulationStep(delay);
    }
    if (delay > 0.0) {
        return new CombinedSimulationStep(std::move(selection), delay);
    }
    return new DiscreteSimulationStep(std::move(selection));
}

}  // namespace torvel
