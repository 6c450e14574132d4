#pragma once

#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <sstream>
#include <string>

namespace torvel {

// Lets a user drive a run from the console: every step lists the
// transitions that can be taken now and those that become possible later,
// shows the window in which time may pass, rewrites the topology dumps and
// reads a command from standard input. When several transitions of one
// automaton could take part in an event, the user picks them too.
// Probabilistic samples are still drawn and aged, but never fired by the
// strategy itself. The console is meant for one worker thread.
class InputStrat : public SimulationStrategy {
public:
    InputStrat() = default;

    std::string name() const override { return "InputStrat"; }
    SimulationStrategy* clone() const override { return new InputStrat(*this); }
    // Throws abort_exception at the end of standard input ("No more input")
    // and for the command q ("Simulation terminated by the user").
    SimulationStep* simulateStep() override;
    // Asks only when some automaton has more than one candidate; a choice
    // that is missing, no number or out of range is drawn at random.
    Selection selectTransitions(const std::vector<Candidates>& candidates) override;

protected:
    InputStrat(const InputStrat& other) = default;

private:
    // The command loop; true for a discrete step on `index`, false for a
    // timed step of `delay`.
    bool readCommand(std::size_t enabledCount, const TimeInterval& invariants, std::size_t& index,
                     double& delay);
    SimulationStep* timedStep(double delay, const TimeInterval& invariants);
    SimulationStep* discreteStep(const TransitionPair& pair);
};

// Reads one line of `in` (its line break dropped) into `line`, which holds
// nothing else afterwards and can be read from the start; always true.
bool getLine(std::istream& in, std::stringstream& line);

// The decimal integer at the start of `text` (leading white space, a sign
// and trailing characters after the digits allowed) when it is a valid
// index: nothing for no digits, a negative number or one that does not fit.
std::optional<std::size_t> readIndex(const std::string& text);

}  // namespace torvel
