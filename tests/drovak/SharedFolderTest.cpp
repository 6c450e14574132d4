// What another user planted in a shared folder takes none of a run's files:
// in a folder that is sticky and that anyone besides its owner may write
// (others, a group, or a user that an ACL names), the converter uses no
// entry that belongs neither to its user nor to the folder's owner, be it a
// file, a FIFO, a device, a link or a folder, on the way to the record file,
// an output, the base folder, the lock file or the result file, nor a FIFO or
// device that has more than one name. A refused job folder or record file
// ends the run before anything is read or written. Elsewhere, and for
// entries of the run's user or of the folder's owner, the run works as it
// always does.

#include "OtherUsers.h"
#include "OutputFiles.h"
#include "ProgramRun.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using drovaktest::Held;
using drovaktest::ProgramRun;
using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

const char* const kRecords =
    "#TYPE\nSMV\n#MODEL\ntwo_state.xml:\n#BASEFOLDER\nintermediate\n#INTERMEDIATE\n#LABEL_MAP\nfailed:down\n"
    "#PROPERTY_MAP\n((PU [0, 3]) (tt) (failed)):1\n#RECORDS\n";
const std::string kResult = "property_checking_conversion_result.txt";
const std::string kLock = "property_checking_conversion_result.txt.lock";
const char* const kTra = "STATES 2\nTRANSITIONS 1\n1 2 0.7500000000000000\n";

// The shared folder's owner and its group, which differ.
const uid_t kFolderOwner = 12001;
const gid_t kFolderGroup = 12002;
const uid_t kOtherUser = 65534;

// The job: the shared folder "shared" of kFolderOwner in a folder of the
// run's user, with the record file and the model; beside it a secret file
// and a private folder with an intermediate file of the run's user.
struct Job {
    TempFolder root;
    // A FIFO's reader, or a lock that the test holds.
    Held held;

    std::string file(const std::string& name) const { return root.file(name); }
    std::string shared(const std::string& name) const { return root.file("shared/" + name); }
    // A record file whose base folder is the private folder.
    std::string privateRecords() const {
        return "#TYPE\nSMV\n#MODEL\ntwo_state.xml:\n#BASEFOLDER\n" + file("private") +
               "\n#INTERMEDIATE\n#LABEL_MAP\nfailed:down\n#PROPERTY_MAP\n((PU [0, 3]) (tt) (failed)):1\n#RECORDS\n";
    }

    void fill(const std::string& folder) const {
        fs::copy_file(std::string(INPUT_FIXTURES_DIR) + "/two_state.xml", folder + "/two_state.xml");
        writeFile(folder + "/property_checking_record.txt", kRecords);
        for (const char* name : {"two_state.xml", "property_checking_record.txt"}) {
            ::chmod((folder + "/" + name).c_str(), 0600);
        }
    }
};

// Gives the entry its owner, with a group other than the owner's: the run's
// user's entries get another user's group, those of other users the run's
// user's group.
void own(const std::string& path, uid_t owner) {
    const gid_t group = owner == ::geteuid() ? gid_t(kOtherUser) : ::getegid();
    ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
}

// A file with the text that everybody may write, of the owner.
void plantFile(const std::string& path, const std::string& text, uid_t owner, mode_t mode = 0666) {
    writeFile(path, text);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    own(path, owner);
}

// A FIFO with a reader, which the job holds, so that a run that writes to it
// goes on.
void plantFifo(Job& job, const std::string& path, uid_t owner) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    own(path, owner);
    job.held.reset(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(job.held.get(), 0);
}

// A copy of /dev/null, of the owner.
void plantDevice(const std::string& path, uid_t owner) {
    ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << path;
    own(path, owner);
}

// What the job's FIFO reader got.
std::string readerGot(const Job& job) {
    std::string text(4096, '\0');
    const ssize_t length = ::read(job.held.get(), &text[0], text.size());
    text.resize(length > 0 ? std::size_t(length) : 0);
    return text;
}

