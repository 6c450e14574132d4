/*
 * Carries out a whole simulation run and turns its outcome into an exit status. runTorvel sets up
 * logging, parses the command line and makes the generator that decides the number of traces;
 * simulate then reads the model, picks its root, builds the estimation and evaluates the formulas
 * one by one. Before any formula is evaluated, the model is realised once and all properties are
 * bound to it, so that input errors show up early. Helpers report a failure by a null pointer, an
 * empty optional or false after logging it, except getRoot, which ends the process. Results go to
 * standard output, apart from the log.
 */
#include "tools/simulator/Driver.h"

#include "tools/simulator/CommandLine.h"
#include "torvel/algorithms/parser/XmlContext.h"
#include "torvel/algorithms/parser/XmlUtil.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/algorithms/parser/ZarnXmlParser.h"
#include "torvel/algorithms/simulators/PropertySimulator.h"
#include "torvel/algorithms/simulators/SimulationGenerator.h"
#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/algorithms/simulators/strategies/EventsFirstStrat.h"
#include "torvel/algorithms/simulators/strategies/InputStrat.h"
#include "torvel/algorithms/simulators/strategies/LocalStrat.h"
#include "torvel/algorithms/simulators/strategies/MaxTimeProgressStrat.h"
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"
#include "torvel/algorithms/simulators/strategies/SimulationExceptions.h"
#include "torvel/datastructures/property/CSLStateFormulas.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"

#include <log4cplus/configurator.h>
#include <log4cplus/initializer.h>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

using torvel::logMessage;

namespace {

const char* const loggingConfiguration = "torvel.properties";

// The caller passes its own __LINE__, because the macro expanded in here would give the same line
// for every message. The text is produced by a callable that writes to a stream.
template <class Write>
void log(log4cplus::LogLevel level, int line, const Write& write) {
    logMessage(driverLogger(), level, __FILE__, line, write);
}

}  // namespace

log4cplus::Logger& driverLogger() {
    // Created on the first call and not at program start, so in a run it comes after the
    // Initializer that runTorvel constructs first.
    static log4cplus::Logger logger = log4cplus::Logger::getInstance("root.main");
    return logger;
}

void setupLogging(std::string path) {
    std::ifstream file;
    if (!path.empty()) {
        file.open(path);
    }
    // One test covers both an empty path, for which open was not called, and a file that cannot be
    // opened.
    if (file.is_open()) {
        log4cplus::PropertyConfigurator configurator(file, log4cplus::Logger::getDefaultHierarchy(), 0);
        configurator.configure();
    } else {
        log4cplus::BasicConfigurator configurator(log4cplus::Logger::getDefaultHierarchy());
        configurator.configure();
    }
}

std::string findLoggingConfiguration(const std::string& workingDirectory, const std::string& programDirectory) {
    // The order is the precedence: a configuration in the working directory hides the one beside
    // the program.
    for (const std::string& directory : {workingDirectory, programDirectory}) {
        const std::string path = directory + "/" + loggingConfiguration;
        std::error_code error;
        // With the error code argument a failing lookup does not throw. It counts as an absent
        // file, and the search goes on.
        if (fs::exists(path, error)) {
            return path;
        }
    }
    return "";
}

// A name with a slash is resolved against the working directory: "bin/torvel" started in /home/u
// gives /home/u/bin. A null argv0 is treated like a bare name.
std::string programDirectory(const char* argv0) {
    const std::string name = argv0 != nullptr ? argv0 : "";
    std::error_code error;
    if (name.find('/') == std::string::npos) {
        // Found through the search path: the working directory is not where
        // it lies.
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        // If the link cannot be read, for instance without a mounted /proc, the code falls through
        // and resolves the bare name against the working directory after all.
        if (!error) {
            return executable.parent_path().string();
        }
    }
    return fs::absolute(name, error).parent_path().string();
}

