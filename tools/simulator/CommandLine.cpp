/*
 * Turns the arguments of a run into a Settings object and tells the caller whether the run may go
 * on. Parsing has two phases: po::store reads the arguments and runs the validators below, which
 * reject bad text, and po::notify then copies the accepted values into their targets. Most options
 * write straight into the settings through checkedInto. The level and the strategy go through
 * local variables that are copied over at the end. Both phases can throw, and both report through
 * optionErrorMessage.
 */
#include "tools/simulator/CommandLine.h"

#include <boost/lexical_cast.hpp>
#include <boost/program_options.hpp>
#include <log4cplus/loglevel.h>

#include <cstring>
#include <iostream>
#include <limits>
#include <utility>

namespace po = boost::program_options;

namespace {

const std::pair<const char*, int> logLevelNames[] = {
    {"trace", log4cplus::TRACE_LOG_LEVEL}, {"debug", log4cplus::DEBUG_LOG_LEVEL},
    {"info", log4cplus::INFO_LOG_LEVEL},   {"warn", log4cplus::WARN_LOG_LEVEL},
    {"error", log4cplus::ERROR_LOG_LEVEL}, {"fatal", log4cplus::FATAL_LOG_LEVEL},
};

// The numbers are the ones makeStrategy in Driver.cpp switches on, so a new name needs a matching
// case there. A number without a case gives the same strategy as "asap".
const std::pair<const char*, int> strategyNames[] = {
    {"asap", 0}, {"event", 1}, {"input", 2}, {"local", 3}, {"maxtime", 4}, {"progressive", 5},
};

// Looks the token up linearly in a name table and returns the number beside it. The array size N
// is deduced, so a table can grow without a change here.
template <std::size_t N>
int numberOfName(const std::vector<std::string>& tokens, const boost::any& value,
                 const std::pair<const char*, int> (&names)[N]) {
    // Throws when `value` is already filled, which means that the option was given before. A
    // repeated option is thus an error and does not overwrite the first value.
    po::validators::check_first_occurrence(value);
    const std::string& name = po::validators::get_single_string(tokens);
    for (const auto& [text, number] : names) {
        if (name == text) {
            return number;
        }
    }
    throw po::invalid_option_value(name);
}

// The single token of an option given once, converted to Number.
template <class Number>
Number convertToken(const boost::any& value, const std::vector<std::string>& tokens, std::string& text) {
    po::validators::check_first_occurrence(value);
    text = po::validators::get_single_string(tokens);
    try {
        // The whole token must convert: "12x", an empty token or a number too large for the type
        // ends in the catch below.
        return boost::lexical_cast<Number>(text);
    } catch (const boost::bad_lexical_cast&) {
        throw po::invalid_option_value(text);
    }
}

// An unsigned option value at most Max. The option library's own conversion
// takes "-1" for the largest value, so the sign is checked here.
template <class Number, Number Max = std::numeric_limits<Number>::max()>
struct Unsigned {
    Number value;
};

template <class Number, Number Max>
void validate(boost::any& value, const std::vector<std::string>& tokens, Unsigned<Number, Max>*, int) {
    std::string text;
    const Number number = convertToken<Number>(value, tokens, text);
    // The conversion accepts a minus sign and wraps: "-1" becomes 4294967295 for a 32-bit type,
    // which is not 0 and is refused. "-0" gives 0 and passes. The text has at least one character
    // here, since an empty token does not convert.
    if (text[0] == '-' && number != 0) {
        throw po::invalid_option_value(text);
    }
    // Matters only where Max is below the type's own maximum. For "threads", 1024 passes and 1025
    // is refused with the limit in the message.
    if (number > Max) {
        throw po::error_with_option_name("the argument ('" + text + "') for option '%canonical_option%' is invalid: " +
                                         "the largest accepted value is " + std::to_string(Max));
    }
    value = Unsigned<Number, Max>{number};
}

// A real option value strictly between 0 and 1 (a confidence, an error
// bound); "nan" and "inf" are refused too.
struct OpenFraction {
    double value;
};

void validate(boost::any& value, const std::vector<std::string>& tokens, OpenFraction*, int) {
    std::string text;
    const double number = convertToken<double>(value, tokens, text);
    // The negation is what refuses "nan": both comparisons are false for it, so the negated
    // condition holds. Written as `number <= 0.0 || number >= 1.0`, the test would let it through.
    if (!(number > 0.0 && number < 1.0)) {
        throw po::error_with_option_name("the argument ('" + text +
                                         "') for option '%canonical_option%' is invalid: " +
                                         "it must lie strictly between 0 and 1");
    }
    value = OpenFraction{number};
}

// Binds an option to its settings field through the checked type Value; the
// field keeps its value when the option is not given.
template <class Value, class Field>
po::typed_value<Value>* checkedInto(Field& field) {
    // The notifier runs in po::notify, not while the arguments are read, and it holds the field by
    // reference. The settings must therefore outlive the options description.
    return po::value<Value>()->notifier([&field](const Value& given) { field = given.value; });
}

template <class Number>
po::typed_value<Unsigned<Number>>* unsignedInto(Number& field) {
    return checkedInto<Unsigned<Number>>(field);
}

// The option library makes the message of an option error by replacing each
// placeholder ("%value%", "%canonical_option%", ...) for as long as one is
// left, which never ends when an argument holds the placeholder it stands
// for. With a '%' in any argument the message is made here from the option's
// name alone.
std::string optionErrorMessage(const po::error& error, int argc, const char* const* argv) {
    const auto* named = dynamic_cast<const po::error_with_option_name*>(&error);
    if (named != nullptr) {
        // Starts at 1 because argv[0] is the program's name and not an argument. For example,
        // "--seed=%value%" leads to the fixed message.
        for (int i = 1; i < argc; ++i) {
            if (std::strchr(argv[i], '%') != nullptr) {
                return "the option '" + named->get_option_name() + "' is unknown or its value is invalid";
            }
        }
    }
    return error.what();
}

}  // namespace

