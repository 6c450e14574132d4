/*
 * Static objects keep log4cplus and the XML library in use after setUpReaderRun returns, while the
 * root logger passes every level to an appender that discards it.
 */
#include "ReaderRun.h"

#include "torvel/algorithms/parser/XmlUtil.h"

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>
#include <log4cplus/nullappender.h>

namespace torvelfuzz {

void setUpReaderRun() {
    // Both live as long as the process.
    static log4cplus::Initializer initializer;
    static torvel::parser::util::LibraryUse xmlLibrary;
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    // Removed first, so a repeated call still leaves one appender.
    root.removeAllAppenders();
    root.addAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender()));
    root.setLogLevel(log4cplus::TRACE_LOG_LEVEL);
}

}  // namespace torvelfuzz