// The context and the reader live only for this call, while the specification is handed to the
// caller. Only ZarnXmlException becomes a null result; other exceptions pass through to
// reportingUnexpectedErrors.
std::unique_ptr<torvel::ZarnSpecification> parseModel(const std::string& path) {
    torvel::parser::XmlContext context;
    torvel::ZarnXmlParser reader(context);
    try {
        std::unique_ptr<torvel::ZarnSpecification> specification = reader.parseZarn(path);
        log(log4cplus::TRACE_LOG_LEVEL, __LINE__, [&](std::ostream& message) { specification->printZarn(message); });
        return specification;
    } catch (const torvel::ZarnXmlException& e) {
        log(log4cplus::ERROR_LOG_LEVEL, __LINE__,
            [&](std::ostream& message) { message << "Exception during parsing of Zarn: " << e.what(); });
        return nullptr;
    }
}

std::optional<PropertyList> parseProperty(const std::string& path) {
    // A context of its own, so object ids recorded while the model was read are not visible to
    // references in the property file.
    torvel::parser::XmlContext context;
    torvel::ZarnXmlParser reader(context);
    log(log4cplus::INFO_LOG_LEVEL, __LINE__,
        [&](std::ostream& message) { message << "Parsing properties from: " << path; });
    try {
        return reader.parseProperties(path);
    } catch (const torvel::ZarnXmlException& e) {
        log(log4cplus::ERROR_LOG_LEVEL, __LINE__,
            [&](std::ostream& message) { message << "Exception during parsing of properties: " << e.what(); });
        // Distinct from an empty list: simulate treats this as a failure, but a readable file
        // without properties as a success with a warning.
        return std::nullopt;
    }
}

// Callers need no null check, since the function returns only when there is exactly one candidate.
const torvel::ZarnComponentImplementation* getRoot(const torvel::ZarnSpecification* specification) {
    const std::set<const torvel::ZarnComponentImplementation*> found = specification->findRootCandidates();
    if (found.size() == 1) {
        return *found.begin();
    }
    log(log4cplus::ERROR_LOG_LEVEL, __LINE__, [&](std::ostream& message) {
        message << "Need exactly 1 root candidate in specification, found " << found.size();
    });
    // By name, so that the lines come in the same order on every run.
    std::vector<std::string> names;
    // The set is ordered by pointer value, which can differ between runs, so the names are
    // collected and sorted before they are logged.
    for (const torvel::ZarnComponentImplementation* candidate : found) {
        names.push_back(candidate->qualifiedName());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        log(log4cplus::ERROR_LOG_LEVEL, __LINE__, [&](std::ostream& message) { message << "  Candidate: " << name; });
    }
    std::cout << std::flush;
    // std::exit does not unwind the stack, so the flush and the shutdown at the end of runTorvel
    // are not reached from here and must be done in this place.
    log4cplus::Logger::shutdown();
    std::exit(exitFailure);
}

// The case numbers have to agree with the strategy names in CommandLine.cpp. Number 0 has no case
// of its own and shares the default with unknown numbers.
std::unique_ptr<torvel::SimulationStrategy> makeStrategy(int number) {
    switch (number) {
        case 1: return std::make_unique<torvel::EventsFirstStrat>();
        case inputStrategy: return std::make_unique<torvel::InputStrat>();
        case 3: return std::make_unique<torvel::LocalStrat>();
        case 4: return std::make_unique<torvel::MaxTimeProgressStrat>();
        case 5: return std::make_unique<torvel::ProgressiveStrat>();
        default: return std::make_unique<torvel::AsapStrat>();
    }
}

// An explicit request wins without being compared with the hardware. With requested 0 and hardware
// 8 the result is 8, with both 0 it is 1.
unsigned int workerThreads(unsigned int requested, unsigned int hardware) {
    if (requested != 0) {
        log(log4cplus::INFO_LOG_LEVEL, __LINE__,
            [&](std::ostream& message) { message << "Number of cores set to " << requested; });
        return requested;
    }
    if (hardware == 0) {
        log(log4cplus::WARN_LOG_LEVEL, __LINE__, [](std::ostream& message) {
            message << "Unable to determine the number of cores available, defaulting to 1";
        });
        return 1;
    }
    log(log4cplus::INFO_LOG_LEVEL, __LINE__,
        [&](std::ostream& message) { message << "Number of cores determined to be " << hardware; });
    return hardware;
}

