#ifndef TESTS_DROVAK_PROGRAMRUN_H
#define TESTS_DROVAK_PROGRAMRUN_H

// The converter program run as a process of its own, as scripts run it.

#include "RunProgram.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drovaktest {

using testsupport::ProgramRun;
using testsupport::StartedProgram;

// Runs the built drovak with the arguments, from the directory.
ProgramRun runDrovak(const std::vector<std::string>& arguments, const std::string& directory);

// Starts the built drovak as runDrovak does, without waiting for it;
// `inChild` as for StartedProgram.
std::unique_ptr<StartedProgram> startDrovak(const std::vector<std::string>& arguments, const std::string& directory,
                                            const std::function<void()>& inChild = nullptr);

// The first two lines that every run prints: "Call: " and the arguments.
std::string callEcho(const std::vector<std::string>& arguments);

}  // namespace drovaktest

#endif