// Whether the job's result file records the MRMC format as failed.
bool mrmcFailed(const Job& job) { return readFile(job.shared(kResult)).find("1,1,mrmc, \n") != std::string::npos; }

// Why an entry of another user is refused, and why one with two names.
const std::string kNotOwners =
    "belongs to " + drovaktest::userText(kOtherUser) + ", neither this user nor the folder's owner";
const char* const kTwoNames = "has more than one name";

// The refusal of an entry in the shared folder "shared".
std::string refusal(const std::string& kind, const std::string& path, const std::string& use,
                    const std::string& why = kNotOwners) {
    return "the " + kind + " " + path + " is not " + use + ": it lies in shared, a sticky folder that others may " +
           "write, and " + why;
}

struct Planted {
    const char* kind;
    // Plants the entry for its owner.
    std::function<void(Job&, uid_t)> plant;
    // What the run says, and its exit code, when it refuses the entry.
    std::string refused;
    int refusedExit;
    // Checks the job after the run, which refused the entry or not.
    std::function<void(const Job&, uid_t, bool)> check;
    // What the run says, and its exit code, when it uses the entry, for its
    // owner; nothing and 0 when not given.
    std::function<std::string(uid_t)> used = nullptr;
    int usedExit = 0;
    // Runs beside the run.
    std::function<void(Job&, drovaktest::StartedProgram&)> whileRunning = nullptr;
    // Refused in a shared folder whoever owns it: it has two names.
    bool twoNames = false;
    // The working directory, below the job's folder.
    std::string workingDirectory = "shared";
};

const std::string kDenied = ": Permission denied\n";