unsigned int consoleThreads(unsigned int requested) {
    // The settings default to 1 thread, so the warning appears only when another number was asked
    // for, 0 included.
    if (requested != 1) {
        log(log4cplus::WARN_LOG_LEVEL, __LINE__, [requested](std::ostream& message) {
            message << "The strategy 'input' reads the console from one worker thread, not from ";
            if (requested == 0) {
                message << "one per hardware thread";
            } else {
                message << requested;
            }
        });
    }
    return 1;
}

std::unique_ptr<torvel::PropertySimulator> simulator(const torvel::ZarnComponentImplementation* root,
                                                     const torvel::Settings& settings) {
    std::unique_ptr<torvel::SimulationStrategy> strategy = makeStrategy(settings.strategy);
    // Settled before the construction because the thread count is a constructor argument. The
    // interactive strategy bypasses workerThreads, so its request is not resolved against the
    // hardware.
    const unsigned int threads =
        settings.strategy == inputStrategy ? consoleThreads(settings.threads) : workerThreads(settings.threads);
    // The simulator owns the strategy from its first member on.
    auto result = std::make_unique<torvel::PropertySimulator>(root, strategy.release(), threads);
    result->ignoreBoundError = settings.ignoreBoundError;
    // The setting and the member have opposite senses: without "disallowdeadlock" deadlocks are
    // allowed.
    result->allowDeadlock = !settings.disallowDeadlock;
    result->stepBound = settings.stepBound;
    result->seed = settings.seed;
    return result;
}

std::unique_ptr<torvel::Simulator> realiseModel(const torvel::ZarnComponentImplementation* root,
                                                const torvel::SimulationStrategy& strategy) {
    try {
        // The strategy is lent by address and not handed over. simulate passes the one held by its
        // estimation and drops the realisation before the estimation ends.
        return std::make_unique<torvel::Simulator>(root, &strategy);
    } catch (const std::exception& e) {
        log(log4cplus::FATAL_LOG_LEVEL, __LINE__,
            [&](std::ostream& message) { message << "The model cannot be simulated: " << e.what(); });
        return nullptr;
    }
}

// Stops at the first property that fails, so later ones are not tried. An empty list gives true.
// The formulas stay owned by the list; the realisation gets plain pointers.
bool bindProperties(torvel::Simulator& realisation, const PropertyList& formulas) {
    for (const auto& formula : formulas) {
        try {
            realisation.setProperty(formula->pathFormula.get());
        } catch (const std::exception& e) {
            log(log4cplus::FATAL_LOG_LEVEL, __LINE__, [&](std::ostream& message) {
                message << "Property " << *formula << ": " << e.what();
            });
            return false;
        }
    }
    return true;
}

std::unique_ptr<torvel::QuantitativeGenerator> makeGenerator(const torvel::Settings& settings) {
    // An explicit count takes precedence, and the confidence and the error bound then have no
    // effect.
    if (settings.numTraces != 0) {
        return std::make_unique<torvel::StaticGenerator>(settings.numTraces);
    }
    // Both arguments are doubles, so exchanging them would still compile. The error bound comes
    // first.
    return std::make_unique<torvel::ChernoffGenerator>(settings.errorBound, settings.confidence);
}

