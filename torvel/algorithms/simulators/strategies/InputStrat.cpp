/*
 * Asks the user at the console for the next step. simulateStep prints the transitions that can be
 * taken now, numbered, and those that start later, then reads a command that names either a
 * transition or a delay. Delays are brought into the invariant window before time passes, and
 * selectTransitions asks again where several transitions of one automaton could take part.
 * Unusable answers are replaced by a default or asked for again, while quitting or the end of the
 * command input throws abort_exception.
 */
#include "torvel/algorithms/simulators/strategies/InputStrat.h"

#include "torvel/algorithms/simulators/SimulationStep.h"
#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"

#include <cctype>
#include <iostream>
#include <limits>
#include <utility>

namespace torvel {

namespace {

// "probabilistic: " or "active in: " with the window in which the pair
// stays enabled.
void printWindow(std::ostream& out, const EDANetwork& network, const EDANetwork::TransitionPair& pair,
                 bool probabilistic) {
    out << (probabilistic ? "    probabilistic: " : "    active in: ") << network.transitionRemainsEnabledFor(pair)
        << "\n";
}

void printTransition(std::ostream& out, const EDANetwork::TransitionPair& pair) {
    out << pair.first->identifier() << " : ";
    pair.second->transition->printZarn(out) << "\n";
}

// The tokens of a choice line, split at every "," and " ".
std::vector<std::string> tokensOf(const std::string& line) {
    // Starts with one empty token, so the result is never empty. Each separator opens a new token
    // even next to another: "1, 2" gives "1", "" and "2", and the empty one takes up a position.
    std::vector<std::string> tokens(1);
    for (const char character : line) {
        if (character == ',' || character == ' ') {
            tokens.emplace_back();
        } else {
            tokens.back() += character;
        }
    }
    return tokens;
}

}  // namespace

// Replaces the old text and also clears the stream state, because a line read to its end would
// make the next extraction fail. A failed read shows in the state of the input stream, not in the
// result, and leaves an empty line.
bool getLine(std::istream& in, std::stringstream& line) {
    std::string text;
    std::getline(in, text);
    line.str(text);
    line.clear();
    return true;
}

// Reads blanks, an optional sign and digits, and ignores whatever follows the digits: " 12x" gives
// 12 and "-0" gives 0, while "-3", "r" and an empty text give nothing.
std::optional<std::size_t> readIndex(const std::string& text) {
    std::size_t position = 0;
    // The cast is needed because the character tests are undefined for negative char values.
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])) != 0) {
        ++position;
    }
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    const std::size_t firstDigit = position;
    constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
    std::size_t value = 0;
    for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])) != 0; ++position) {
        const std::size_t digit = static_cast<std::size_t>(text[position] - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently: value * 10 +
        // digit fits exactly when value is at most (largest - digit) / 10.
        if (value > (largest - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (position == firstDigit || (negative && value != 0)) {
        return std::nullopt;
    }
    return value;
}

SimulationStep* InputStrat::simulateStep() {
    std::ostream& out = std::cout;
    // Two lists are needed: the active transitions include those that start later and decide
    // whether there is a deadlock, while the enabled ones are numbered for the user and are what
    // an index refers to.
    network->activeTransitions(transitions);
    const std::vector<TransitionPair> enabled = network->enabledTransitions();
    if (transitions.empty()) {
        throw deadlock_exception("No possible simulation step found: Actionlock");
    }
    const TimeInterval invariants = network->invariantsRemainValidFor();
    network->dumpTopologies();

    out << "Current enabled transitions are:" << std::endl;
    for (std::size_t index = 0; index < enabled.size(); ++index) {
        out << index << ": ";
        printTransition(out, enabled[index]);
        printWindow(out, *network, enabled[index], isProbabilistic(enabled[index].second->trigger));
    }
    out << "Future transitions are:" << std::endl;
    for (const TransitionPair& pair : transitions) {
        // An empty window (hull start 1) does not start now either.
        if (network->transitionRemainsEnabledFor(pair).hull.start != 0.0) {
            printTransition(out, pair);
            printWindow(out, *network, pair, isProbabilistic(pair.second->trigger));
        }
    }

    std::size_t index = 0;
    double delay = 0.0;
    // True comes back only if there is an enabled transition and the index lies below their count,
    // so the access below stays in range.
    if (readCommand(enabled.size(), invariants, index, delay)) {
        return discreteStep(enabled[index]);
    }
    return timedStep(delay, invariants);
}

// Returns true with index set for a transition and false with delay set for a time step. Anything
// else, an empty line included, shows the prompt again, and so does "d" when nothing is enabled.
bool InputStrat::readCommand(std::size_t enabledCount, const TimeInterval& invariants, std::size_t& index,
                             double& delay) {
    std::ostream& out = std::cout;
    std::stringstream line;
    for (;;) {
        if (enabledCount > 0) {
            out << "Index in: [0, " << enabledCount - 1 << "]\n";
        }
        out << "Time in:  " << invariants << std::endl;
        out << "Enter command (s = print state, d # = discrete transition, t #.# = timed transition, q = quit)"
            << std::endl;
        getLine(std::cin, line);
        // Also a last line without its line break ends the input.
        if (!std::cin.good()) {
            throw abort_exception("No more input");
        }
        std::string command;
        line >> command;
        if (command == "q") {
            throw abort_exception("Simulation terminated by the user");
        }
        if (command == "s") {
            out << "Current state:\n" << *network << std::endl;
            // Without a simulator there is no trace to ask, so the time is shown as 0.
            out << "Current time is:" << (simulator != nullptr ? simulator->currentTime() : 0.0) << std::endl;
        } else if (command == "d" && enabledCount > 0) {
            std::string rest;
            // Takes the remainder with its leading blank, which readIndex skips.
            std::getline(line, rest);
            const std::optional<std::size_t> chosen = readIndex(rest);
            if (chosen && *chosen < enabledCount) {
                index = *chosen;
            } else {
                out << "Bad index, assuming 0" << std::endl;
                // Index 0 exists, since this branch requires at least one enabled transition.
                index = 0;
            }
            return true;
        } else if (command == "t") {
            // A number that does not fit a double fails to read.
            if (!(line >> delay) || !(delay >= 0.0)) {
                // Text that is not a number and negative numbers both end here.
                out << "Bad time, assuming 0.0" << std::endl;
                delay = 0.0;
            }
            return false;
        }
    }
}

SimulationStep* InputStrat::timedStep(double delay, const TimeInterval& invariants) {
    std::ostream& out = std::cout;
    out << "Taking timed transition, delay is " << delay << std::endl;
    // With a window from 0 to 4, a delay of 7 is cut to 4. A delay before the start of a window is
    // raised to that start.
    if (delay > invariants.hull.end) {
        out << "Whoops, sample exceed invariant. Capping at " << invariants.hull.end << std::endl;
        delay = invariants.hull.end;
    } else if (!invariants.ranges.empty() && delay < invariants.hull.start) {
        // With the invariants broken now no time may pass at all: the hull
        // of an empty window starts at 1 only by convention.
        out << "Whoops, sample too low. Capping at " << invariants.hull.start << std::endl;
        delay = invariants.hull.start;
    }
    letTimePass(delay);
    // Records the adjusted delay, the same one the network was given, so the time of the trace
    // agrees with it.
    return new TimeSimulationStep(delay);
}

SimulationStep* InputStrat::discreteStep(const TransitionPair& pair) {
    Selection selection = takeSynchronisationSet(pair);
    // An event step cannot be built from an empty selection, so a step of length 0 is returned and
    // the user is asked again in the next round. It adds no time, but performRun still counts an
    // evaluation for it.
    if (selection.empty()) {
        std::cout << "Could not synchronize trigger, please try a different transition or time delay" << std::endl;
        return new TimeSimulationStep(0.0);
    }
    return new DiscreteSimulationStep(std::move(selection));
}

// Picks one transition for each candidate automaton, in the order given. The user is asked only if
// at least one of them has several options; otherwise the line stays empty.
SimulationStrategy::Selection InputStrat::selectTransitions(const std::vector<Candidates>& candidates) {
    std::ostream& out = std::cout;
    bool choices = false;
    for (const auto& [eda, options] : candidates) {
        if (options.size() <= 1) {
            continue;
        }
        if (!choices) {
            out << "Choose non-deterministic transitions:\n";
            choices = true;
        }
        out << " " << eda->identifier() << "\n";
        for (const RealisedTransition* option : options) {
            out << "  ";
            option->transition->printZarn(out) << "\n";
        }
    }
    out << std::endl;

    std::stringstream line;
    if (choices) {
        out << "Select transitions to take ( r,#,#,r,a )\n"
            << "a/A: Select for all following EDAs automatically\n"
            << "r/R: Select for given EDA randomly\n"
            << "  #: Select for given EDA manually" << std::endl;
        // If the input has ended, the line is empty and the open choices are made by chooseIndex.
        getLine(std::cin, line);
    }
    // Tokens are matched with candidates by position, counting those with a single option, which
    // are not printed. With 1, 3 and 2 options, "r,2,0" takes the sole option of the first, option
    // 2 of the second and option 0 of the third.
    const std::vector<std::string> tokens = tokensOf(line.str());

    Selection selection;
    selection.reserve(candidates.size());
    for (std::size_t entry = 0; entry < candidates.size(); ++entry) {
        const auto& [eda, options] = candidates[entry];
        // Without this check, index 0 below would read past the end of an empty list.
        if (options.empty()) {
            throw std::invalid_argument("No transition to choose for " + eda->identifier());
        }
        std::size_t chosen = 0;
        if (options.size() > 1) {
            const std::optional<std::size_t> manual =
                entry < tokens.size() ? readIndex(tokens[entry]) : std::nullopt;
            // A missing token, a letter such as "r" or "a" and a number that is too large all lead
            // to chooseIndex.
            chosen = manual && *manual < options.size() ? *manual : chooseIndex(options.size());
        }
        selection.emplace_back(eda, options[chosen]);
    }
    return selection;
}

}  // namespace torvel
