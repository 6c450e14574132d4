// Two runs of one job take turns: a run waits, saying so once, for the run
// that holds the lock of its result file, before it reads the record file,
// and gives the lock up, lock file and all, when it has written its result.
// Nobody who may not write the result file can hold the lock: the lock file
// is open to those alone who may, and one found open to others is not
// locked.

#include "OtherUsers.h"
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
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using drovaktest::Held;
using drovaktest::ProgramRun;
using drovaktest::TempFolder;
using drovaktest::User;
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
        // The longest names the system takes get a lock file too.
        {{"--results-file", std::string(NAME_MAX, 'r')},
         std::string(NAME_MAX, 'r'),
         drovak::RunLock::lockFileOf(std::string(NAME_MAX, 'r'))},
    };
    fs::create_directory(root.file("job/out"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resultFile);
        // The other run's lock, as the converter takes it.
        const std::string locked = "job/" + c.locked;
        const int lock = ::open(root.file(locked).c_str(), O_RDONLY | O_CLOEXEC | O_CREAT, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        std::vector<std::string> arguments{"-d", "job", "-p", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = drovaktest::startDrovak(arguments, root.path());
        const std::string waiting = "Waiting for another run to release " + locked + "\n";
        drovaktest::untilErrorsReadOrEnded(*run, waiting);
        ASSERT_FALSE(run->hasEnded()) << run->wait().err;

        // What the other run recorded is read once the lock is given up.
        writeFile(root.file("job/property_checking_record.txt"), kRecords + std::string("1,1,dot, \n"));
        ::close(lock);
        const ProgramRun result = drovaktest::finish(*run);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, waiting);
        EXPECT_EQ(readFile(root.file("job/" + c.resultFile)), kResult + std::string("1,1,dot, \n"));
        // The other run made the lock file: it is not this run's to remove.
        EXPECT_TRUE(fs::is_regular_file(root.file(locked)));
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

// Opens the FIFO for writing once the run opens it for reading; -1 when the
// run ended first.
int writerOnceRead(const std::string& fifo, drovaktest::StartedProgram& run) {
    for (;;) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::fcntl(writer, F_SETFL, 0);
            return writer;
        }
        if (errno != ENXIO || run.hasEnded()) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Writes the text to the writer and closes it.
bool writeAndClose(int writer, const std::string& text) {
    const bool written = ::write(writer, text.data(), text.size()) == ssize_t(text.size());
    ::close(writer);
    return written;
}

const std::string kLockFile = "job/property_checking_conversion_result.txt.lock";
const std::string kWaiting = "Waiting for another run to release " + kLockFile + "\n";

TEST_F(RunLockTest, OnlyALockFileThatTheRunMadeIsRemoved) {
    // The lock of a run that was killed went with it; its file stays, and is
    // taken over. A run removes only the lock file that it made, and only
    // while it is empty, also when a reader ends the process with exit: one
    // that stood there before may be anybody's, and one with text in it is
    // no lock file.
    const std::string lock = root.file(kLockFile);
    const std::string records = root.file("job/property_checking_record.txt");
    // The reader of this fault tree, which has no rate for "battery", ends
    // the process with exit(1).
    fs::copy_file(std::string(INPUT_FIXTURES_DIR) + "/power_supply.xml", root.file("job/power.xml"));
    writeFile(root.file("job/power.rates_map"), "generator: 0.5\n");
    const std::string exitingRecords =
        "#TYPE\nDFT\n#MODEL\npower.xml:\npower.rates_map:\n#BASEFOLDER\nir\n#INTERMEDIATE\n#LABEL_MAP\n"
        "power:power_lost\n#PROPERTY_MAP\n((PU [0, 2]) (tt) (power)):1\n#RECORDS\n";
    // The run reads the record file from a FIFO once it holds the lock, so
    // that the test can write into the lock file meanwhile.
    fs::remove(records);
    ASSERT_EQ(::mkfifo(records.c_str(), 0600), 0);
    const struct {
        const char* what;
        bool before;
        bool text;
        bool exits;
    } cases[] = {
        {"made by the run", false, false, false},
        {"left by a killed run", true, false, false},
        {"made by the run, with text written into it meanwhile", false, true, false},
        {"made by the run, which ends by exit", false, false, true},
        {"left by a killed run, the run ending by exit", true, false, true},
        {"made by the run, with text written into it, which ends by exit", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) {
            writeFile(lock, "");
            ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
        }
        const auto run = drovaktest::startDrovak({"-d", "job", "-p", "1"}, root.path());
        const int writer = writerOnceRead(records, *run);
        ASSERT_GE(writer, 0) << drovaktest::finish(*run).err;
        if (c.text) writeFile(lock, "text\n");
        ASSERT_TRUE(writeAndClose(writer, c.exits ? exitingRecords : kRecords));
        const ProgramRun result = drovaktest::finish(*run);
        EXPECT_EQ(result.exitCode, c.exits ? 1 : 0);
        EXPECT_EQ(result.err, "");
        if (!c.exits) {
            EXPECT_EQ(readFile(root.file("job/property_checking_conversion_result.txt")), kResult);
        }
        EXPECT_EQ(fs::exists(lock), c.before || c.text);
        if (c.text) {
            EXPECT_EQ(readFile(lock), "text\n");
        }
        fs::remove(lock);
    }
}

TEST_F(RunLockTest, ALockThatCannotBeTakenIsSaid) {
    // The run goes on, converting as ever, and leaves what stands at the
    // lock's path as it was. One that others could hold is not locked, so
    // that they cannot make the run wait.
    const std::string lock = kLockFile;
    const std::string result = root.file("job/property_checking_conversion_result.txt");
    const struct {
        const char* what;
        std::string why;
    } cases[] = {
        {"link to a file", "is a symbolic link"},
        {"link that points nowhere", "is a symbolic link"},
        // A lock that is not held is none of the run's files.
        {"link to the record file", "is a symbolic link"},
        {"folder", "is not a regular file"},
        {"FIFO", "is not a regular file"},
        {"file that others may open", "others may open it but not write the result file"},
        {"file that its group may open", "its group may open it but not write the result file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only its owner may write the result file.
        writeFile(result, "old\n");
        ASSERT_EQ(::chmod(result.c_str(), 0644), 0);
        const std::string what = c.what;
        Held held;
        if (what == "link to a file") {
            writeFile(root.file("elsewhere"), "");
            fs::create_symlink("../elsewhere", root.file(lock));
        } else if (what == "link that points nowhere") {
            fs::create_symlink("../gone", root.file(lock));
        } else if (what == "link to the record file") {
            fs::create_symlink("property_checking_record.txt", root.file(lock));
        } else if (what == "folder") {
            fs::create_directory(root.file(lock));
        } else if (what == "FIFO") {
            ASSERT_EQ(::mkfifo(root.file(lock).c_str(), 0600), 0);
        } else {
            // Held by another user: a run that locks it waits.
            writeFile(root.file(lock), "");
            ASSERT_EQ(::chmod(root.file(lock).c_str(), what == "file that others may open" ? 0644 : 0640), 0);
            held.reset(::open(root.file(lock).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(held.get(), LOCK_SH), 0);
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
        const ProgramRun run = drovaktest::runDrovak({"-d", "job", "-p", "1"}, root.path());
        if (writer > 0) {
            int status = 0;
            EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the converter opened the FIFO";
            const int reader = ::open(root.file(lock).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ::waitpid(writer, &status, 0);
            ::close(reader);
        }
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "Could not lock " + lock + ": " + c.why + "; the run goes on without a lock\n");
        EXPECT_EQ(readFile(result), kResult);
        EXPECT_EQ(readFile(root.file("job/property_checking_record.txt")), kRecords);
        EXPECT_EQ(fs::symlink_status(root.file(lock)).type(), before);
        EXPECT_FALSE(fs::exists(root.file("gone")));
        fs::remove(root.file(lock));
    }
}

TEST_F(RunLockTest, LockFileThatAUserWhoMayNotWriteTheResultFileCouldHoldIsNotLocked) {
    // The lock file stands there before the run, held by the test: a run
    // that locks it says that it waits.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files other owners";
    const User nobody = drovaktest::nobody();
    using drovaktest::AclEntry;
    using drovaktest::kNoId;
    const std::vector<AclEntry> nobodyMayRead{{drovaktest::kAclOwner, 6, kNoId},
                                              {drovaktest::kAclUser, 4, nobody.uid},
                                              {drovaktest::kAclGroup, 0, kNoId},
                                              {drovaktest::kAclMask, 4, kNoId},
                                              {drovaktest::kAclOther, 0, kNoId}};
    const struct {
        const char* what;
        User lockOwner;
        mode_t lockMode;
        std::vector<AclEntry> lockAcl;
        User resultOwner;
        mode_t resultMode;
        // Empty where the lock file is locked.
        std::string why;
    } cases[] = {
        {"another user's, beside a file that only its owner may write", nobody, 0600, {}, {0, 0}, 0644,
         "belongs to " + drovaktest::userText(nobody.uid) + ", who may not write the result file"},
        {"another user's, beside a file that others may write", nobody, 0600, {}, {0, 0}, 0646, ""},
        {"the result file's owner's", {12001, 12001}, 0600, {}, {12001, 12100}, 0644, ""},
        {"open to a group that may not write the result file", {0, 12200}, 0660, {}, {0, 12100}, 0664,
         "its group may open it but not write the result file"},
        {"open to the group that may write the result file", {0, 12100}, 0660, {}, {0, 12100}, 0664, ""},
        {"open to another user by its ACL", {0, 0}, 0640, nobodyMayRead, {0, 0}, 0644,
         "its access control list may let users open it who may not write the result file"},
    };
    const std::string lock = root.file(kLockFile);
    const std::string result = root.file("job/property_checking_conversion_result.txt");
    unsigned skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.lockAcl.empty() && !drovaktest::keepsAcls(root.path())) {
            ++skipped;
            continue;
        }
        writeFile(result, "old\n");
        ASSERT_EQ(::chown(result.c_str(), c.resultOwner.uid, c.resultOwner.gid), 0);
        ASSERT_EQ(::chmod(result.c_str(), c.resultMode), 0);
        writeFile(lock, "");
        ASSERT_EQ(::chown(lock.c_str(), c.lockOwner.uid, c.lockOwner.gid), 0);
        ASSERT_EQ(::chmod(lock.c_str(), c.lockMode), 0);
        if (!c.lockAcl.empty()) {
            ASSERT_TRUE(drovaktest::setAcl(lock, c.lockAcl));
        }
        Held held;
        held.reset(::open(lock.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(held.get(), LOCK_SH), 0);
        const auto run = drovaktest::startDrovak({"-d", "job", "-p", "1"}, root.path());
        drovaktest::untilErrorsReadOrEnded(*run, kWaiting);
        held.reset();
        const ProgramRun ended = drovaktest::finish(*run);
        EXPECT_EQ(ended.exitCode, 0);
        EXPECT_EQ(ended.err, c.why.empty() ? kWaiting
                                           : "Could not lock " + kLockFile + ": " + c.why +
                                                 "; the run goes on without a lock\n");
        EXPECT_EQ(readFile(result), kResult);
        EXPECT_TRUE(fs::exists(lock));
        fs::remove(lock);
    }
    if (skipped > 0) GTEST_SKIP() << skipped << " cases need a file system that keeps ACLs";
}

TEST(RunLockRightsTest, MadeLockFileIsOpenOnlyToThoseWhoMayWriteTheResultFile) {
    // Looked at while the run holds it: the run reads its record file from
    // a FIFO once it holds the lock.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files other owners and to act as their users";
    const auto made = TempFolder::forEveryUser();
    if (!made->isUsable()) GTEST_SKIP() << drovaktest::noFolderForEveryUser();
    const TempFolder& root = *made;
    const User owner{12001, 12100};
    const std::vector<User> users{owner, {12003, 12100}, {12004, 12200}, drovaktest::nobody()};
    const gid_t ownGroup = ::getegid();
    const struct {
        const char* what;
        // No result file for a mode of 0.
        User resultOwner;
        mode_t resultMode;
        mode_t umask;
        // The job folder gives new files its group, 12100, when set.
        bool groupFolder;
        User lockOwner;
        mode_t lockMode;
    } cases[] = {
        {"result file that only its owner may write", {0, 0}, 0644, 022, false, {0, 0}, 0600},
        {"result file that its group may write", owner, 0664, 022, false, owner, 0660},
        {"result file that others may write", owner, 0646, 022, false, owner, 0606},
        {"new result file that only its owner may write", {0, 0}, 0, 022, false, {0, ownGroup}, 0600},
        {"new result file that its group may write", {0, 0}, 0, 002, false, {0, ownGroup}, 0660},
        {"new result file of the folder's group", {0, 0}, 0, 002, true, {0, 12100}, 0660},
    };
    const std::string job = root.file("job");
    const std::string records = job + "/property_checking_record.txt";
    const std::string result = job + "/property_checking_conversion_result.txt";
    const std::string lock = job + "/property_checking_conversion_result.txt.lock";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(job);
        fs::create_directory(job);
        ASSERT_EQ(::chown(job.c_str(), 0, c.groupFolder ? 12100 : 0), 0);
        ASSERT_EQ(::chmod(job.c_str(), c.groupFolder ? 02755 : 0755), 0);
        fs::copy_file(std::string(INPUT_FIXTURES_DIR) + "/two_state.xml", job + "/two_state.xml");
        ASSERT_EQ(::mkfifo(records.c_str(), 0600), 0);
        if (c.resultMode != 0) {
            writeFile(result, "old\n");
            ASSERT_EQ(::chown(result.c_str(), c.resultOwner.uid, c.resultOwner.gid), 0);
            ASSERT_EQ(::chmod(result.c_str(), c.resultMode), 0);
        }
        const mode_t mask = c.umask;
        const auto run = drovaktest::startDrovak({"-d", "job", "-p", "1"}, root.path(), [mask] { ::umask(mask); });
        const int writer = writerOnceRead(records, *run);
        ASSERT_GE(writer, 0) << drovaktest::finish(*run).err;
        struct stat status;
        ASSERT_EQ(::stat(lock.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.lockOwner.uid);
        EXPECT_EQ(status.st_gid, c.lockOwner.gid);
        EXPECT_EQ(status.st_mode & 07777, c.lockMode) << std::oct << (status.st_mode & 07777);
        std::vector<unsigned> lockRights;
        for (const User& user : users) lockRights.push_back(drovaktest::rightsOf(lock, user));
        ASSERT_TRUE(writeAndClose(writer, kRecords));
        const ProgramRun ended = drovaktest::finish(*run);
        EXPECT_EQ(ended.exitCode, 0);
        EXPECT_EQ(ended.err, "");
        ASSERT_EQ(readFile(result), kResult);
        // Whoever may open the lock file may write the result file.
        for (std::size_t i = 0; i < users.size(); ++i) {
            const bool opens = (lockRights[i] & 6) != 0;
            const bool writes = (drovaktest::rightsOf(result, users[i]) & 2) != 0;
            EXPECT_TRUE(!opens || writes) << "user " << users[i].uid;
        }
    }
}

TEST(RunLockRightsTest, RunsOfUsersWhoMayAllWriteTheResultFileTakeTurns) {
    // The result file is root's, and others may write it. The first run
    // holds the lock while it waits for its record file, which it reads
    // from a FIFO.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the converter as another user";
    const auto made = TempFolder::forEveryUser();
    if (!made->isUsable()) GTEST_SKIP() << drovaktest::noFolderForEveryUser();
    const TempFolder& root = *made;
    const User nobody = drovaktest::nobody();
    const std::function<void()> asRoot = nullptr;
    const std::function<void()> asNobody = [nobody] { drovaktest::become(nobody); };
    const std::string job = root.file("job");
    const std::string records = job + "/property_checking_record.txt";
    const std::string result = job + "/property_checking_conversion_result.txt";
    // The intermediate file in the job, which both may write.
    const std::string recordText =
        std::regex_replace(std::string(kRecords), std::regex("#BASEFOLDER\nir\n"), "#BASEFOLDER\n.\n");
    for (const bool nobodyFirst : {true, false}) {
        SCOPED_TRACE(nobodyFirst ? "nobody first" : "root first");
        fs::remove_all(job);
        fs::create_directory(job);
        ASSERT_EQ(::chmod(job.c_str(), 0777), 0);
        fs::copy_file(std::string(INPUT_FIXTURES_DIR) + "/two_state.xml", job + "/two_state.xml");
        ASSERT_EQ(::chmod((job + "/two_state.xml").c_str(), 0644), 0);
        ASSERT_EQ(::mkfifo(records.c_str(), 0600), 0);
        ASSERT_EQ(::chmod(records.c_str(), 0666), 0);
        // Files that both may write.
        for (const char* file : {"property_checking_conversion_result.txt", "rudiz2uve_1.tra", "rudiz2uve_1.lab",
                                 "rudiz2uve_1.init", "rudiz2uve_1.ir"}) {
            writeFile(job + "/" + file, "old\n");
            ASSERT_EQ(::chmod((job + "/" + file).c_str(), 0666), 0);
        }
        const auto first = drovaktest::startDrovak({"-d", "job", "-p", "1"}, root.path(), nobodyFirst ? asNobody : asRoot);
        int writer = writerOnceRead(records, *first);
        ASSERT_GE(writer, 0) << drovaktest::finish(*first).err;
        const auto second =
            drovaktest::startDrovak({"-d", "job", "-p", "1"}, root.path(), nobodyFirst ? asRoot : asNobody);
        drovaktest::untilErrorsReadOrEnded(*second, kWaiting);
        EXPECT_FALSE(second->hasEnded());
        ASSERT_TRUE(writeAndClose(writer, recordText));
        const ProgramRun firstEnded = drovaktest::finish(*first);
        writer = writerOnceRead(records, *second);
        ASSERT_GE(writer, 0) << drovaktest::finish(*second).err;
        ASSERT_TRUE(writeAndClose(writer, recordText));
        const ProgramRun secondEnded = drovaktest::finish(*second);
        EXPECT_EQ(firstEnded.exitCode, 0);
        EXPECT_EQ(firstEnded.err, "");
        EXPECT_EQ(secondEnded.exitCode, 0);
        EXPECT_EQ(secondEnded.err, kWaiting);
        EXPECT_EQ(readFile(result), kResult);
    }
}

TEST_F(RunLockTest, ResultFileThatIsADeviceOrAFifoGetsNoLock) {
    // Nothing is locked, not even the working directory, which anyone who
    // may list it could hold: the test holds it.
    ASSERT_EQ(::mkfifo(root.file("job/fifo").c_str(), 0600), 0);
    Held folder;
    folder.reset(::open(root.file("job").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(folder.get(), LOCK_SH), 0);
    for (const std::string resultFile : {"fifo", "/dev/null"}) {
        SCOPED_TRACE(resultFile);
        Held reader;
        reader.reset(::open(root.file("job/fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        const std::string path = resultFile == "fifo" ? "job/fifo" : resultFile;
        const ProgramRun run =
            drovaktest::runDrovak({"-d", "job", "-p", "1", "--results-file", resultFile}, root.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "Could not lock " + path +
                               ": is a device or a FIFO, which gets no lock file; the run goes on without a lock\n");
        EXPECT_FALSE(fs::exists(resultFile == "fifo" ? root.file("job/fifo.lock") : "/dev/null.lock"));
        std::string text(4096, '\0');
        const ssize_t length = ::read(reader.get(), &text[0], text.size());
        text.resize(length > 0 ? std::size_t(length) : 0);
        EXPECT_EQ(text, resultFile == "fifo" ? kResult : "");
    }
}

}  // namespace
