#pragma once

#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <log4cplus/logger.h>

namespace torvel {

// Logger "root.syntax" of the model's syntax elements; they only warn about
// elements they drop while the model is assembled.
log4cplus::Logger& syntaxLogger();

// Writes a WARN message; `write` fills the message and runs only when the
// level is enabled.
template <class Write>
void warnSyntax(const char* file, int line, const Write& write) {
    logMessage(syntaxLogger(), log4cplus::WARN_LOG_LEVEL, file, line, write);
}

}  // namespace torvel
