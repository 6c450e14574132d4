#pragma once

#include <log4cplus/logger.h>

#include <sstream>

namespace torvel {

// Logger "root.syntax" of the model's syntax elements; they only warn about
// elements they drop while the model is assembled.
log4cplus::Logger& syntaxLogger();

// Writes a WARN message; `write` fills the message and runs only when the
// level is enabled.
template <class Write>
void warnSyntax(const char* file, int line, const Write& write) {
    log4cplus::Logger& logger = syntaxLogger();
    if (logger.isEnabledFor(log4cplus::WARN_LOG_LEVEL)) {
        std::ostringstream message;
        write(message);
        logger.forcedLog(log4cplus::WARN_LOG_LEVEL, message.str(), file, line);
    }
}

}  // namespace torvel
