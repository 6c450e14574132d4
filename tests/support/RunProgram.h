#pragma once

// A program run as a process of its own, as scripts run it.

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
// directory, with standard input closed, and waits for it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory);

}  // namespace testsupport
