#include "ProgramRun.h"

namespace drovaktest {

ProgramRun runDrovak(const std::vector<std::string>& arguments, const std::string& directory) {
    return testsupport::runProgram(DROVAK_PROGRAM, arguments, directory);
}

std::unique_ptr<StartedProgram> startDrovak(const std::vector<std::string>& arguments, const std::string& directory,
                                            const std::function<void()>& inChild) {
    return std::make_unique<StartedProgram>(DROVAK_PROGRAM, arguments, directory, "", inChild);
}

std::string callEcho(const std::vector<std::string>& arguments) {
    std::string echo = std::string("Call: \n") + DROVAK_PROGRAM + " ";
    for (const std::string& argument : arguments) echo += argument + " ";
    return echo + "\n";
}

}  // namespace drovaktest
