/*
 * Fetches the syntax logger on first use and shares it afterwards.
 */
#include "torvel/datastructures/zarn/syntax/SyntaxLog.h"

namespace torvel {

log4cplus::Logger& syntaxLogger() {
    static log4cplus::Logger logger = log4cplus::Logger::getInstance("root.syntax");
    return logger;
}

}  // namespace torvel
