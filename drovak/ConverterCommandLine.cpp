#include "drovak/ConverterCommandLine.h"

#include "drovak/outputs/RequestedOutputTypes.h"
#include "drovak/outputs/TextSplit.h"

#include <boost/program_options.hpp>

#include <cstring>
#include <limits>

namespace po = boost::program_options;

namespace drovak {

namespace {

// An unsigned option value. The library's own conversion takes "-1" for the
// largest value; here only decimal digits are accepted.
struct Count {
    unsigned value;
};

// Found by argument-dependent lookup from the library's validators, also for
// the elements of a repeated option.
void validate(boost::any& value, const std::vector<std::string>& tokens, Count*, int) {
    po::validators::check_first_occurrence(value);
    const std::string& text = po::validators::get_single_string(tokens);
    const unsigned max = std::numeric_limits<unsigned>::max();
    unsigned number = 0;
    if (text.empty()) throw po::invalid_option_value(text);
    for (const char c : text) {
        const unsigned digit = unsigned(c - '0');
        if (c < '0' || c > '9' || number > (max - digit) / 10) throw po::invalid_option_value(text);
        number = number * 10 + digit;
    }
    value = Count{number};
}

// The library makes the message of an option error by replacing placeholders
// such as "%canonical_option%" with the arguments until none is left, which
// never ends when an argument holds the placeholder that it replaces
// ("--x%option%"). With a "%" in any argument the message is made here.
bool anyArgumentHoldsPercent(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strchr(argv[i], '%') != nullptr) return true;
    }
    return false;
}

bool namesAKnownOutputType(const std::string& list) {
    RequestedOutputTypes::initialize();
    for (const std::string& piece : split(list, ',')) {
        if (RequestedOutputTypes::isKnownName(piece)) return true;
    }
    return false;
}

}  // namespace

CommandLineOutcome parseConverterCommandLine(int argc, const char* const* argv, ConverterSettings& settings,
                                             std::ostream& out, std::ostream& err) {
    const unsigned lineLength = 80, descriptionColumn = 40;
    po::options_description generic("Generic options", lineLength, descriptionColumn);
    generic.add_options()
        ("help,h", "produce help message")
        ("verbosity,v", po::value<Count>()->default_value(Count{settings.verbosity}, std::to_string(settings.verbosity)),
         "verbosity level");
    po::options_description input("Input parameters", lineLength, descriptionColumn);
    input.add_options()
        ("working-directory,d", po::value<std::string>(&settings.workingDirectory)->default_value(settings.workingDirectory),
         "Working directory")
        ("records-file,r", po::value<std::string>(&settings.recordsFile)->default_value(settings.recordsFile),
         "Records file, relative to working directory. ")
        ("results-file", po::value<std::string>(&settings.resultsFile)->default_value(settings.resultsFile),
         "Result file")
        ("property,p", po::value<std::vector<Count>>(), "property index");
    po::options_description output("IMC Output", lineLength, descriptionColumn);
    output.add_options()
        ("output-types,t", po::value<std::string>(&settings.outputTypes)->default_value(settings.outputTypes),
         "output types for successive tools")
        ("benchmark-mode,b", po::value<bool>(&settings.benchmarkMode)->default_value(settings.benchmarkMode),
         "Force creation of all requested output formats");
    po::options_description all(lineLength, descriptionColumn);
    all.add(generic).add(input).add(output);

    po::variables_map values;
    try {
        // Without a positional description a surplus argument would be ignored.
        const po::positional_options_description noPositionals;
        po::store(po::command_line_parser(argc, argv).options(all).positional(noPositionals).run(), values);
        if (values.count("help") > 0) {
            out << all << "\n";
            return CommandLineOutcome::HELP;
        }
        po::notify(values);
    } catch (const po::error_with_option_name& e) {
        err << "Error: ";
        if (anyArgumentHoldsPercent(argc, argv)) {
            err << "the option '" << e.get_option_name() << "' is unknown or has no valid value";
        } else {
            err << e.what();
        }
        err << std::endl;
        return CommandLineOutcome::ERROR;
    } catch (const po::error& e) {
        err << "Error: " << e.what() << std::endl;
        return CommandLineOutcome::ERROR;
    }
    // A list of unknown names alone would convert nothing and end as a success.
    if (!namesAKnownOutputType(settings.outputTypes)) {
        err << "Error: the argument ('" << settings.outputTypes
            << "') for option '--output-types' names no known output type; the known types are "
            << RequestedOutputTypes::knownNames() << std::endl;
        return CommandLineOutcome::ERROR;
    }
    settings.verbosity = values["verbosity"].as<Count>().value;
    settings.properties.clear();
    if (values.count("property") > 0) {
        for (const Count& property : values["property"].as<std::vector<Count>>()) {
            settings.properties.push_back(property.value);
        }
    }
    return CommandLineOutcome::RUN;
}

}  // namespace drovak
