/*
 * Runs the built program in a child process and waits for it by polling against a time limit.
 * runDrovak starts a run and hands it to finish, which collects the result; startDrovak returns
 * the running program instead, so that a test can step in before it calls finish itself.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace drovaktest {

ProgramRun runDrovak(const std::vector<std::string>& arguments, const std::string& directory) {
    StartedProgram program(DROVAK_PROGRAM, arguments, directory);
    return finish(program);
}

ProgramRun finish(StartedProgram& program) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!program.hasEnded() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked again because the loop also stops at the limit.
    if (!program.hasEnded()) {
        ADD_FAILURE() << "the run still runs after two minutes: " << program.errorsSoFar();
        program.signal(SIGKILL);
    }
    return program.wait();
}

void untilErrorsReadOrEnded(StartedProgram& program, const std::string& errors) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The text must match exactly, so a run that has already printed more is waited for until it
    // ends or the limit passes.
    while (!program.hasEnded() && program.errorsSoFar() != errors && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::unique_ptr<StartedProgram> startDrovak(const std::vector<std::string>& arguments, const std::string& directory,
                                            const std::function<void()>& inChild) {
    return std::make_unique<StartedProgram>(DROVAK_PROGRAM, arguments, directory, "", inChild);
}

std::string callEcho(const std::vector<std::string>& arguments) {
    // Arguments a and b give "Call: ", a line break, then the program, a and b, each followed by a
    // space.
    std::string echo = std::string("Call: \n") + DROVAK_PROGRAM + " ";
    for (const std::string& argument : arguments) echo += argument + " ";
    return echo + "\n";
}

}  // namespace drovaktest
