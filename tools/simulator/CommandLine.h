#pragma once

#include "tools/simulator/Settings.h"

#include <boost/any.hpp>

#include <ostream>
#include <string>
#include <vector>

// Value of the option "level": a log4cplus level number, named on the
// command line "trace", "debug", "info", "warn", "error" or "fatal".
struct LogLevelName {
    int level;
};

// Value of the option "strategy": the strategy number, named on the command
// line "asap" 0, "event" 1, "input" 2, "local" 3, "maxtime" 4 or
// "progressive" 5.
struct SimStrategy {
    int strategy;
};

// Validators the option library calls for the two value types. Names are
// compared exactly (case-sensitive, untrimmed); a name not in the list raises
// the library's validation_error (invalid_option_value).
void validate(boost::any& value, const std::vector<std::string>& tokens, LogLevelName*, int);
void validate(boost::any& value, const std::vector<std::string>& tokens, SimStrategy*, int);

namespace torvel {

// The largest number of worker threads the command line accepts.
inline constexpr unsigned int maxThreads = 1024;

}  // namespace torvel

// Fills the settings from the command line: "torvel [options] input-file
// property-file". Returns true when the run may go on; false after an option
// error, a missing file argument ("Error: " and the text on `err`) or "help"
// (the usage line and the options on `out`). Numbers of unsigned options may
// not be negative, at most maxThreads threads are accepted, and the
// confidence and the error bound must lie strictly between 0 and 1. Never
// ends the process itself; after false the settings may be partly filled.
bool parseCommandLine(int argc, const char* const* argv, torvel::Settings& settings, std::ostream& out,
                      std::ostream& err);
// The same on standard output and standard error.
bool parseCommandLine(int argc, char** argv, torvel::Settings& settings);
