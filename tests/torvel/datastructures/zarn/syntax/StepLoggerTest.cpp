/*
 * Checks when a StepLogger notices that the level of its log4cplus logger has changed. The tests
 * set that level directly on the logger named "root.steplogtest", then write through a StepLogger
 * of the same name and look at the captured messages or at isEnabledFor. A RunLogLevels object
 * marks a run for as long as it is in scope, so the inner braces decide which writes belong to a
 * run.
 */
#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <log4cplus/logger.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using torvel::RunLogLevels;
using torvel::StepLogger;

// Made on first use and then shared by both tests, so each test sets its own starting level before
// it writes.
const StepLogger& stepLogger() {
    static const StepLogger logger("root.steplogtest");
    return logger;
}

void write(const char* text) {
    torvel::logMessage(stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__,
                       [text](std::ostream& message) { message << text; });
}

// Outside runs the logger follows every change of level at once; a run
// keeps the levels it began with, also through nested runs, and the next
// run takes them anew.
TEST(StepLoggerTest, ARunKeepsTheLevelsItBeganWith) {
    testsupport::LogCapture log("root.steplogtest", log4cplus::INFO_LOG_LEVEL);
    log4cplus::Logger logger = log4cplus::Logger::getInstance("root.steplogtest");

    // Dropped, since DEBUG lies below INFO; the expected list at the end starts with the next
    // write.
    write("outside, at info");
    logger.setLogLevel(log4cplus::DEBUG_LOG_LEVEL);
    write("outside, at debug");
    {
        const RunLogLevels run;
        EXPECT_TRUE(stepLogger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL));
        EXPECT_FALSE(stepLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL));
        // Outside a run this would silence DEBUG at once. The following three writes still come
        // through because the run began at DEBUG.
        logger.setLogLevel(log4cplus::INFO_LOG_LEVEL);
        write("in the run begun at debug");
        {
            // The end of this inner run must not release the levels of the outer one, which the
            // write after the block shows.
            const RunLogLevels nested;
            write("in a nested run");
        }
        write("after the nested run");
        // Levels above DEBUG are always asked.
        logger.setLogLevel(log4cplus::ERROR_LOG_LEVEL);
        EXPECT_FALSE(stepLogger().isEnabledFor(log4cplus::WARN_LOG_LEVEL));
    }
    write("outside again, at error");
    logger.setLogLevel(log4cplus::TRACE_LOG_LEVEL);
    {
        const RunLogLevels run;
        EXPECT_TRUE(stepLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL));
        write("in the next run, at trace");
    }
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"outside, at debug", "in the run begun at debug",
                                                        "in a nested run", "after the nested run",
                                                        "in the next run, at trace"}));
}

// A run on one thread does not hold the levels for another.
TEST(StepLoggerTest, ARunHoldsOnlyOnItsThread) {
    testsupport::LogCapture log("root.steplogtest", log4cplus::DEBUG_LOG_LEVEL);
    log4cplus::Logger logger = log4cplus::Logger::getInstance("root.steplogtest");
    const RunLogLevels run;
    EXPECT_TRUE(stepLogger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL));
    logger.setLogLevel(log4cplus::INFO_LOG_LEVEL);
    // Starts as true, so the check fails unless the other thread really stores false. The join
    // comes before the read, which keeps the two threads from touching the flag at the same time.
    bool elsewhere = true;
    std::thread other([&elsewhere] { elsewhere = stepLogger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL); });
    other.join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(stepLogger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL));
}

}  // namespace