// The option library finds this overload through the namespace of LogLevelName. The last two
// parameters carry no data and only select the overload.
void validate(boost::any& value, const std::vector<std::string>& tokens, LogLevelName*, int) {
    value = LogLevelName{numberOfName(tokens, value, logLevelNames)};
}

void validate(boost::any& value, const std::vector<std::string>& tokens, SimStrategy*, int) {
    value = SimStrategy{numberOfName(tokens, value, strategyNames)};
}

bool parseCommandLine(int argc, const char* const* argv, torvel::Settings& settings, std::ostream& out,
                      std::ostream& err) {
    // Without the option nothing is written to these two, so their initial values, info and
    // "asap", reach the settings.
    LogLevelName level{log4cplus::INFO_LOG_LEVEL};
    SimStrategy strategy{0};

    po::options_description generic("Generic options");
    generic.add_options()
        ("help,h", "Display this help message")
        ("level,l", po::value<LogLevelName>(&level), "Logging level (trace, debug, info, warn, error, fatal)")
        ("threads,t", checkedInto<Unsigned<unsigned int, torvel::maxThreads>>(settings.threads),
         "Number of threads to use (0 for auto detect)");
    // Kept apart so that both file options are parsed but do not appear in the help text, which
    // prints `visible` alone.
    po::options_description hidden("Hidden options");
    hidden.add_options()
        ("input-file,f", po::value<std::string>(&settings.modelFile)->required(), "Input file (XML model)")
        ("property-file,p", po::value<std::string>(&settings.propertyFile)->required(),
         "Property file (XML properties)");
    po::options_description input("Input parameters");
    input.add_options()
        ("seed,s", unsignedInto(settings.seed), "Fixed random seed");
    po::options_description strategyOptions("Strategy options");
    strategyOptions.add_options()
        ("strategy", po::value<SimStrategy>(&strategy), "Strategy to use (asap, input, local, maxtime, progressive)")
        ("numtraces,n", unsignedInto(settings.numTraces), "Number of traces to generate (use 0 for CH bound)")
        ("stepbound,b", unsignedInto(settings.stepBound), "Maximum number of steps for each trace")
        ("confidence,c", checkedInto<OpenFraction>(settings.confidence), "Confidence of result (CH)")
        ("errorbound,e", checkedInto<OpenFraction>(settings.errorBound), "Error bound of result (CH)")
        ("ignorebounderror", "Ignore traces exceeding the step bound")
        ("disallowdeadlock", "Generate error when finding deadlock");

    po::options_description visible;
    visible.add(generic).add(input).add(strategyOptions);
    po::options_description all;
    all.add(visible).add(hidden);
    po::positional_options_description positional;
    // Arguments without an option name are assigned by position, the first one to the model file.
    positional.add("input-file", 1).add("property-file", 2);

    po::variables_map options;
    try {
        // The validators run in this call, so malformed values are reported here, while no
        // settings field has been written yet.
        po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), options);
    } catch (const po::error& e) {
        err << "Error: " << optionErrorMessage(e, argc, argv) << "\n";
        return false;
    }
    // Tested before the file arguments, so that "--help" alone works. An invalid option beside it
    // has already been reported above.
    if (options.count("help") != 0) {
        out << "Usage: torvel [options] input-file property-file\n" << visible << "\n";
        return false;
    }
    // Both files are also marked required, which po::notify would enforce. Testing them first
    // gives these plainer messages.
    if (options.count("input-file") == 0) {
        err << "Error: Must specify exactly one input file\n";
        return false;
    }
    if (options.count("property-file") == 0) {
        err << "Error: Must specify exactly one property file\n";
        return false;
    }
    try {
        // From here on the settings change, so a failure in this call can leave some fields
        // written.
        po::notify(options);
    } catch (const po::error& e) {
        err << "Error: " << optionErrorMessage(e, argc, argv) << "\n";
        return false;
    }
    // These two options take no value, so being present is their whole meaning. Both fields are
    // overwritten even when the option is absent.
    settings.ignoreBoundError = options.count("ignorebounderror") != 0;
    settings.disallowDeadlock = options.count("disallowdeadlock") != 0;
    settings.logLevel = level.level;
    settings.strategy = strategy.strategy;
    return true;
}

bool parseCommandLine(int argc, char** argv, torvel::Settings& settings) {
    return parseCommandLine(argc, argv, settings, std::cout, std::cerr);
}
