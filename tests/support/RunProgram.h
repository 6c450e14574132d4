#pragma once

// A program run as a process of its own, as scripts run it.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
    // 128 + the signal when the process was killed by one; -1 when it could
    // not be started.
    int exitCode;
    std::string out;
    std::string err;
};

// Runs `program` with the arguments (argv[0] is `program` itself) from the
// directory, with `input` as the whole of its standard input, and waits for
// it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const std::string& input = "");

// A program started as by runProgram that runs while the test goes on, to be
// stopped or waited for. One that still runs when the object ends is killed.
class StartedProgram {
public:
    // `inChild`, when given, runs in the new process just before the program
    // takes it over (to set limits, for instance).
    StartedProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory,
                   const std::string& input = "", const std::function<void()>& inChild = nullptr);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Sends the signal, unless the program has ended.
    void signal(int number);
    // Whether the program has ended, without waiting for it.
    bool hasEnded();
    // What the program has written on standard error so far.
    std::string errorsSoFar() const;
    // Waits for the end of the program.
    ProgramRun wait();

private:
    struct Streams;

    std::unique_ptr<Streams> mStreams;
    pid_t mChild;
    // Whether mStatus holds the child's end.
    bool mEnded = false;
    int mStatus = 0;
};

}  // namespace testsupport
