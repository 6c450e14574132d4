// The simulator's command line (parseCommandLine) on an argument vector: the
// arguments are the pieces of the input between NUL bytes. The settings of
// an accepted command line must keep the bounds the command line promises,
// and the run's next steps must take them: the trace-count generator and
// the strategy (makeGenerator, makeStrategy), each of which may refuse them
// with std::invalid_argument as the driver expects. The files named are not
// read.

#include "FuzzInput.h"

#include "tools/simulator/CommandLine.h"
#include "tools/simulator/Driver.h"
#include "torvel/algorithms/simulators/SimulationGenerator.h"
#include "torvel/algorithms/simulators/strategies/SimulationStrategy.h"

#include <log4cplus/loglevel.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::size_t kMaxArguments = 64;

void requireThat(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "An accepted command line gave settings where %s\n", what);
        std::abort();
    }
}

bool isLogLevel(int level) {
    for (const int known : {log4cplus::TRACE_LOG_LEVEL, log4cplus::DEBUG_LOG_LEVEL, log4cplus::INFO_LOG_LEVEL,
                            log4cplus::WARN_LOG_LEVEL, log4cplus::ERROR_LOG_LEVEL, log4cplus::FATAL_LOG_LEVEL}) {
        if (level == known) {
            return true;
        }
    }
    return false;
}

void checkSettings(const torvel::Settings& settings) {
    requireThat(isLogLevel(settings.logLevel), "the log level is none of the named ones");
    requireThat(settings.strategy >= 0 && settings.strategy <= 5, "the strategy is none of the named ones");
    requireThat(settings.threads <= torvel::maxThreads, "there are more threads than accepted");
    requireThat(settings.confidence > 0.0 && settings.confidence < 1.0, "the confidence is not within (0, 1)");
    requireThat(settings.errorBound > 0.0 && settings.errorBound < 1.0, "the error bound is not within (0, 1)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    if (size > 0) {
        arguments = fuzzsupport::splitAtNul(data, size, kMaxArguments);
    }
    std::vector<const char*> argv{"torvel"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }

    torvel::Settings settings;
    std::ostringstream out;
    std::ostringstream err;
    if (!parseCommandLine(int(argv.size()), argv.data(), settings, out, err)) {
        requireThat(!out.str().empty() || !err.str().empty(), "a refused command line said nothing");
        return 0;
    }
    checkSettings(settings);
    try {
        const std::unique_ptr<torvel::QuantitativeGenerator> generator = makeGenerator(settings);
    } catch (const std::invalid_argument&) {
    }
    try {
        const std::unique_ptr<torvel::SimulationStrategy> strategy = makeStrategy(settings.strategy);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
