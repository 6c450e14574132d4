// Two runs of one job take turns: a run waits, saying so once, for the run
// that holds the lock of its result file, before it reads the record file,
// and gives the lock up, lock file and all, when it has written its result.

#include "OutputFiles.h"
#include "ProgramRun.h"

#include "drovak/RunLock.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

using drovaktest::ProgramRun;
using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

const char* const kRecords =
    "#TYPE\nSMV\n#MODEL\ntwo_state.xml:\n#BASEFOLDER\nir\n#INTERMEDIATE\n#LABEL_MAP\nfailed:down\n"
    "#PROPERTY_MAP\n((PU [0, 3]) (tt) (failed)):1\n#RECORDS\n";
const char* const kResult = "#INTERMEDIATE\nfailed:rudiz2uve_1\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n";

class RunLockTest : public testing::Test {
protected:
    RunLockTest() {
        fs::create_directory(root.file("job"));
        fs::copy_file(std::string(INPUT_FIXTURES_DIR) + "/two_state.xml", root.file("job/two_state.xml"));
        writeFile(root.file("job/property_checking_record.txt"), kRecords);
    }

    TempFolder root;
};

// Returns once the process waits in the system for a FIFO to be opened at
// its other end, where the system tells; after a while in any case.
void waitForAFifosReader(pid_t process) {
    const std::string wchan = "/proc/" + std::to_string(process) + "/wchan";
    for (int tries = 0; tries < 1000 && readFile(wchan) != "wait_for_partner"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(RunLockTest, ASecondRunWaitsForTheFirst) {
    const struct {
        std::vector<std::string> arguments;
        // The result file and what the lock is taken on, in the job.
        std::string resultFile;
        std::string locked;
    } cases[] = {
        {{}, "property_checking_conversion_result.txt", "property_checking_conversion_result.txt.lock"},
        {{"--results-file", "out/result.txt"}, "out/result.txt", "out/result.txt.lock"},
        // No lock file beside a FIFO (nor among the devices): the working
        // directory itself is locked.
        {{"--results-file", "fifo"}, "fifo", ""},
        // The longest names the system takes get a lock file too.
        {{"--results-file", std::string(NAME_MAX, 'r')},
         std::string(NAME_MAX, 'r'),
         drovak::RunLock::lockFileOf(std::string(NAME_MAX, 'r'))},
    };
    fs::create_directory(root.file("job/out"));
    ASSERT_EQ(::mkfifo(root.file("job/fifo").c_str(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resultFile);
        // The other run's lock, as the converter takes it.
        const std::string locked = c.locked.empty() ? "job" : "job/" + c.locked;
        const int lock =
            ::open(root.file(locked).c_str(), O_RDONLY | O_CLOEXEC | (c.locked.empty() ? 0 : O_CREAT), 0666);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        std::vector<std::string> arguments{"-d", "job", "-p", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = drovaktest::startDrovak(arguments, root.path());
        const std::string waiting = "Waiting for another run to release " + locked + "\n";
        while (!run->hasEnded() && run->errorsSoFar() != waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(run->hasEnded()) << run->wait().err;

        // What the other run recorded is read once the lock is given up.
        writeFile(root.file("job/property_checking_record.txt"), kRecords + std::string("1,1,dot, \n"));
        const int fifo = ::open(root.file("job/fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifo, 0);
        ::close(lock);
        const ProgramRun result = run->wait();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, waiting);
        const std::string expected = kResult + std::string("1,1,dot, \n");
        if (c.resultFile == "fifo") {
            std::string text(expected.size() + 1, '\0');
            const ssize_t length = ::read(fifo, &text[0], text.size());
            text.resize(length > 0 ? std::size_t(length) : 0);
            EXPECT_EQ(text, expected);
        } else {
            EXPECT_EQ(readFile(root.file("job/" + c.resultFile)), expected);
            // The other run made the lock file: it is not this run's to
            // remove.
            EXPECT_TRUE(fs::is_regular_file(root.file(locked)));
        }
        ::close(fifo);
        writeFile(root.file("job/property_checking_record.txt"), kRecords);
    }
}

TEST(RunLockFileTest, NamedAfterTheResultFileWithinTheLengthOfAName) {
    EXPECT_EQ(drovak::RunLock::lockFileOf("job/result.txt"), "job/result.txt.lock");
    EXPECT_EQ(drovak::RunLock::lockFileOf("result.txt"), "result.txt.lock");
    const std::string fits(NAME_MAX - 5, 'r');
    EXPECT_EQ(drovak::RunLock::lockFileOf("job/" + fits), "job/" + fits + ".lock");
    std::vector<std::string> names;
    for (const std::size_t length : {std::size_t(NAME_MAX - 4), std::size_t(NAME_MAX - 1), std::size_t(NAME_MAX)}) {
        for (const char last : {'a', 'b'}) {
            const std::string name = std::string(length - 1, 'r') + last;
            const std::string lock = drovak::RunLock::lockFileOf("job/" + name);
            SCOPED_TRACE(lock);
            EXPECT_EQ(lock.size(), std::string("job/").size() + NAME_MAX);
            EXPECT_EQ(lock.substr(0, 14), "job/rrrrrrrrrr");
            EXPECT_EQ(lock.substr(lock.size() - 5), ".lock");
            names.push_back(lock);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    // The same in every run: the digits come from the name alone.
    const std::size_t kept = NAME_MAX - std::string(".12345678.lock").size();
    EXPECT_EQ(drovak::RunLock::lockFileOf("job/" + std::string(NAME_MAX, 'r')),
              "job/" + std::string(kept, 'r') + ".e7b32a35.lock");
    EXPECT_EQ(drovak::RunLock::lockFileOf(std::string(NAME_MAX - 1, 'r') + 'a'),
              std::string(kept, 'r') + ".d4b30c4c.lock");
}

TEST_F(RunLockTest, OnlyALockFileThatTheRunMadeIsRemoved) {
    // The lock of a run that was killed went with it; its file stays, and is
    // taken over. A run removes only the lock file that it made: one that
    // stood there before may be anybody's.
    const std::string lock = root.file("job/property_checking_conversion_result.txt.lock");
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "left by a killed run" : "made by the run");
        if (before) writeFile(lock, "");
        const ProgramRun result = drovaktest::runDrovak({"-d", "job", "-p", "1"}, root.path());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(readFile(root.file("job/property_checking_conversion_result.txt")), kResult);
        EXPECT_EQ(fs::exists(lock), before);
        fs::remove(lock);
    }
}

TEST_F(RunLockTest, ALockThatCannotBeTakenIsSaid) {
    // The run goes on, converting as ever, and leaves what stands at the
    // lock's path as it was.
    const std::string lock = "job/property_checking_conversion_result.txt.lock";
    const struct {
        const char* what;
        std::string why;
    } cases[] = {
        {"link to a file", "is a symbolic link"},
        {"link that points nowhere", "is a symbolic link"},
        {"folder", "is not a regular file"},
        {"FIFO", "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        if (what == "link to a file") {
            writeFile(root.file("elsewhere"), "");
            fs::create_symlink("../elsewhere", root.file(lock));
        } else if (what == "link that points nowhere") {
            fs::create_symlink("../gone", root.file(lock));
        } else if (what == "folder") {
            fs::create_directory(root.file(lock));
        } else {
            ASSERT_EQ(::mkfifo(root.file(lock).c_str(), 0600), 0);
        }
        const fs::file_type before = fs::symlink_status(root.file(lock)).type();
        // Nothing is opened there: a writer waiting for a FIFO's reader goes
        // on waiting.
        pid_t writer = -1;
        if (what == "FIFO") {
            writer = ::fork();
            if (writer == 0) {
                ::open(root.file(lock).c_str(), O_WRONLY | O_CLOEXEC);
                ::_exit(0);
            }
            waitForAFifosReader(writer);
        }
        const ProgramRun result = drovaktest::runDrovak({"-d", "job", "-p", "1"}, root.path());
        if (writer > 0) {
            int status = 0;
            EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the converter opened the FIFO";
            const int reader = ::open(root.file(lock).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ::waitpid(writer, &status, 0);
            ::close(reader);
        }
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "Could not lock " + lock + ": " + c.why + "; the run goes on without a lock\n");
        EXPECT_EQ(readFile(root.file("job/property_checking_conversion_result.txt")), kResult);
        EXPECT_EQ(fs::symlink_status(root.file(lock)).type(), before);
        EXPECT_FALSE(fs::exists(root.file("gone")));
        fs::remove(root.file(lock));
    }
}

}  // namespace
