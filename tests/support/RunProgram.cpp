#include "RunProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// An unnamed file for one stream of the child; read back from the start.
class CapturedStream {
public:
    CapturedStream() : file(std::tmpfile()) {}
    ~CapturedStream() {
        if (file != nullptr) std::fclose(file);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    int descriptor() const { return file != nullptr ? fileno(file) : -1; }
    std::string text() const {
        std::string content;
        if (file == nullptr) return content;
        std::rewind(file);
        char buffer[4096];
        std::size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, read);
        return content;
    }

private:
    std::FILE* file;
};

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory) {
    CapturedStream out, err;
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0 || out.descriptor() < 0 || err.descriptor() < 0 || chdir(directory.c_str()) != 0 ||
            dup2(in, 0) < 0 || dup2(out.descriptor(), 1) < 0 || dup2(err.descriptor(), 2) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return {-1, "", ""};
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {exitCode, out.text(), err.text()};
}

}  // namespace testsupport
