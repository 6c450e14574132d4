#pragma once

#include <log4cplus/logger.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class CaptureAppender;

// Records what one named logger (and the loggers below it) writes while the
// object lives. The logger's level is lowered to `level` and restored on
// destruction, so tests see exactly the lines the code emits at that level.
class LogCapture {
public:
    explicit LogCapture(const std::string& loggerName,
                        log4cplus::LogLevel level = log4cplus::TRACE_LOG_LEVEL);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each entry is "LEVEL message", e.g. "ERROR Unsupported operator types: bool / mode".
    std::vector<std::string> lines() const;
    // Messages only, without the level.
    std::vector<std::string> messages() const;
    // The source file each record names, as the code passed it.
    std::vector<std::string> files() const;
    void clear();

private:
    log4cplus::Logger mLogger;
    log4cplus::LogLevel mOldLevel;
    log4cplus::SharedAppenderPtr mAppender;
    CaptureAppender* mCapture;  // owned through mAppender
};

}  // namespace testsupport
