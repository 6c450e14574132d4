/*
 * Runs a program in a forked child whose standard streams are unnamed temporary files, so no pipe
 * can fill up and block either side. The constructor writes the input, forks and execs. hasEnded
 * and wait both reap the child and note it in mEnded and mStatus, so that no later signal goes to
 * a process id the system may have reused. wait turns the status into an exit code and reads the
 * output files back.
 */
#include "RunProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// An unnamed file for one stream of the child; written or read back from
// the start.
class CapturedStream {
public:
    CapturedStream() : file(std::tmpfile()) {}
    ~CapturedStream() {
        if (file != nullptr) std::fclose(file);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    int descriptor() const { return file != nullptr ? fileno(file) : -1; }
    // Leaves the file at its start, for the child to read.
    void write(const std::string& content) {
        std::fwrite(content.data(), 1, content.size(), file);
        // Buffered bytes would be invisible to the child, which reads through the descriptor.
        std::fflush(file);
        std::rewind(file);
    }
    // The content so far. The child shares the file's offset, so it is read
    // without moving it.
    std::string text() const {
        std::string content;
        if (file == nullptr) return content;
        char buffer[4096];
        ssize_t read;
        // Each read starts after the bytes gathered so far: 5000 bytes come as 4096, then 904,
        // then 0 ends the loop.
        while ((read = ::pread(descriptor(), buffer, sizeof buffer, off_t(content.size()))) > 0) {
            content.append(buffer, std::size_t(read));
        }
        return content;
    }

private:
    std::FILE* file;
};

}  // namespace

struct StartedProgram::Streams {
    CapturedStream in, out, err;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const std::string& input) {
    return StartedProgram(program, arguments, directory, input).wait();
}

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& directory, const std::string& input,
                               const std::function<void()>& inChild)
    : mStreams(std::make_unique<Streams>()) {
    CapturedStream& in = mStreams->in;
    CapturedStream& out = mStreams->out;
    CapturedStream& err = mStreams->err;
    if (in.descriptor() >= 0) in.write(input);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must not change from here on.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    mChild = fork();
    if (mChild == 0) {
        if (in.descriptor() < 0 || out.descriptor() < 0 || err.descriptor() < 0 || chdir(directory.c_str()) != 0 ||
            dup2(in.descriptor(), 0) < 0 || dup2(out.descriptor(), 1) < 0 || dup2(err.descriptor(), 2) < 0) {
            // _exit skips the exit handlers and stdio buffers copied from the parent.
            _exit(126);
        }
        if (inChild) inChild();
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Counting a failed fork as ended keeps signal from calling kill with -1, which addresses
    // every process it may reach.
    if (mChild < 0) mEnded = true;
}

StartedProgram::~StartedProgram() {
    if (hasEnded()) return;
    signal(SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    wait();
}

void StartedProgram::signal(int number) {
    if (!hasEnded()) ::kill(mChild, number);
}

bool StartedProgram::hasEnded() {
    if (!mEnded && waitpid(mChild, &mStatus, WNOHANG) == mChild) mEnded = true;
    return mEnded;
}

std::string StartedProgram::errorsSoFar() const { return mStreams->err.text(); }

ProgramRun StartedProgram::wait() {
    if (mChild < 0) return {-1, "", ""};
    if (!mEnded) {
        pid_t ended;
        do {
            ended = waitpid(mChild, &mStatus, 0);
        } while (ended < 0 && errno == EINTR);
        mEnded = true;
        if (ended != mChild) return {-1, "", ""};
    }
    // A child killed by SIGKILL, signal 9, gives 137.
    const int exitCode = WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : 128 + WTERMSIG(mStatus);
    return {exitCode, mStreams->out.text(), mStreams->err.text()};
}

}  // namespace testsupport