std::vector<Planted> plantedKinds() {
    const std::string lockPath = "shared/" + kLock;
    const std::string waiting = "Waiting for another run to release " + lockPath + "\n";
    const auto fifoCheck = [](const Job& job, uid_t, bool refused) {
        EXPECT_EQ(readerGot(job), refused ? "" : kTra);
        EXPECT_EQ(mrmcFailed(job), refused);
    };
    const auto deviceCheck = [](const Job& job, uid_t, bool refused) {
        EXPECT_EQ(mrmcFailed(job), refused);
        EXPECT_EQ(fs::exists(job.shared("rudiz2uve_1.lab")), !refused);
    };
    const auto nothingWritten = [](const Job& job, const std::string& folder, bool refused) {
        EXPECT_EQ(fs::exists(job.file(folder + "/" + kResult)), !refused);
        EXPECT_EQ(fs::exists(job.file(folder + "/rudiz2uve_1.tra")), !refused);
        EXPECT_FALSE(fs::exists(job.file(folder + "/" + kLock)));
        EXPECT_EQ(readFile(job.file("private/rudiz2uve_1.ir")) == "private\n", refused);
    };
    return {
        {"file",
         [](Job& job, uid_t owner) { plantFile(job.shared("rudiz2uve_1.lab"), "planted\n", owner); },
         "The .lab-output-file could not be opened: shared/rudiz2uve_1.lab: " +
             refusal("file", "shared/rudiz2uve_1.lab", "written") + kDenied,
         0,
         [](const Job& job, uid_t owner, bool refused) {
             const std::string lab = readFile(job.shared("rudiz2uve_1.lab"));
             EXPECT_EQ(lab == "planted\n", refused) << lab;
             // The format failed as a whole.
             EXPECT_EQ(fs::exists(job.shared("rudiz2uve_1.tra")), !refused);
             EXPECT_EQ(mrmcFailed(job), refused);
             struct stat status;
             ASSERT_EQ(::stat(job.shared("rudiz2uve_1.lab").c_str(), &status), 0);
             EXPECT_EQ(status.st_uid, owner);
         }},
        {"FIFO",
         [](Job& job, uid_t owner) { plantFifo(job, job.shared("rudiz2uve_1.tra"), owner); },
         "The .tra-output-file could not be opened: shared/rudiz2uve_1.tra: " +
             refusal("FIFO", "shared/rudiz2uve_1.tra", "written") + kDenied,
         0, fifoCheck},
        {"FIFO with a second name",
         [](Job& job, uid_t owner) {
             plantFifo(job, job.file("fifo"), owner);
             ASSERT_EQ(::link(job.file("fifo").c_str(), job.shared("rudiz2uve_1.tra").c_str()), 0);
         },
         "The .tra-output-file could not be opened: shared/rudiz2uve_1.tra: " +
             refusal("FIFO", "shared/rudiz2uve_1.tra", "written", kTwoNames) + kDenied,
         0, fifoCheck, nullptr, 0, nullptr, true},
        {"device",
         [](Job& job, uid_t owner) { plantDevice(job.shared("rudiz2uve_1.tra"), owner); },
         "The .tra-output-file could not be opened: shared/rudiz2uve_1.tra: " +
             refusal("device", "shared/rudiz2uve_1.tra", "written") + kDenied,
         0, deviceCheck},
        {"device with a second name",
         [](Job& job, uid_t owner) {
             plantDevice(job.file("null"), owner);
             ASSERT_EQ(::link(job.file("null").c_str(), job.shared("rudiz2uve_1.tra").c_str()), 0);
         },
         "The .tra-output-file could not be opened: shared/rudiz2uve_1.tra: " +
             refusal("device", "shared/rudiz2uve_1.tra", "written", kTwoNames) + kDenied,
         0, deviceCheck, nullptr, 0, nullptr, true},
        {"link",
         [](Job& job, uid_t owner) {
             fs::create_symlink("../secret", job.shared("rudiz2uve_1.init"));
             own(job.shared("rudiz2uve_1.init"), owner);
         },
         "The .init-output-file could not be opened: shared/rudiz2uve_1.init: " +
             refusal("link", "shared/rudiz2uve_1.init", "followed") + kDenied,
         0,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(readFile(job.file("secret")), refused ? "secret\n" : "INITIAL_STATES\n1\n");
             EXPECT_TRUE(fs::is_symlink(job.shared("rudiz2uve_1.init")));
         }},
        {"folder",
         [](Job& job, uid_t owner) {
             fs::create_directory(job.shared("intermediate"));
             own(job.shared("intermediate"), owner);
             // Followed wherever the folder may be entered: it is not sticky.
             fs::create_symlink("../../secret", job.shared("intermediate/rudiz2uve_1.ir"));
             own(job.shared("intermediate/rudiz2uve_1.ir"), owner);
         },
         "Not a valid directory: shared/intermediate: " + refusal("folder", "shared/intermediate", "entered") + kDenied,
         0,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(readFile(job.file("secret")) == "secret\n", refused);
             EXPECT_EQ(readFile(job.shared(kResult)).find("failed:rudiz2uve_1") == std::string::npos, refused);
         }},
        {"link to a folder",
         [](Job& job, uid_t owner) {
             fs::create_symlink("../private", job.shared("intermediate"));
             own(job.shared("intermediate"), owner);
         },
         "Not a valid directory: shared/intermediate: " + refusal("link", "shared/intermediate", "followed") + kDenied,
         0,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(readFile(job.file("private/rudiz2uve_1.ir")) == "private\n", refused);
             EXPECT_TRUE(fs::is_symlink(job.shared("intermediate")));
         }},
        // Held by the test: a run that locks it waits until the test lets
        // it go.
        {"lock file",
         [](Job& job, uid_t owner) {
             // Only the run's user may write the result file.
             writeFile(job.shared(kResult), "old\n");
             ASSERT_EQ(::chmod(job.shared(kResult).c_str(), 0644), 0);
             plantFile(job.shared(kLock), "held\n", owner, 0600);
             job.held.reset(::open(job.shared(kLock).c_str(), O_RDONLY | O_CLOEXEC));
             ASSERT_EQ(::flock(job.held.get(), LOCK_EX), 0);
         },
         "Could not lock " + lockPath + ": " + refusal("file", lockPath, "used") + "; the run goes on without a lock\n",
         0,
         [](const Job& job, uid_t, bool) {
             // A file with text in it is no lock file of a run: it stays.
             EXPECT_EQ(readFile(job.shared(kLock)), "held\n");
             EXPECT_NE(readFile(job.shared(kResult)), "old\n");
         },
         // Another user may not write the result file, so may not hold its
         // lock wherever it lies.
         [lockPath, waiting](uid_t owner) {
             return owner != kOtherUser ? waiting
                                        : "Could not lock " + lockPath + ": belongs to " +
                                              drovaktest::userText(kOtherUser) +
                                              ", who may not write the result file; the run goes on without a lock\n";
         },
         0,
         [waiting](Job& job, drovaktest::StartedProgram& run) {
             drovaktest::untilErrorsReadOrEnded(run, waiting);
             job.held.reset();
         }},
        {"result file",
         [](Job& job, uid_t owner) { plantFile(job.shared(kResult), "planted\n", owner); },
         "Could not open results file: shared/" + kResult + ": " + refusal("file", "shared/" + kResult, "written") +
             kDenied,
         0,
         [](const Job& job, uid_t owner, bool refused) {
             const std::string result = readFile(job.shared(kResult));
             EXPECT_EQ(result == "planted\n", refused) << result;
             EXPECT_TRUE(fs::exists(job.shared("rudiz2uve_1.tra")));
             struct stat status;
             ASSERT_EQ(::stat(job.shared(kResult).c_str(), &status), 0);
             EXPECT_EQ(status.st_uid, owner);
         }},
        // A refused path is none of the run's files: the records file is
        // not the result file.
        {"link to the record file at the result file's name",
         [](Job& job, uid_t owner) {
             fs::create_symlink("property_checking_record.txt", job.shared(kResult));
             own(job.shared(kResult), owner);
         },
         "Could not open results file: shared/" + kResult + ": " + refusal("link", "shared/" + kResult, "followed") +
             kDenied,
         0,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(readFile(job.shared("property_checking_record.txt")), kRecords);
             EXPECT_TRUE(fs::is_symlink(job.shared(kResult)));
             EXPECT_EQ(fs::exists(job.shared("rudiz2uve_1.tra")), refused);
         },
         [](uid_t) {
             return "Error: the results file shared/" + kResult +
                    " is the same file as the records file shared/property_checking_record.txt\n";
         },
         1},
        // The job's instructions: nothing is read from them.
        {"record file",
         [](Job& job, uid_t owner) {
             plantFile(job.shared("property_checking_record.txt"), job.privateRecords(), owner, 0644);
         },
         "Could not open file: shared/property_checking_record.txt: " +
             refusal("file", "shared/property_checking_record.txt", "read") + kDenied,
         102, [nothingWritten](const Job& job, uid_t, bool refused) { nothingWritten(job, "shared", refused); }},
        {"working folder",
         [](Job& job, uid_t owner) {
             fs::create_directory(job.shared("job"));
             own(job.shared("job"), owner);
             job.fill(job.shared("job"));
             writeFile(job.shared("job/property_checking_record.txt"), job.privateRecords());
         },
         "Could not open file: shared/job/property_checking_record.txt: " +
             refusal("folder", "shared/job", "entered") + kDenied,
         102, [nothingWritten](const Job& job, uid_t, bool refused) { nothingWritten(job, "shared/job", refused); },
         nullptr, 0, nullptr, false, "shared/job"},
    };
}

