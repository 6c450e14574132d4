#include "ProgramRun.h"

#include "OutputFiles.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace drovaktest {

ProgramRun runDrovak(const std::vector<std::string>& arguments, const std::string& directory) {
    TempFolder streams;
    const std::string outPath = streams.file("out"), errPath = streams.file("err");
    std::vector<std::string> words{DROVAK_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(directory.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return {-1, "", ""};
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {exitCode, readFile(outPath), readFile(errPath)};
}

std::string callEcho(const std::vector<std::string>& arguments) {
    std::string echo = std::string("Call: \n") + DROVAK_PROGRAM + " ";
    for (const std::string& argument : arguments) echo += argument + " ";
    return echo + "\n";
}

}  // namespace drovaktest
