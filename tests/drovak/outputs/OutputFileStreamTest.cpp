// The output file stream keeps the reason of the first failure to open or
// write its file, however long after the failing write it is asked, and
// replaces the old file only when it is closed after a complete write.

#include "drovak/outputs/OutputFileStream.h"

#include "OtherUsers.h"
#include "OutputFiles.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using drovaktest::AclEntry;
using drovaktest::TempFolder;
using drovaktest::User;
using drovaktest::aclAttribute;
using drovaktest::keepsAcls;
using drovaktest::kAccessAcl;
using drovaktest::kAclGroup;
using drovaktest::kAclMask;
using drovaktest::kAclNamedGroup;
using drovaktest::kAclOther;
using drovaktest::kAclOwner;
using drovaktest::kAclUser;
using drovaktest::kDefaultAcl;
using drovaktest::kNoId;
using drovaktest::nobody;
using drovaktest::rightsOf;
using drovaktest::self;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

// Writes "new\n" to the path as the user, in a child process when that is
// not this process's user: "written", or what the stream gave as its error.
std::string writeAs(const User& user, const std::string& path) {
    // A failed open falls through to the same return as a failed close, so the caller gets one
    // string for both: "written", or the stream's own reason. The stream lives inside the lambda
    // and is destroyed before the caller looks at the folder.
    const auto write = [&path]() -> std::string {
        OutputFileStream file;
        if (file.open(path)) {
            file << "new\n";
            if (file.close()) return "written";
        }
        return file.getErrorText();
    };
    // Just the user id is compared. A user with this process's id is written without a fork, under
    // the groups the process already has.
    if (user.uid == ::geteuid()) return write();
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    // Once root has called setuid() for another user it cannot return, so the change happens in a
    // child that is thrown away, and the test goes on as root.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Sent as it stands when become() fails. The caller compares the text with the one it
        // expects, so the failure shows up there with its cause.
        std::string said = "could not become the user";
        if (drovaktest::become(user)) said = write();
        // The exit status is 0 just when the whole text went into the pipe. The child leaves
        // through _exit() and so never returns into the test body, where it would run the
        // destructors of its copies of the test's folders and report results a second time.
        const ssize_t sent = ::write(channel[1], said.data(), said.size());
        ::_exit(sent == ssize_t(said.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent gives up its own write end before reading. While it held that end open, read()
    // would wait for more text instead of returning 0 when the child ends.
    std::string said;
    char buffer[256];
    // Reads until the end of the pipe (0) or an error (-1). The text is drained before waitpid(),
    // so a child whose text exceeded the pipe's capacity could not block for ever against a
    // waiting parent.
    for (ssize_t length; (length = ::read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, length);
    ::close(channel[0]);
    // Starts at 0, but waitpid() fills it in. It also collects the child, so that no ended process
    // is left behind for each case.
    int status = 0;
    ::waitpid(child, &status, 0);
    // This records a failure in the test without ending it, and the text received so far is still
    // returned for the caller's own comparison.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return said;
}

// The extended attribute of the path; empty when it has none.
std::string attributeOf(const std::string& path, const char* name) {
    // Room for far more than these tests store: an ACL takes 4 bytes for the version and 8 for
    // each entry, so the longest here, with six entries, takes 52. For a value beyond 1024 bytes
    // getxattr() would fail, and the result would be empty.
    char value[1024];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    // A missing attribute and a file system without ACLs both give -1, which becomes the empty
    // string. The tests can therefore compare attributes directly, with or without an ACL.
    return size > 0 ? std::string(value, std::size_t(size)) : std::string();
}

// The process's umask while the object lives.
class Umask {
public:
    // umask() sets the new mask and returns the previous one in a single call, which is the only
    // portable way to read it. The mask belongs to the whole process, and a child made by fork()
    // inherits it.
    explicit Umask(mode_t mask) : mOld(::umask(mask)) {}
    // Restoring in the destructor also covers an ASSERT that leaves the test early, so later tests
    // in the same process do not run with the changed mask.
    ~Umask() { ::umask(mOld); }
    // A copy would put the old mask back when it ended, while the first object was still meant to
    // hold the new one.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    const mode_t mOld;
};

// The temporary beside the file while it is written: the only other entry.
std::string temporaryBeside(const TempFolder& folder, const std::string& name) {
    // Returns the first entry with a different name, so the answer is sure only in a folder that
    // holds nothing but the file and its temporary. The file itself need not exist yet. With no
    // other entry the result is empty.
    for (const std::string& entry : folder.entries()) {
        if (entry != name) return entry;
    }
    return "";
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
    // The parent folder does not exist, so the open itself fails. close() must then report failure
    // as well, for a caller that checks nothing but close().
    EXPECT_FALSE(missing.open(folder.file("missing/out.txt")));
    EXPECT_EQ(missing.getErrorText(), "No such file or directory");
    EXPECT_FALSE(missing.close());

    // A failure while the text is put in, long before the file is closed.
    boost::filesystem::create_symlink("/dev/full", folder.file("full"));
    // Opening /dev/full succeeds, but each write to it fails with ENOSPC. This separates a write
    // failure from an open failure.
    OutputFileStream full;
    ASSERT_TRUE(full.open(folder.file("full")));
    // 65536 characters in one insertion: the stream has to pass text on to the device here, so the
    // failure is seen by bad() before any flush or close.
    full << std::string(1 << 16, 'x');
    EXPECT_TRUE(full.bad());
    // Further output and a flush come between the failure and the question, along with whatever
    // system calls they make. The reason reported below must still be that of the first failure.
    full << "more" << std::endl;
    EXPECT_FALSE(full.close());
    EXPECT_EQ(full.getErrorText(), "No space left on device");
    // The path is given back as it was passed to open(), the link's own name rather than the
    // device it leads to.
    EXPECT_EQ(full.getPath(), folder.file("full"));
}

TEST(OutputFileStreamTest, OldFileStaysUntilTheNewOneIsComplete) {
    TempFolder folder;
    const std::string path = folder.file("out.txt");
    writeFile(path, "old\n");
    // Mode 0604 is chosen to be unlike what a new file usually gets: with the common umask 022
    // that would be 0644. The last check of this test can thus tell a mode taken from the old file
    // from a fresh one.
    fs::permissions(path, fs::owner_read | fs::owner_write | fs::others_read);
    const std::vector<std::string> only{"out.txt"};
    {
        OutputFileStream abandoned;
        ASSERT_TRUE(abandoned.open(path));
        abandoned << std::string(20000, 'x');
        EXPECT_EQ(readFile(path), "old\n");
        // The two entries are the old file and the temporary that takes the new text.
        EXPECT_EQ(folder.entries().size(), 2u);
        // discard() must remove the temporary at once, while the stream object still exists, and
        // not leave it to the destructor.
        abandoned.discard();
        EXPECT_FALSE(abandoned.is_open());
        EXPECT_EQ(folder.entries(), only);
    }
    {
        OutputFileStream destroyed;
        // This stream leaves its scope without close() or discard(). The destructor must count
        // that as abandoning the text: putting it in place would replace a good file with one that
        // may be cut short.
        ASSERT_TRUE(destroyed.open(path));
        destroyed << "never closed\n";
    }
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_EQ(folder.entries(), only);

    OutputFileStream complete;
    ASSERT_TRUE(complete.open(path));
    complete << "new\n";
    // The text has been put in but close() has not run, so a reader of the path still sees the old
    // content.
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_TRUE(complete.close());
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(folder.entries(), only);
    EXPECT_EQ(fs::status(path).permissions(), fs::owner_read | fs::owner_write | fs::others_read);
}

TEST(OutputFileStreamTest, LongestNameIsReplacedToo) {
    // The temporary's name cannot be the file's name with more appended.
    TempFolder folder;
    // NAME_MAX is the longest name allowed, 255 on Linux. A temporary's suffix such as
    // ".0123abcd.tmp" adds 13 characters, and 255 + 13 = 268 would make the open fail with "File
    // name too long".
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
        // The leading octal digit holds the special bits: 4 set-user-ID, 2 set-group-ID, 6 both.
        // The files that nobody writes are open to all, so that the old mode itself does not stop
        // the writer.
        mode_t mode;
        // The new one.
        User newOwner;
        // The set-ID bits survive only together with both owner and group. In the last case the
        // group stays the same but the owner changes from root to nobody, and 06777 still becomes
        // 0777: a program must not start running with the rights of whoever rewrote it.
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
    // Cases that cannot run are counted and the loop goes on. GTEST_SKIP() returns from the test,
    // so calling it inside the loop would drop the cases that follow.
    unsigned skipped = 0;
    unsigned closed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case needs root as soon as the writer is another user or the old file has another
        // owner or group. The two "own file" cases pass this test for an ordinary user too.
        const bool changesOwners = c.writer.uid != ::geteuid() || c.owner.uid != ::geteuid() ||
                                   c.owner.gid != ::getegid();
        if (changesOwners && !privileged) {
            ++skipped;
            continue;
        }
        const auto made = TempFolder::forEveryUser();
        if (c.writer.uid != ::geteuid() && !made->isUsable()) {
            ++closed;
            continue;
        }
        // A case in which this process writes needs no folder open to others, so an ordinary one
        // will do. The pointer is null when the first folder is usable, and the next line then
        // does not dereference it.
        const auto scratch = made->isUsable() ? nullptr : std::make_unique<TempFolder>();
        const TempFolder& folder = made->isUsable() ? *made : *scratch;
        // Others may make files in the folder.
        fs::permissions(folder.path(), fs::all_all);
        const std::string path = folder.file("out.txt");
        writeFile(path, "old\n");
        // chown() comes before chmod() because the system may clear the set-ID bits when the owner
        // changes. In the other order a case such as 04755 could begin with a plain 0755 file and
        // prove nothing.
        ASSERT_EQ(::chown(path.c_str(), c.owner.uid, c.owner.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(writeAs(c.writer, path), "written");
        EXPECT_EQ(readFile(path), "new\n");
        struct stat written;
        ASSERT_EQ(::stat(path.c_str(), &written), 0);
        EXPECT_EQ(written.st_uid, c.newOwner.uid);
        EXPECT_EQ(written.st_gid, c.newOwner.gid);
        // 07777 keeps the permission, set-ID and sticky bits and drops the file type that st_mode
        // also holds.
        EXPECT_EQ(written.st_mode & 07777, c.newMode) << std::oct << (written.st_mode & 07777);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
    }
    // At most one of the two counters is above 0: cases are skipped for want of root, while the
    // closed ones are reached only by root. The order of these two lines therefore hides neither
    // message.
    if (skipped > 0) GTEST_SKIP() << skipped << " cases need root to change owners";
    if (closed > 0) GTEST_SKIP() << closed << " cases act as another user and find " << drovaktest::noFolderForEveryUser();
}

TEST(OutputFileStreamTest, TemporaryIsForTheRunsUserAloneUntilItsTextIsComplete) {
    // Whatever the umask, nobody else may open the temporary while it is
    // written; the file's own permissions come once it is complete.
    const Umask openToAll(0);
    const struct {
        const char* what;
        // The old file's permissions; 0 for none.
        mode_t old;
        mode_t written;
    } cases[] = {
        {"file open to all", 0666, 0666},
        {"set-user-ID program", 04755, 04755},
        {"new file", 0, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.file("out.txt");
        if (c.old != 0) {
            writeFile(path, "old\n");
            ASSERT_EQ(::chmod(path.c_str(), c.old), 0);
        }
        OutputFileStream file;
        ASSERT_TRUE(file.open(path));
        file << std::string(20000, 'x');
        // Looked up while the stream is still open; after close() there is no temporary to find.
        const std::string temporary = temporaryBeside(folder, "out.txt");
        struct stat status;
        ASSERT_EQ(::stat(folder.file(temporary).c_str(), &status), 0) << temporary;
        // The mode is 0600 even where the old file is 0666 or 04755. Others cannot read a
        // half-written text, and there is no set-ID file with unfinished content at any moment.
        EXPECT_EQ(status.st_mode & 07777, 0600u) << std::oct << (status.st_mode & 07777);
        ASSERT_TRUE(file.close());
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.written) << std::oct << (status.st_mode & 07777);
    }
}

TEST(OutputFileStreamTest, TemporaryIsNamedAfterTheFileAsItStands) {
    // A percent sign is a placeholder in some name patterns: Boost's unique_path() puts a random
    // hexadecimal digit in its place. A file's name used as such a pattern would come out changed,
    // so two of the names contain percent signs.
    for (const std::string name : {"res%%.txt", "100%.dot", "out.txt"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        OutputFileStream file;
        ASSERT_TRUE(file.open(folder.file(name)));
        const std::string temporary = temporaryBeside(folder, name);
        EXPECT_EQ(temporary.substr(0, name.size() + 1), name + ".") << temporary;
        // What follows the file's name is a dot, eight lower-case hexadecimal digits and ".tmp",
        // as in "out.txt.0123abcd.tmp".
        EXPECT_TRUE(std::regex_match(temporary.substr(name.size()), std::regex("\\.[0-9a-f]{8}\\.tmp"))) << temporary;
        EXPECT_TRUE(file.close());
        EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
    }
}

TEST(OutputFileStreamTest, ReplacedFileGivesNoUserARightTheyLacked) {
    // For every kind of user, the rights on the new file are at most those on
    // the old one; where the system lets the run keep owner, group and ACL,
    // they are the same.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files and folders other owners and to act as their users";
    if (!TempFolder::forEveryUser()->isUsable()) GTEST_SKIP() << drovaktest::noFolderForEveryUser();
    const User root{0, 0};
    const User owner{12001, 12100};
    // Writes where the old file lets others write; not in the old group.
    const User writer{12002, 12200};
    // Writes as a member of the old group.
    const User member{12006, 12100};
    // One user for each way of getting rights: the old owner, a member of the old group 12100, a
    // member of the writer's group 12200, an outsider, and 12345, whom the ACLs name. The last
    // shares group 12300 with the outsider, so a difference between those two comes from the named
    // entry.
    const std::vector<User> users{owner, {12003, 12100}, {12004, 12200}, {12005, 12300}, {12345, 12300}};
    // Permissions use 4 read, 2 write, 1 execute. The mask caps named users and the group: 12345
    // gets 6 & 6 = 6 and the group 0 & 6 = 0. The system accepts entries only in this order of
    // kinds, and requires a mask once a user or group is named.
    const std::vector<AclEntry> namedUser{{kAclOwner, 6, kNoId}, {kAclUser, 6, 12345}, {kAclGroup, 0, kNoId},
                                          {kAclMask, 6, kNoId},  {kAclOther, 0, kNoId}};
    // Without the ACL, 12345 falls among the others, so the others may keep only what 12345 had: 6
    // & 4 = 4. That is why the case that loses this list expects 0644 and not 0666.
    const std::vector<AclEntry> openToAll{{kAclOwner, 6, kNoId}, {kAclUser, 4, 12345}, {kAclGroup, 6, kNoId},
                                          {kAclMask, 6, kNoId},  {kAclOther, 6, kNoId}};
    // The mask bounds the group and the named user, who may only read.
    const std::vector<AclEntry> narrowMask{{kAclOwner, 6, kNoId}, {kAclUser, 6, 12345}, {kAclGroup, 6, kNoId},
                                           {kAclMask, 4, kNoId},  {kAclOther, 6, kNoId}};
    // The same for a writer in the group, which keeps the group: the mask
    // bounds the named user, or the group where no user is named.
    const std::vector<AclEntry> narrowMaskForUser{{kAclOwner, 6, kNoId}, {kAclUser, 6, 12345},
                                                  {kAclGroup, 6, kNoId}, {kAclMask, 2, kNoId},
                                                  {kAclOther, 4, kNoId}};
    // No user is named here, so the group's real right is 6 & 2 = 2, write only. Once the list is
    // gone the group digit must be that 2; taking the entry's 6 would let the group read a file it
    // could not read before.
    const std::vector<AclEntry> narrowMaskForGroup{
        {kAclOwner, 6, kNoId}, {kAclGroup, 6, kNoId}, {kAclMask, 2, kNoId}, {kAclOther, 0, kNoId}};
    // A file made in this folder inherits rights for user 12345 and group 12300. The old file
    // gives them none, so the inherited list must not stay on the new file.
    const std::vector<AclEntry> folderDefault{{kAclOwner, 7, kNoId},      {kAclUser, 7, 12345},
                                              {kAclGroup, 5, kNoId},      {kAclNamedGroup, 7, 12300},
                                              {kAclMask, 7, kNoId},       {kAclOther, 0, kNoId}};
    // SAME means the very bytes read from the old file before writing, NONE that the attribute is
    // absent.
    enum Acl { NONE, SAME };
    const struct {
        const char* what;
        User writer;
        User oldOwner;
        mode_t oldMode;
        std::vector<AclEntry> oldAcl;
        std::vector<AclEntry> folderAcl;
        User newOwner;
        // When the group or owner is lost, people move from one class to another, and each class
        // may keep only what they all had. Mode 0606 becomes 0600, because members of the shut-out
        // group now count as others: 6 & 0 = 0. Mode 0066 becomes 0000, because the old owner, who
        // had nothing, is now an ordinary user.
        mode_t newMode;
        Acl newAcl;
        // Filled only where an old ACL is given up. Losing the group of a file without an ACL is
        // expected to print nothing.
        std::string warning;
    } cases[] = {
        {"file of another user, by root", root, owner, 0640, {}, {}, owner, 0640, NONE, ""},
        {"file with an ACL, by root", root, owner, 0660, namedUser, {}, owner, 0660, SAME, ""},
        {"file in a folder with a default ACL, by root", root, owner, 0640, {}, folderDefault, owner, 0640, NONE, ""},
        // The writer cannot give the file its old group.
        {"group the writer is not in", writer, {writer.uid, 12100}, 0660, {}, {}, writer, 0600, NONE, ""},
        {"root's file, its group shut out", writer, {0, 12100}, 0606, {}, {}, writer, 0600, NONE, ""},
        // The owner's permissions stay those of the old file's owner.
        {"file whose owner is shut out", writer, owner, 0066, {}, {}, writer, 0000, NONE, ""},
        {"own set-user-ID program", writer, writer, 04755, {}, {}, writer, 04755, NONE, ""},
        {"file with an ACL, by a user outside its group", writer, owner, 0666, openToAll, {}, writer, 0644, NONE,
         "its owner or group could not be kept"},
        {"ACL whose mask is narrower than its entries, by a user outside its group", writer, owner, 0646, narrowMask, {},
         writer, 0644, NONE, "its owner or group could not be kept"},
        {"ACL whose mask is narrower than a named user's entry, by a member of its group", member, owner, 0624,
         narrowMaskForUser, {}, member, 0620, NONE, "its owner or group could not be kept"},
        {"ACL whose mask is narrower than its group's entry, by a member of its group", member, owner, 0620,
         narrowMaskForGroup, {}, member, 0620, NONE, "its owner or group could not be kept"},
    };
    unsigned skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = TempFolder::forEveryUser();
        const TempFolder& folder = *made;
        // The probe runs only for cases that use an ACL, so the others are tried on any file
        // system.
        if ((!c.oldAcl.empty() || !c.folderAcl.empty()) && !keepsAcls(folder.path())) {
            ++skipped;
            continue;
        }
        fs::permissions(folder.path(), fs::all_all);
        const std::string path = folder.file("out.txt");
        writeFile(path, "old\n");
        ASSERT_EQ(::chown(path.c_str(), c.oldOwner.uid, c.oldOwner.gid), 0);
        if (!c.oldAcl.empty()) {
            const std::string acl = aclAttribute(c.oldAcl);
            ASSERT_EQ(::setxattr(path.c_str(), kAccessAcl, acl.data(), acl.size(), 0), 0) << std::strerror(errno);
        }
        // On a file with an ACL, chmod() writes its group digit into the mask, not into the
        // group's entry. The mode of each case must therefore agree with its list: narrowMask has
        // mask 4 and goes with 0646. Another digit would silently change the list under test.
        ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
        // The default ACL is set after the old file is made, so the old file inherits nothing from
        // it. The entries made in the folder from here on do, the stream's temporary among them.
        if (!c.folderAcl.empty()) {
            const std::string acl = aclAttribute(c.folderAcl);
            ASSERT_EQ(::setxattr(folder.path().c_str(), kDefaultAcl, acl.data(), acl.size(), 0), 0);
        }
        // Read back after chmod() rather than built from the table, so the later comparison is
        // with what the system really holds.
        const std::string oldAcl = attributeOf(path, kAccessAcl);
        std::vector<unsigned> before;
        // Asked before writing, since the old file is gone afterwards. Each question forks a child
        // that becomes the user, so the answers are the system's own and not worked out from mode
        // and ACL.
        for (const User& user : users) before.push_back(rightsOf(path, user));

        // The capture redirects the file descriptor itself, so it also takes what a child forked
        // by writeAs() prints. It is read back before any check is made.
        testing::internal::CaptureStderr();
        const std::string written = writeAs(c.writer, path);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, "written");
        EXPECT_EQ(readFile(path), "new\n");
        EXPECT_EQ(errors, c.warning.empty() ? "" : "Could not keep the access control list of " + path + ": " +
                                                          c.warning +
                                                          "; its permissions give no one more than the list did\n");
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.newOwner.uid);
        EXPECT_EQ(status.st_gid, c.newOwner.gid);
        EXPECT_EQ(status.st_mode & 07777, c.newMode) << std::oct << (status.st_mode & 07777);
        EXPECT_EQ(attributeOf(path, kAccessAcl), c.newAcl == SAME ? oldAcl : "");
        // Equal rights can be asked for only if owner and group both stayed; otherwise the new
        // file may give less, but not more.
        const bool allKept = c.newOwner.uid == c.oldOwner.uid && c.newOwner.gid == c.oldOwner.gid;
        for (std::size_t i = 0; i < users.size(); ++i) {
            SCOPED_TRACE("user " + std::to_string(users[i].uid));
            const unsigned after = rightsOf(path, users[i]);
            // The bits in the new rights that the old ones lacked. Before 4 and after 6 gives 6 &
            // ~4 = 2, a gained write right, and fails; before 6 and after 4 gives 0 and passes.
            EXPECT_EQ(after & ~before[i], 0u) << "before " << before[i] << ", after " << after;
            if (allKept) {
                EXPECT_EQ(after, before[i]);
            }
        }
    }
    if (skipped > 0) GTEST_SKIP() << skipped << " cases need a file system that keeps ACLs";
}

TEST(OutputFileStreamTest, RightsAreThoseOfTheOldFileWhenTheTextIsComplete) {
    // The owner narrows the rights while the run writes: the new file gets
    // the narrower ones.
    TempFolder folder;
    const bool acls = keepsAcls(folder.path());
    const std::string path = folder.file("out.txt");
    writeFile(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    OutputFileStream file;
    ASSERT_TRUE(file.open(path));
    file << "new\n";
    // Both branches narrow the file after open() and after the text went in. A stream that noted
    // the rights at open() would bring back 0644 and let others read again.
    if (acls) {
        const std::string acl = aclAttribute({{kAclOwner, 6, kNoId}, {kAclUser, 0, 12345}, {kAclGroup, 4, kNoId},
                                              {kAclMask, 4, kNoId}, {kAclOther, 0, kNoId}});
        ASSERT_EQ(::setxattr(path.c_str(), kAccessAcl, acl.data(), acl.size(), 0), 0);
    }
    // The digits match the list just set: owner 6, mask 4, others 0. Any other group digit would
    // alter the mask.
    ASSERT_EQ(::chmod(path.c_str(), acls ? 0640 : 0600), 0);
    const std::string narrowedAcl = attributeOf(path, kAccessAcl);
    ASSERT_TRUE(file.close()) << file.getErrorText();
    EXPECT_EQ(readFile(path), "new\n");
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, acls ? 0640u : 0600u) << std::oct << (status.st_mode & 07777);
    // Without ACLs both sides are empty and the comparison holds trivially, which is why the test
    // then ends as skipped, after its checks on the mode have run.
    EXPECT_EQ(attributeOf(path, kAccessAcl), narrowedAcl);
    if (!acls) GTEST_SKIP() << "the file system keeps no ACLs: only the permissions were tried";
}

TEST(OutputFileStreamTest, FileIsPutInPlaceInTheFolderItWasOpenedIn) {
    // The folder is made a link elsewhere while the file is written: the
    // file still goes where the folder was when it was opened.
    TempFolder scratch;
    fs::create_directory(scratch.file("job"));
    fs::create_directory(scratch.file("elsewhere"));
    writeFile(scratch.file("job/out.txt"), "old\n");
    OutputFileStream file;
    ASSERT_TRUE(file.open(scratch.file("job/out.txt")));
    file << "new\n";
    // The rename moves the folder, with the old file and the temporary in it, while the stream is
    // open. The name "job" then becomes a link to the other folder, so looking up the opened path
    // again would lead to "elsewhere".
    fs::rename(scratch.file("job"), scratch.file("moved"));
    fs::create_symlink("elsewhere", scratch.file("job"));
    EXPECT_TRUE(file.close()) << file.getErrorText();
    EXPECT_EQ(readFile(scratch.file("moved/out.txt")), "new\n");
    EXPECT_TRUE(fs::is_empty(scratch.file("elsewhere")));
    // One entry means that the old file was replaced where it lay and the temporary is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.file("moved")), fs::directory_iterator()), 1);
}

TEST(OutputFileStreamTest, FileThatAnotherUserPutsInItsPlaceMeanwhileIsNotReplaced) {
    // In a shared sticky folder, another user makes the file while the run
    // writes it: the run's text goes neither to that file nor in its place,
    // where it would take its owner and rights.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    TempFolder scratch;
    const std::string shared = scratch.file("shared");
    fs::create_directory(shared);
    // The folder belongs to a third user, neither the writer nor the planter, so the planted file
    // cannot pass as the folder owner's.
    ASSERT_EQ(::chown(shared.c_str(), 12001, 0), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string path = shared + "/out.txt";
    const User planter = nobody();
    OutputFileStream file;
    ASSERT_TRUE(file.open(path));
    file << "new\n";
    // Planted after open(), which found no file here. It is made by root and then given away,
    // which leaves the same entry as if the other user had made it.
    writeFile(path, "planted\n");
    ASSERT_EQ(::chown(path.c_str(), planter.uid, planter.gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // The sticky bit does not hold root back, so the system itself would let the rename through.
    // The refusal has to come from the stream's own comparison of owners.
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.getErrorText(), "the file " + path + " is not replaced: it lies in " + shared +
                                       ", a sticky folder that others may write, and belongs to " +
                                       drovaktest::userText(planter.uid) +
                                       ", neither this user nor the folder's owner: Permission denied");
    EXPECT_EQ(readFile(path), "planted\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
}

TEST(OutputFileStreamTest, EntryPutAtItsNameBeforeTheFileTakesItIsReplacedOnlyWhereAnOldFileStood) {
    // The entry appears once the text is complete and checked, before the
    // file is put in place. Where no entry stood, none is replaced; where the
    // old file stood, what took its place is (only the run's user and the
    // folder's owner can remove the old file in a shared folder).
    const bool privileged = ::geteuid() == 0;
    const uid_t other = nobody().uid;
    const struct {
        const char* what;
        bool oldFile;
        // The folder is shared, of another user; otherwise this user's.
        bool shared;
        // Chooses what is planted below, and is also the word that follows "the" in the expected
        // message.
        const char* kind;
        uid_t owner;
        // Empty when the entry is replaced; what follows its path otherwise.
        std::string refused;
    } cases[] = {
        {"file of this user where none stood", false, false, "file", ::geteuid(),
         " is not replaced: it was put there while the file was written, and belongs to " +
             drovaktest::userText(::geteuid()) + ": File exists"},
        {"link of another user in a shared folder where none stood", false, true, "link", other,
         " is not replaced: it lies in FOLDER, a sticky folder that others may write, and belongs to " +
             drovaktest::userText(other) + ", neither this user nor the folder's owner: Permission denied"},
        {"folder of another user in a shared folder where none stood", false, true, "folder", other,
         " is not replaced: it lies in FOLDER, a sticky folder that others may write, and belongs to " +
             drovaktest::userText(other) + ", neither this user nor the folder's owner: Permission denied"},
        {"folder of this user where the old file stood", true, false, "folder", ::geteuid(),
         " is not replaced: it was put there while the file was written, and belongs to " +
             drovaktest::userText(::geteuid()) + ": Is a directory"},
        {"file of this user where the old file stood", true, false, "file", ::geteuid(), ""},
    };
    unsigned skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shared && !privileged) {
            ++skipped;
            continue;
        }
        TempFolder scratch;
        const std::string folder = scratch.file("job");
        fs::create_directory(folder);
        if (c.shared) {
            ASSERT_EQ(::chown(folder.c_str(), 12001, 12001), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        }
        // Lies outside the folder, as the target of the planted link. It must be unchanged after
        // each case, which shows that no text went through the link.
        writeFile(scratch.file("secret"), "secret\n");
        const std::string path = folder + "/out.txt";
        if (c.oldFile) writeFile(path, "old\n");
        OutputFileStream file;
        ASSERT_TRUE(file.open(path));
        file << "new\n";
        // finish() completes and checks the text but leaves the path alone; commit() puts the file
        // in place. Calling them apart opens the moment between them, in which the entry is
        // planted.
        ASSERT_TRUE(file.finish()) << file.getErrorText();
        const std::string kind = c.kind;
        // The old file is removed first, so that what stands at the name at commit() is a
        // different entry from the one that open() found.
        if (c.oldFile) fs::remove(path);
        if (kind == "file") writeFile(path, "planted\n");
        if (kind == "link") fs::create_symlink("../secret", path);
        if (kind == "folder") fs::create_directory(path);
        // lchown() changes the link itself. chown() would follow it and give away the secret file
        // instead.
        ASSERT_EQ(::lchown(path.c_str(), c.owner, c.owner), 0);
        const bool committed = file.commit();
        EXPECT_EQ(committed, c.refused.empty());
        if (c.refused.empty()) {
            EXPECT_EQ(readFile(path), "new\n");
        } else {
            // The table is written before the folder exists, so its messages carry the word
            // FOLDER, replaced here by the real path.
            EXPECT_EQ(file.getErrorText(),
                      "the " + kind + " " + path + std::regex_replace(c.refused, std::regex("FOLDER"), folder));
            // symlink_status() does not follow links, so a planted link is seen as a link and not
            // as the regular file it leads to.
            const fs::file_type planted = fs::symlink_status(path).type();
            EXPECT_EQ(planted, kind == "file" ? fs::regular_file : kind == "link" ? fs::symlink_file : fs::directory_file);
            if (kind == "file") {
                EXPECT_EQ(readFile(path), "planted\n");
            }
        }
        EXPECT_EQ(readFile(scratch.file("secret")), "secret\n");
        // No temporary is left.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
    if (skipped > 0) GTEST_SKIP() << skipped << " cases need root to make entries of other users";
}

TEST(OutputFileStreamTest, NewFileGetsWhatTheSystemGivesANewFile) {
    // The same permissions and ACL as a file made with 0666 in its folder:
    // the umask, or the folder's default ACL.
    TempFolder folder;
    const bool acls = keepsAcls(folder.path());
    // Under umask 027 a file asked for with 0666 gets 0640, which differs from both 0666 and the
    // common 0644.
    const Umask usual(027);
    // The umask round has to come first, since the default ACL stays on the folder once it is set.
    for (const bool withDefaultAcl : {false, true}) {
        SCOPED_TRACE(withDefaultAcl ? "default ACL" : "umask");
        if (withDefaultAcl) {
            if (!acls) continue;
            // With a default ACL the system ignores the umask and limits the list by the requested
            // 0666: owner 7 & 6 = 6, mask 7 & 6 = 6, others 5 & 6 = 4. The mode is then 0664,
            // where the umask alone would give 0640.
            const std::string acl = aclAttribute({{kAclOwner, 7, kNoId},
                                                  {kAclUser, 7, 12345},
                                                  {kAclGroup, 5, kNoId},
                                                  {kAclMask, 7, kNoId},
                                                  {kAclOther, 5, kNoId}});
            ASSERT_EQ(::setxattr(folder.path().c_str(), kDefaultAcl, acl.data(), acl.size(), 0), 0);
        }
        const std::string reference = folder.file(withDefaultAcl ? "made-with-acl" : "made");
        // The system itself makes the reference, so the test does not depend on working out its
        // rules. O_EXCL makes sure that the file is new, as an existing one would keep its old
        // mode.
        const int made = ::open(reference.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(made, 0);
        ::close(made);
        const std::string path = folder.file(withDefaultAcl ? "out-with-acl.txt" : "out.txt");
        EXPECT_EQ(writeAs(self(), path), "written");
        struct stat expected;
        struct stat status;
        ASSERT_EQ(::stat(reference.c_str(), &expected), 0);
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, expected.st_mode & 07777) << std::oct << (status.st_mode & 07777);
        EXPECT_EQ(attributeOf(path, kAccessAcl), attributeOf(reference, kAccessAcl));
        // Guards the comparison above against passing on two empty values in the ACL round, and
        // against an unexpected ACL in the other.
        EXPECT_EQ(attributeOf(path, kAccessAcl).empty(), !withDefaultAcl);
    }
    if (!acls) GTEST_SKIP() << "the file system keeps no ACLs: only the umask was tried";
}

TEST(OutputFileStreamTest, LinkOfAnotherUserInASharedStickyFolderIsNotFollowed) {
    // As the system's protection of links has it, whatever its setting: in a
    // sticky folder that others may write, only a link of this user or of
    // the folder's owner is followed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
    const User planter = nobody();
    const uid_t folderOwner = 12001;
    const struct {
        const char* what;
        mode_t folderMode;
        // Owners of the links from "out.txt" on; each link leads to the
        // next, the last to the protected file.
        std::vector<uid_t> links;
        // The link refused, counted from 0; -1 when none is.
        int refused;
    } cases[] = {
        {"link of another user", 01777, {planter.uid}, 0},
        {"own link", 01777, {0}, -1},
        {"link of the folder's owner", 01777, {folderOwner}, -1},
        {"folder that is not sticky", 0777, {planter.uid}, -1},
        {"sticky folder that only its owner may write", 01755, {planter.uid}, -1},
        {"sticky folder that its group may write", 01775, {planter.uid}, 0},
        {"chain through another user's link", 01777, {0, planter.uid}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder scratch;
        const std::string shared = scratch.file("shared");
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string secret = scratch.file("secret");
        writeFile(secret, "secret\n");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            names.push_back(shared + (i == 0 ? "/out.txt" : "/hop" + std::to_string(i)));
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Each link is made before the next one exists, which is allowed, as a link's target
            // is not looked up when it is made. Two owners give out.txt, then hop1, then the
            // secret file.
            fs::create_symlink(i + 1 < names.size() ? names[i + 1] : secret, names[i]);
            ASSERT_EQ(::lchown(names[i].c_str(), c.links[i], c.links[i]), 0);
        }
        const std::string said = writeAs(self(), names[0]);
        if (c.refused < 0) {
            EXPECT_EQ(said, "written");
            EXPECT_EQ(readFile(secret), "new\n");
        } else {
            EXPECT_EQ(said, "the link " + names[std::size_t(c.refused)] + " is not followed: it lies in " + shared +
                                ", a sticky folder that others may write, and belongs to " +
                                drovaktest::userText(planter.uid) +
                                ", neither this user nor the folder's owner: Permission denied");
            EXPECT_EQ(readFile(secret), "secret\n");
        }
        // Whether followed or refused, the links must still be links: a write through them
        // replaces the file at the end of the chain and not the link.
        for (const std::string& name : names) EXPECT_TRUE(fs::is_symlink(name)) << name;
    }
}

TEST(OutputFileStreamTest, FolderThatTakesNoNewFileIsNamed) {
    // The file may be written, its folder may not: the new file cannot be
    // made beside it. Permissions do not bind root, who writes as nobody
    // here.
    const bool privileged = ::geteuid() == 0;
    const auto made = privileged ? TempFolder::forEveryUser() : std::make_unique<TempFolder>();
    if (!made->isUsable()) GTEST_SKIP() << "root writes as another user and finds " << drovaktest::noFolderForEveryUser();
    const TempFolder& scratch = *made;
    const auto readable = fs::owner_read | fs::owner_exe | fs::group_read | fs::group_exe | fs::others_read |
                          fs::others_exe;
    // The outer folder is 0755, so another user can pass through it to the closed one. Otherwise
    // the failure would come from the wrong folder.
    fs::permissions(scratch.path(), readable | fs::owner_write);
    const std::string folder = scratch.file("closed");
    fs::create_directory(folder);
    const std::string path = folder + "/out.txt";
    writeFile(path, "old\n");
    // The old file is open to all, which leaves the folder as the only obstacle.
    fs::permissions(path, fs::all_all);
    // Closed to 0555 last: an ordinary user could no longer make the file once the folder refuses
    // new entries.
    fs::permissions(folder, readable);
    const User writer = privileged ? nobody() : self();
    EXPECT_EQ(writeAs(writer, path), "no new file can be made in " + folder + ": Permission denied");
    EXPECT_EQ(readFile(path), "old\n");
    // Opened again so that an ordinary user can remove what lies in the folder when the test is
    // over.
    fs::permissions(folder, fs::owner_all);
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"closed"});
}

TEST(OutputFileStreamTest, StickyFolderThatLetsOnlyTheOwnerReplaceTheFileIsNamed) {
    // Others may write the file, but not put another in its place.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to write as a user who owns neither the file nor the folder";
    const auto made = TempFolder::forEveryUser();
    if (!made->isUsable()) GTEST_SKIP() << drovaktest::noFolderForEveryUser();
    const TempFolder& scratch = *made;
    const std::string folder = scratch.file("sticky");
    fs::create_directory(folder);
    // Set by chmod() because the umask may have narrowed the mode at creation. With 01777 nobody
    // can make a temporary here, so the attempt gets past the obstacle of the test before this
    // one.
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string path = folder + "/out.txt";
    writeFile(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // Nobody may write the file but owns neither it nor the folder, and in a sticky folder the
    // system then refuses to rename anything over it.
    EXPECT_EQ(writeAs(nobody(), path),
              "the sticky folder " + folder + " lets only a file's owner replace it: Operation not permitted");
    EXPECT_EQ(readFile(path), "old\n");
    // No temporary is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