// How the shared folder lets others write it.
struct FolderRights {
    mode_t mode;
    // An access ACL that lets another user write the folder.
    bool acl;
};

// Runs every kind, planted by every owner, in the folder "shared".
void plantEveryKind(const FolderRights& folder, bool shared) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant the entries of other users";
    const uid_t runUser = ::geteuid();
    const struct {
        const char* what;
        uid_t owner;
    } owners[] = {{"the run's user", runUser}, {"the folder's owner", kFolderOwner}, {"another user", kOtherUser}};
    unsigned withoutDevices = 0;
    for (const Planted& kind : plantedKinds()) {
        for (const auto& owner : owners) {
            const bool refused = shared && (owner.owner == kOtherUser || kind.twoNames);
            SCOPED_TRACE(std::string(kind.kind) + " of " + owner.what);
            Job job;
            const std::string sharedFolder = job.file("shared");
            fs::create_directory(sharedFolder);
            ASSERT_EQ(::chown(sharedFolder.c_str(), kFolderOwner, kFolderGroup), 0);
            ASSERT_EQ(::chmod(sharedFolder.c_str(), folder.mode), 0);
            if (folder.acl) {
                if (!drovaktest::keepsAcls(job.root.path())) GTEST_SKIP() << "needs a file system that keeps ACLs";
                ASSERT_TRUE(drovaktest::setAcl(sharedFolder, {{drovaktest::kAclOwner, 7, drovaktest::kNoId},
                                                              {drovaktest::kAclUser, 7, kOtherUser},
                                                              {drovaktest::kAclGroup, 5, drovaktest::kNoId},
                                                              {drovaktest::kAclMask, 7, drovaktest::kNoId},
                                                              {drovaktest::kAclOther, 5, drovaktest::kNoId}}));
            }
            // Where devices cannot be opened, one that is used cannot be
            // written either.
            struct statvfs system;
            if (std::string(kind.kind).find("device") != std::string::npos &&
                (::statvfs(job.root.path().c_str(), &system) != 0 || (system.f_flag & ST_NODEV) != 0)) {
                ++withoutDevices;
                continue;
            }
            job.fill(sharedFolder);
            writeFile(job.file("secret"), "secret\n");
            ::chmod(job.file("secret").c_str(), 0600);
            fs::create_directory(job.file("private"));
            ::chmod(job.file("private").c_str(), 0700);
            writeFile(job.file("private/rudiz2uve_1.ir"), "private\n");
            kind.plant(job, owner.owner);

            const auto run = drovaktest::startDrovak({"-d", kind.workingDirectory, "-p", "1"}, job.root.path());
            if (kind.whileRunning) kind.whileRunning(job, *run);
            const ProgramRun result = drovaktest::finish(*run);
            EXPECT_EQ(result.exitCode, refused ? kind.refusedExit : kind.usedExit);
            // Another user's entry is refused for its owner first.
            std::string refusedText = kind.refused;
            if (kind.twoNames && owner.owner == kOtherUser) {
                refusedText.replace(refusedText.find(kTwoNames), std::string(kTwoNames).size(), kNotOwners);
            }
            EXPECT_EQ(result.err, refused ? refusedText : kind.used ? kind.used(owner.owner) : "");
            kind.check(job, owner.owner, refused);
        }
    }
    if (withoutDevices > 0) {
        GTEST_SKIP() << withoutDevices << " cases plant devices, which the file system of the temporary folder "
                     << "does not open";
    }
}

TEST(SharedFolderTest, StickyFolderThatOthersMayWrite) { plantEveryKind({01777, false}, true); }

TEST(SharedFolderTest, StickyFolderThatItsGroupMayWrite) { plantEveryKind({01775, false}, true); }

TEST(SharedFolderTest, StickyFolderThatAnAclLetsAnotherUserWrite) { plantEveryKind({01755, true}, true); }

TEST(SharedFolderTest, StickyFolderThatOnlyItsOwnerMayWrite) { plantEveryKind({01755, false}, false); }

TEST(SharedFolderTest, FolderThatIsNotSticky) { plantEveryKind({0777, false}, false); }

}  // namespace