namespace {

// The run after the command line; exceptions other than the input and
// abort errors leave it.
int simulate(const torvel::Settings& settings, torvel::QuantitativeGenerator& generator) {
    // Starting the XML library costs as much as reading a model: both files
    // are read within one start.
    const torvel::parser::util::LibraryUse xml;
    // Declared before the estimation and therefore destroyed after it, as the estimation works on
    // a root pointer obtained from this specification.
    const std::unique_ptr<torvel::ZarnSpecification> specification = parseModel(settings.modelFile);
    if (specification == nullptr) {
        return exitFailure;
    }
    std::unique_ptr<torvel::PropertySimulator> estimation;
    try {
        // Only std::invalid_argument is reported as an input error here. A wrong number of root
        // candidates does not come back as an exception, since getRoot ends the process.
        estimation = simulator(getRoot(specification.get()), settings);
    } catch (const std::invalid_argument& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return exitFailure;
    }
    // The workers would meet the same errors each, and only once they run.
    std::unique_ptr<torvel::Simulator> realisation = realiseModel(estimation->rootImplementation, *estimation->strategy);
    if (realisation == nullptr) {
        return exitFailure;
    }
    // Read only after the model has been realised, so with faults in both files the model's is the
    // one reported.
    const std::optional<PropertyList> formulas = parseProperty(settings.propertyFile);
    if (!formulas) {
        // The reader's error is logged; no formula of the file is estimated.
        return exitFailure;
    }
    if (formulas->empty()) {
        log(log4cplus::WARN_LOG_LEVEL, __LINE__,
            [](std::ostream& message) { message << "No properties were loaded, no simulation performed"; });
        return exitSuccess;
    }
    if (!bindProperties(*realisation, *formulas)) {
        return exitFailure;
    }
    // The trial realisation has served its purpose once the properties are bound, so it is
    // released before the estimation starts.
    realisation.reset();
    for (const auto& formula : *formulas) {
        log(log4cplus::INFO_LOG_LEVEL, __LINE__,
            [&](std::ostream& message) { message << "Evaluating property " << *formula; });
        // One generator serves the whole list, so it is reset before each formula to keep the
        // previous one's traces out of the count.
        generator.reset();
        try {
            // The outer operator's bound is not compared: its probability is
            // the result.
            const std::pair<double, double> bounds =
                estimation->checkProbability(formula->pathFormula.get(), &generator);
            log(log4cplus::INFO_LOG_LEVEL, __LINE__, [&](std::ostream& message) {
                message << "Property evaluated to [" << bounds.first << ", " << bounds.second << "]";
            });
            // Flushed per formula, so a finished result is visible while the next one is still
            // being simulated.
            std::cout << "Property holds with probability [" << bounds.first << "," << bounds.second << "]"
                      << std::flush;
        } catch (const torvel::abort_exception& e) {
            log(log4cplus::ERROR_LOG_LEVEL, __LINE__,
                [&](std::ostream& message) { message << "Simulation aborted: " << e.what(); });
            // An abort ends the whole run: the remaining formulas are not evaluated, while results
            // printed before it stand.
            return exitAborted;
        }
    }
    return exitSuccess;
}

}  // namespace

// The last barrier for exceptions: both handlers log and then fall through to the failure status.
// The second one takes whatever is not derived from std::exception.
int reportingUnexpectedErrors(const std::function<int()>& run) {
    try {
        return run();
    } catch (const std::exception& e) {
        log(log4cplus::FATAL_LOG_LEVEL, __LINE__,
            [&](std::ostream& message) { message << "Unexpected error: " << e.what(); });
    } catch (...) {
        log(log4cplus::FATAL_LOG_LEVEL, __LINE__, [](std::ostream& message) { message << "Unexpected error"; });
    }
    return exitFailure;
}

int runTorvel(int argc, char** argv) {
    // Constructed first and so destroyed last, which keeps log4cplus initialised for everything
    // below.
    log4cplus::Initializer initializer;
    std::error_code error;
    const std::string workingDirectory = fs::current_path(error).string();
    setupLogging(findLoggingConfiguration(workingDirectory, programDirectory(argc > 0 ? argv[0] : nullptr)));

    // The settings, the generator and all objects of simulate live inside this lambda, so they are
    // destroyed before logging is shut down further below.
    const int status = reportingUnexpectedErrors([argc, argv] {
        torvel::Settings settings;
        // Help also takes this path, so asking for it ends with the failure status.
        if (!parseCommandLine(argc, argv, settings)) {
            return exitFailure;
        }
        if (settings.logLevel != -1) {
            // Replaces the root level of the logging configuration. A successful parse always
            // stores a level, so the file's root level does not survive it.
            log4cplus::Logger::getRoot().setLogLevel(settings.logLevel);
        }
        std::unique_ptr<torvel::QuantitativeGenerator> generator;
        try {
            // Made before any file is read, so an unusable confidence or error bound is reported
            // without the cost of parsing the model.
            generator = makeGenerator(settings);
        } catch (const std::invalid_argument& e) {
            // Confidence and error bound whose number of traces cannot be had.
            std::cerr << "Error: " << e.what() << "\n";
            return exitFailure;
        }
        return simulate(settings, *generator);
    });
    // Nothing written is lost when logging stops.
    std::cout << std::flush;
    log4cplus::Logger::shutdown();
    return status;
}
