#ifndef DROVAK_CONVERTERCOMMANDLINE_H
#define DROVAK_CONVERTERCOMMANDLINE_H

#include <ostream>
#include <string>
#include <vector>

namespace drovak {

// What the converter's command line asks for.
struct ConverterSettings {
    unsigned verbosity = 0;
    std::string workingDirectory = ".";
    // Relative to the working directory.
    std::string recordsFile = "property_checking_record.txt";
    std::string resultsFile = "property_checking_conversion_result.txt";
    // In command-line order, repetitions included.
    std::vector<unsigned> properties;
    // Comma-separated format names, at least one of them known.
    std::string outputTypes = "mrmc";
    // Every requested format is tried, not only up to the first success.
    bool benchmarkMode = false;
};

enum class CommandLineOutcome { RUN, HELP, ERROR };

// Fills the settings from the options; there are no positional arguments.
// HELP after printing the option groups on `out`; ERROR after printing
// "Error: " and the reason on `err` (an unknown option, a missing,
// malformed or negative value, a surplus argument, an output-type list
// without a known type).
CommandLineOutcome parseConverterCommandLine(int argc, const char* const* argv, ConverterSettings& settings,
                                             std::ostream& out, std::ostream& err);

}  // namespace drovak

#endif
