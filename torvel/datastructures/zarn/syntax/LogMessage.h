#pragma once

#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <ostream>
#include <sstream>

namespace torvel {

// Writes one message at `level` with its source file and line. `write`
// fills the message into a stream and runs only when the level is enabled,
// so that nothing is formatted for a message nobody reads.
template <class Write>
void logMessage(const log4cplus::Logger& logger, log4cplus::LogLevel level, const char* file, int line,
                const Write& write) {
    if (logger.isEnabledFor(level)) {
        std::ostringstream message;
        write(static_cast<std::ostream&>(message));
        logger.forcedLog(level, message.str(), file, line);
    }
}

}  // namespace torvel
