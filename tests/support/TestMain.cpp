#include <gtest/gtest.h>
#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

// log4cplus is initialised once per test binary; the root logger gets a
// silent appender so that code under test may log without console noise.
int main(int argc, char** argv) {
    log4cplus::Initializer initializer;
    log4cplus::Logger::getRoot().addAppender(
        log4cplus::SharedAppenderPtr(new log4cplus::NullAppender));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
