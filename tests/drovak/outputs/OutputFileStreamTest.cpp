// The output file stream keeps the reason of the first failure to open or
// write its file, however long after the failing write it is asked, and
// replaces the old file only when it is closed after a complete write.

#include "drovak/outputs/OutputFileStream.h"

#include "OutputFiles.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

// The unprivileged user that a privileged test writes as.
struct User {
    uid_t uid;
    gid_t gid;
};

User nobody() {
    const struct passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? User{entry->pw_uid, entry->pw_gid} : User{65534, 65534};
}

User self() { return {::geteuid(), ::getegid()}; }

// Writes "new\n" to the path as the user, in a child process when that is
// not this process's user: "written", or what the stream gave as its error.
std::string writeAs(const User& user, const std::string& path) {
    const auto write = [&path]() -> std::string {
        OutputFileStream file;
        if (file.open(path)) {
            file << "new\n";
            if (file.close()) return "written";
        }
        return file.getErrorText();
    };
    if (user.uid == ::geteuid()) return write();
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string said = "could not become the user";
        if (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0) said = write();
        const ssize_t sent = ::write(channel[1], said.data(), said.size());
        ::_exit(sent == ssize_t(said.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string said;
    char buffer[256];
    for (ssize_t length; (length = ::read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, length);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return said;
}

TEST(OutputFileStreamTest, WrittenFileHasNoError) {
    TempFolder folder;
    OutputFileStream file;
    ASSERT_TRUE(file.open(folder.file("out.txt")));
    file << "text " << 42 << '\n';
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.getErrorText(), "");
    EXPECT_EQ(readFile(folder.file("out.txt")), "text 42\n");
}

TEST(OutputFileStreamTest, FailuresKeepTheSystemsReason) {
    TempFolder folder;
    OutputFileStream missing;
    EXPECT_FALSE(missing.open(folder.file("missing/out.txt")));
    EXPECT_EQ(missing.getErrorText(), "No such file or directory");
    EXPECT_FALSE(missing.close());

    // A failure while the text is put in, long before the file is closed.
    boost::filesystem::create_symlink("/dev/full", folder.file("full"));
    OutputFileStream full;
    ASSERT_TRUE(full.open(folder.file("full")));
    full << std::string(1 << 16, 'x');
    EXPECT_TRUE(full.bad());
    full << "more" << std::endl;
    EXPECT_FALSE(full.close());
    EXPECT_EQ(full.getErrorText(), "No space left on device");
    EXPECT_EQ(full.getPath(), folder.file("full"));
}

TEST(OutputFileStreamTest, OldFileStaysUntilTheNewOneIsComplete) {
    TempFolder folder;
    const std::string path = folder.file("out.txt");
    writeFile(path, "old\n");
    fs::permissions(path, fs::owner_read | fs::owner_write | fs::others_read);
    const std::vector<std::string> only{"out.txt"};
    {
        OutputFileStream abandoned;
        ASSERT_TRUE(abandoned.open(path));
        abandoned << std::string(20000, 'x');
        EXPECT_EQ(readFile(path), "old\n");
        EXPECT_EQ(folder.entries().size(), 2u);
        abandoned.discard();
        EXPECT_FALSE(abandoned.is_open());
        EXPECT_EQ(folder.entries(), only);
    }
    {
        OutputFileStream destroyed;
        ASSERT_TRUE(destroyed.open(path));
        destroyed << "never closed\n";
    }
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_EQ(folder.entries(), only);

    OutputFileStream complete;
    ASSERT_TRUE(complete.open(path));
    complete << "new\n";
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_TRUE(complete.close());
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(folder.entries(), only);
    EXPECT_EQ(fs::status(path).permissions(), fs::owner_read | fs::owner_write | fs::others_read);
}

TEST(OutputFileStreamTest, LongestNameIsReplacedToo) {
    // The temporary's name cannot be the file's name with more appended.
    TempFolder folder;
    const std::string path = folder.file(std::string(NAME_MAX, 'n'));
    writeFile(path, "old\n");
    EXPECT_EQ(writeAs(self(), path), "written");
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{std::string(NAME_MAX, 'n')});
}

TEST(OutputFileStreamTest, ReplacedFileKeepsItsOwnerOrLosesItsSetIdBits) {
    const bool privileged = ::geteuid() == 0;
    const User other = nobody();
    const gid_t otherGroup = other.gid;
    const struct {
        const char* what;
        User writer;
        // The old file.
        User owner;
        mode_t mode;
        // The new one.
        User newOwner;
        mode_t newMode;
    } cases[] = {
        {"own file", self(), self(), 04755, self(), 04755},
        {"own file, group only", self(), self(), 02640, self(), 02640},
        {"file of another user", self(), other, 0600, other, 0600},
        {"set-user-ID file of another user", self(), other, 04755, other, 04755},
        {"set-group-ID file of another group", self(), {0, otherGroup}, 02775, {0, otherGroup}, 02775},
        // Written by a user who may not give the file its old owner.
        {"set-user-ID file of root, by nobody", other, {0, 0}, 04777, other, 0777},
        {"set-group-ID file of root's group, by nobody", other, {0, 0}, 02777, other, 0777},
        {"set-ID file of nobody's group, by nobody", other, {0, otherGroup}, 06777, other, 0777},
    };
    unsigned skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool changesOwners = c.writer.uid != ::geteuid() || c.owner.uid != ::geteuid() ||
                                   c.owner.gid != ::getegid();
        if (changesOwners && !privileged) {
            ++skipped;
            continue;
        }
        TempFolder folder;
        // Others may make files in the folder.
        fs::permissions(folder.path(), fs::all_all);
        const std::string path = folder.file("out.txt");
        writeFile(path, "old\n");
        ASSERT_EQ(::chown(path.c_str(), c.owner.uid, c.owner.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(writeAs(c.writer, path), "written");
        EXPECT_EQ(readFile(path), "new\n");
        struct stat written;
        ASSERT_EQ(::stat(path.c_str(), &written), 0);
        EXPECT_EQ(written.st_uid, c.newOwner.uid);
        EXPECT_EQ(written.st_gid, c.newOwner.gid);
        EXPECT_EQ(written.st_mode & 07777, c.newMode) << std::oct << (written.st_mode & 07777);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
    }
    if (skipped > 0) GTEST_SKIP() << skipped << " cases need root to change owners";
}

TEST(OutputFileStreamTest, FolderThatTakesNoNewFileIsNamed) {
    // The file may be written, its folder may not: the new file cannot be
    // made beside it.
    TempFolder scratch;
    const auto readable = fs::owner_read | fs::owner_exe | fs::group_read | fs::group_exe | fs::others_read |
                          fs::others_exe;
    fs::permissions(scratch.path(), readable | fs::owner_write);
    const std::string folder = scratch.file("closed");
    fs::create_directory(folder);
    const std::string path = folder + "/out.txt";
    writeFile(path, "old\n");
    fs::permissions(path, fs::all_all);
    fs::permissions(folder, readable);
    // Permissions do not bind root, who writes as nobody here.
    const User writer = ::geteuid() == 0 ? nobody() : self();
    EXPECT_EQ(writeAs(writer, path), "no new file can be made in " + folder + ": Permission denied");
    EXPECT_EQ(readFile(path), "old\n");
    fs::permissions(folder, fs::owner_all);
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"closed"});
}

}  // namespace
