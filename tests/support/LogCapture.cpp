/*
 * Collects log events in memory by hanging an appender on a named logger for the lifetime of a
 * guard object. The constructor attaches it and sets the level; log calls then reach append, which
 * stores each event under a mutex. The readers work on copies taken under that mutex, so logging
 * may continue meanwhile.
 */
#include "LogCapture.h"

#include <log4cplus/appender.h>
#include <log4cplus/loglevel.h>
#include <log4cplus/spi/loggingevent.h>

#include <mutex>

namespace testsupport {

class CaptureAppender : public log4cplus::Appender {
public:
    // log4cplus needs this call in the most derived destructor, because it reaches the virtual
    // close().
    ~CaptureAppender() override { destructorImpl(); }
    void close() override {}

    std::vector<std::pair<log4cplus::LogLevel, std::string>> events() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvents;
    }
    std::vector<std::string> files() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFiles;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.clear();
        mFiles.clear();
    }

protected:
    // Both vectors grow under one lock, so index i names the same event in each.
    void append(const log4cplus::spi::InternalLoggingEvent& event) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.emplace_back(event.getLogLevel(), event.getMessage());
        mFiles.push_back(event.getFile());
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::pair<log4cplus::LogLevel, std::string>> mEvents;
    std::vector<std::string> mFiles;
};

LogCapture::LogCapture(const std::string& loggerName, log4cplus::LogLevel level)
    : mLogger(log4cplus::Logger::getInstance(loggerName)),
      mOldLevel(mLogger.getLogLevel()),
      mCapture(new CaptureAppender) {
    mAppender = log4cplus::SharedAppenderPtr(mCapture);
    mLogger.addAppender(mAppender);
    mLogger.setLogLevel(level);
}

LogCapture::~LogCapture() {
    mLogger.removeAppender(mAppender);
    // The saved value is the logger's own level, so one that was unset goes back to inheriting
    // from its parent.
    mLogger.setLogLevel(mOldLevel);
}

std::vector<std::string> LogCapture::lines() const {
    std::vector<std::string> out;
    // The loop keeps the returned temporary alive until it ends.
    for (const auto& [level, message] : mCapture->events()) {
        out.push_back(log4cplus::getLogLevelManager().toString(level) + " " + message);
    }
    return out;
}

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    for (const auto& event : mCapture->events()) out.push_back(event.second);
    return out;
}

std::vector<std::string> LogCapture::files() const { return mCapture->files(); }

void LogCapture::clear() { mCapture->clear(); }

}  // namespace testsupport
