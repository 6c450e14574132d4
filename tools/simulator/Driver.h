#pragma once

// The steps of a torvel run, called by main in this order: setupLogging,
// the command line, parseModel, getRoot, simulator, realiseModel,
// parseProperty, bindProperties, then the estimation of every formula.

#include "tools/simulator/Settings.h"

#include <log4cplus/logger.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace torvel {
class CSLProbabilityStateFormula;
class PropertySimulator;
class QuantitativeGenerator;
class SimulationStrategy;
class Simulator;
class ZarnComponentImplementation;
class ZarnSpecification;
}  // namespace torvel

using PropertyList = std::vector<std::unique_ptr<torvel::CSLProbabilityStateFormula>>;

// Exit statuses of torvel.
inline constexpr int exitSuccess = 0;
// An option error, "help", an input file that cannot be read or is invalid,
// a model or property that cannot be simulated, an unexpected failure.
inline constexpr int exitFailure = 1;
// The simulation of a property was aborted.
inline constexpr int exitAborted = 2;

// "root.main"
log4cplus::Logger& driverLogger();

// Configures log4cplus from the property file at `path`; when it cannot be
// opened (also for the empty path), the basic configuration logs to the
// console.
void setupLogging(std::string path);
// The logging configuration to use: "torvel.properties" in the working
// directory, else beside the program; empty when there is neither.
std::string findLoggingConfiguration(const std::string& workingDirectory, const std::string& programDirectory);
// The directory of the running program: that of `argv0` made absolute, or,
// for a bare name that was looked up in the search path, that of the
// process's executable.
std::string programDirectory(const char* argv0);

// The model in the file; null (with an ERROR line) when it cannot be read
// or is not a valid model.
std::unique_ptr<torvel::ZarnSpecification> parseModel(const std::string& path);
// The probability formulas of the property file, in file order; nothing
// (with an ERROR line) when it cannot be read or is not valid.
std::optional<PropertyList> parseProperty(const std::string& path);
// The only root candidate of the specification. With none or several, logs
// them and ends the process with exitFailure, logging shut down first.
const torvel::ZarnComponentImplementation* getRoot(const torvel::ZarnSpecification* specification);

// The number of the interactive strategy "input".
inline constexpr int inputStrategy = 2;

// The strategy of the settings' number (0 asap, 1 events first, 2 input,
// 3 local, 4 max time, 5 progressive, any other asap).
std::unique_ptr<torvel::SimulationStrategy> makeStrategy(int number);
// The number of worker threads, logged: the requested count, or for 0 the
// number of hardware threads (1 when that is unknown, 0).
unsigned int workerThreads(unsigned int requested, unsigned int hardware = std::thread::hardware_concurrency());
// The worker threads of the interactive strategy: always one, since the
// console cannot be shared; WARN when `requested` asked for another count.
unsigned int consoleThreads(unsigned int requested);
// The estimation over the root with the settings' strategy, threads, step
// bound, deadlock handling and seed.
std::unique_ptr<torvel::PropertySimulator> simulator(const torvel::ZarnComponentImplementation* root,
                                                     const torvel::Settings& settings);
// The model realised once on this thread, with its network, as every worker
// will realise it; null, with a FATAL line, when that fails. Made before any
// worker starts, so that a model that cannot be simulated is an input error.
std::unique_ptr<torvel::Simulator> realiseModel(const torvel::ZarnComponentImplementation* root,
                                                const torvel::SimulationStrategy& strategy);
// Whether the path formula of every property binds to the realisation, as it
// will in every worker; a FATAL line for the first one that does not.
bool bindProperties(torvel::Simulator& realisation, const PropertyList& formulas);
// A fixed count of traces when the settings give one, otherwise the
// Chernoff-Hoeffding count; std::invalid_argument when that count cannot be
// had.
std::unique_ptr<torvel::QuantitativeGenerator> makeGenerator(const torvel::Settings& settings);

// What `run` returns; when an exception leaves it, a FATAL line with its
// text and exitFailure.
int reportingUnexpectedErrors(const std::function<int()>& run);
// The whole run of torvel; its exit status.
int runTorvel(int argc, char** argv);
