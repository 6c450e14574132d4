#ifndef TESTS_DROVAK_PROGRAMRUN_H
#define TESTS_DROVAK_PROGRAMRUN_H

// The converter program run as a process of its own, as scripts run it.

#include "RunProgram.h"

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drovaktest {

using testsupport::ProgramRun;
using testsupport::StartedProgram;

// Runs the built drovak with the arguments, from the directory, as
// finish waits for it.
ProgramRun runDrovak(const std::vector<std::string>& arguments, const std::string& directory);

// Starts the built drovak as runDrovak does, without waiting for it;
// `inChild` as for StartedProgram.
std::unique_ptr<StartedProgram> startDrovak(const std::vector<std::string>& arguments, const std::string& directory,
                                            const std::function<void()>& inChild = nullptr);

// Waits for the program's end; one that still runs after two minutes is
// taken to run for ever: it is killed and the test fails.
ProgramRun finish(StartedProgram& program);

// Waits until the program's standard error reads `errors` (such as the
// line of a run that waits for a lock), or it has ended, for two minutes
// at most.
void untilErrorsReadOrEnded(StartedProgram& program, const std::string& errors);

// A file descriptor that a test holds while the program runs, closed with
// the object.
class Held {
public:
    Held() = default;
    ~Held() { reset(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void reset(int descriptor = -1) {
        if (mDescriptor >= 0) ::close(mDescriptor);
        mDescriptor = descriptor;
    }
    int get() const { return mDescriptor; }

private:
    int mDescriptor = -1;
};

// The first two lines that every run prints: "Call: " and the arguments.
std::string callEcho(const std::vector<std::string>& arguments);

}  // namespace drovaktest

#endif
