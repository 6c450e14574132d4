#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <atomic>

namespace torvel {

namespace {

std::atomic<unsigned int> slotsGiven{0};

}  // namespace

StepLogger::StepLogger(const char* name)
    : wrapped(log4cplus::Logger::getInstance(name)), slot(slotsGiven.fetch_add(1)) {}

void StepLogger::refresh(steplog::Answers& answers, std::uint32_t run) const {
    answers.run = run;
    // A logger enabled for TRACE is enabled for DEBUG, the higher level:
    // without DEBUG there is no TRACE to ask for.
    answers.debug = wrapped.isEnabledFor(log4cplus::DEBUG_LOG_LEVEL);
    answers.trace = answers.debug && wrapped.isEnabledFor(log4cplus::TRACE_LOG_LEVEL);
}

RunLogLevels::RunLogLevels() : outermost(steplog::known.run == 0) {
    if (outermost) {
        steplog::ThreadAnswers& thread = steplog::known;
        // 0 stays for "no run", also when the numbers wrap around.
        if (++thread.lastRun == 0) {
            for (steplog::Answers& answers : thread.answers) {
                answers.run = 0;
            }
            thread.lastRun = 1;
        }
        thread.run = thread.lastRun;
    }
}

RunLogLevels::~RunLogLevels() {
    if (outermost) {
        steplog::known.run = 0;
    }
}

}  // namespace torvel
