#ifndef TESTS_DROVAK_PROGRAMRUN_H
#define TESTS_DROVAK_PROGRAMRUN_H

// The converter program run as a process of its own, as scripts run it.

#include "RunProgram.h"

#include <string>
#include <vector>

namespace drovaktest {

using testsupport::ProgramRun;

// Runs the built drovak with the arguments, from the directory.
ProgramRun runDrovak(const std::vector<std::string>& arguments, const std::string& directory);

// The first two lines that every run prints: "Call: " and the arguments.
std::string callEcho(const std::vector<std::string>& arguments);

}  // namespace drovaktest

#endif
