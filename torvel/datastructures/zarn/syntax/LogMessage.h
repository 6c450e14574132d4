#pragma once

#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <cstdint>
#include <ostream>
#include <sstream>

namespace torvel {

namespace steplog {

constexpr unsigned int slotCount = 64;

// The answers of one step logger in one run.
struct Answers {
    std::uint32_t run;  // the run they belong to; 0: none
    bool debug;
    bool trace;
};

// What a thread knows; plain data, so that reading it costs no more than
// the access.
struct ThreadAnswers {
    std::uint32_t run;      // the current run; 0 outside runs
    std::uint32_t lastRun;  // the number of the latest run begun
    Answers answers[slotCount];
};

inline thread_local ThreadAnswers known{};

}  // namespace steplog

// A logger that the code of every simulation step asks whether DEBUG and
// TRACE are on. While a run goes on on a thread (a RunLogLevels lives
// there), the answers are taken from log4cplus once per run and then read
// from the thread's memory; outside runs every question goes to log4cplus.
// Levels set while a run goes on take effect with the next run.
class StepLogger {
public:
    // The logger of that name; made once, as a static.
    explicit StepLogger(const char* name);
    StepLogger(const StepLogger&) = delete;
    StepLogger& operator=(const StepLogger&) = delete;

    bool isEnabledFor(log4cplus::LogLevel level) const;
    const log4cplus::Logger& logger() const { return wrapped; }

private:
    // The answers of log4cplus for the current run, asked now.
    void refresh(steplog::Answers& answers, std::uint32_t run) const;

    log4cplus::Logger wrapped;
    // Where the thread keeps the answers; no such place when too many step
    // loggers were made.
    unsigned int slot;
};

// Marks a run on the calling thread while it lives: the step loggers take
// the levels of log4cplus anew. Runs nested in a run change nothing.
class RunLogLevels {
public:
    RunLogLevels();
    ~RunLogLevels();
    RunLogLevels(const RunLogLevels&) = delete;
    RunLogLevels& operator=(const RunLogLevels&) = delete;

private:
    bool outermost;
};

namespace steplog {

// Formats and writes the message; kept out of line, so that the test of the
// level costs the caller no more than the test.
template <class Write>
[[gnu::noinline]] void write(const log4cplus::Logger& logger, log4cplus::LogLevel level, const char* file, int line,
                             const Write& write) {
    std::ostringstream message;
    write(static_cast<std::ostream&>(message));
    logger.forcedLog(level, message.str(), file, line);
}

}  // namespace steplog

// Writes one message at `level` with its source file and line. `write`
// fills the message into a stream and runs only when the level is enabled,
// so that nothing is formatted for a message nobody reads.
template <class Write>
void logMessage(const log4cplus::Logger& logger, log4cplus::LogLevel level, const char* file, int line,
                const Write& write) {
    if (logger.isEnabledFor(level)) {
        steplog::write(logger, level, file, line, write);
    }
}

template <class Write>
void logMessage(const StepLogger& logger, log4cplus::LogLevel level, const char* file, int line,
                const Write& write) {
    if (logger.isEnabledFor(level)) {
        steplog::write(logger.logger(), level, file, line, write);
    }
}

inline bool StepLogger::isEnabledFor(log4cplus::LogLevel level) const {
    steplog::ThreadAnswers& thread = steplog::known;
    const bool cached = level == log4cplus::TRACE_LOG_LEVEL || level == log4cplus::DEBUG_LOG_LEVEL;
    if (!cached || thread.run == 0 || slot >= steplog::slotCount) {
        return wrapped.isEnabledFor(level);
    }
    steplog::Answers& answers = thread.answers[slot];
    if (answers.run != thread.run) {
        refresh(answers, thread.run);
    }
    return level == log4cplus::TRACE_LOG_LEVEL ? answers.trace : answers.debug;
}

}  // namespace torvel
