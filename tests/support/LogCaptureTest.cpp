/*
 * Logs through named log4cplus loggers while a capture is alive and compares what it kept, either
 * as level and message or as the message alone, in logging order.
 */
#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <log4cplus/loggingmacros.h>

using testsupport::LogCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(LogCapture, RecordsLinesOfTheNamedLoggerAndItsChildren) {
    LogCapture capture("root.capturetest");
    LOG4CPLUS_ERROR(log4cplus::Logger::getInstance("root.capturetest"), "first");
    // TRACE lies below the DEBUG level that log4cplus gives its root, so this arrives only if the
    // capture lowers the level.
    LOG4CPLUS_TRACE(log4cplus::Logger::getInstance("root.capturetest.child"), "second");
    LOG4CPLUS_ERROR(log4cplus::Logger::getInstance("root.other"), "not mine");
    EXPECT_THAT(capture.lines(), ElementsAre("ERROR first", "TRACE second"));
    EXPECT_THAT(capture.messages(), ElementsAre("first", "second"));
}

TEST(LogCapture, HonoursTheRequestedLevelAndRestoresTheOldOne) {
    auto logger = log4cplus::Logger::getInstance("root.capturetest.level");
    logger.setLogLevel(log4cplus::WARN_LOG_LEVEL);
    {
        // The inner scope ends the capture before the level is read again.
        LogCapture capture("root.capturetest.level", log4cplus::OFF_LOG_LEVEL);
        LOG4CPLUS_FATAL(logger, "dropped");
        EXPECT_THAT(capture.lines(), IsEmpty());
    }
    EXPECT_EQ(logger.getLogLevel(), log4cplus::WARN_LOG_LEVEL);
}
