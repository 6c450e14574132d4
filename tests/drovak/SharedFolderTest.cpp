// What another user planted in a shared folder takes none of a run's files:
// in a folder that is sticky and that others may write, the converter uses no
// entry that belongs neither to its user nor to the folder's owner, be it a
// file, a FIFO, a link or a folder, on the way to an output, the base folder,
// the lock file or the result file. Elsewhere, and for entries of the run's
// user or of the folder's owner, the run writes as it always does.

#include "OutputFiles.h"
#include "ProgramRun.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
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
    "#TYPE\nSMV\n#MODEL\ntwo_state.xml:\n#BASEFOLDER\nintermediate\n#INTERMEDIATE\n#LABEL_MAP\nfailed:down\n"
    "#PROPERTY_MAP\n((PU [0, 3]) (tt) (failed)):1\n#RECORDS\n";
const char* const kResult = "property_checking_conversion_result.txt";
const char* const kLock = "property_checking_conversion_result.txt.lock";

const uid_t kFolderOwner = 12001;
const uid_t kOtherUser = 65534;

// The job: the shared folder "shared" of kFolderOwner in a folder of the
// run's user, with the record file and the model; beside it a secret file
// and a private folder with an intermediate file of the run's user.
struct Job {
    TempFolder root;

    std::string file(const std::string& name) const { return root.file(name); }
    std::string shared(const std::string& name) const { return root.file("shared/" + name); }

    void fill(const std::string& folder) const {
        fs::copy_file(std::string(INPUT_FIXTURES_DIR) + "/two_state.xml", folder + "/two_state.xml");
        writeFile(folder + "/property_checking_record.txt", kRecords);
        for (const char* name : {"two_state.xml", "property_checking_record.txt"}) {
            ::chmod((folder + "/" + name).c_str(), 0600);
        }
    }
};

void own(const std::string& path, uid_t owner) { ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path; }

// A file with the text that everybody may write, of the owner.
void plantFile(const std::string& path, const std::string& text, uid_t owner) {
    writeFile(path, text);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0) << path;
    own(path, owner);
}

// The refusal of an entry of the other user in the shared folder "shared".
std::string refusal(const std::string& kind, const std::string& path, const std::string& use) {
    return "the " + kind + " " + path + " is not " + use + ": it lies in shared, a sticky folder that others may " +
           "write, and belongs to " + drovaktest::userText(kOtherUser) + ", neither this user nor the folder's owner";
}

// Waits for the run's end; a run that still waits after two minutes is
// taken to wait for ever and killed.
ProgramRun finish(drovaktest::StartedProgram& run) {
    for (int waited = 0; waited < 120000 && !run.hasEnded(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!run.hasEnded()) {
        ADD_FAILURE() << "the run still waits: " << run.errorsSoFar();
        run.signal(SIGKILL);
    }
    return run.wait();
}

// A file descriptor of the test, closed with the object.
class Held {
public:
    Held() = default;
    ~Held() { reset(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void reset(int descriptor = -1) {
        if (mDescriptor >= 0) ::close(mDescriptor);
        mDescriptor = descriptor;
    }
    int get() const { return mDescriptor; }
    bool isOpen() const { return mDescriptor >= 0; }

private:
    int mDescriptor = -1;
};

struct Planted {
    const char* kind;
    // Plants the entry for its owner.
    std::function<void(const Job&, uid_t)> plant;
    // What the run says when it refuses the entry.
    std::string refused;
    // Checks the job after the run, which refused the entry or not.
    std::function<void(const Job&, uid_t, bool)> check;
    // The working directory, below the job's folder.
    std::string workingDirectory = "shared";
};

TEST(SharedFolderTest, NothingAnotherUserPlantedTakesARunsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant the entries of other users";
    const uid_t runUser = ::geteuid();
    const std::string permissionDenied = ": Permission denied\n";
    const std::vector<Planted> kinds{
        {"file",
         [](const Job& job, uid_t owner) {
             plantFile(job.shared("rudiz2uve_1.lab"), "planted\n", owner);
         },
         "The .lab-output-file could not be opened: shared/rudiz2uve_1.lab: " +
             refusal("file", "shared/rudiz2uve_1.lab", "written") + permissionDenied,
         [](const Job& job, uid_t owner, bool refused) {
             const std::string lab = readFile(job.shared("rudiz2uve_1.lab"));
             EXPECT_EQ(lab == "planted\n", refused) << lab;
             // The format failed as a whole.
             EXPECT_EQ(fs::exists(job.shared("rudiz2uve_1.tra")), !refused);
             EXPECT_EQ(readFile(job.shared(kResult)).find("1,1,mrmc, \n") != std::string::npos, refused);
             struct stat status;
             ASSERT_EQ(::stat(job.shared("rudiz2uve_1.lab").c_str(), &status), 0);
             EXPECT_EQ(status.st_uid, owner);
         }},
        {"FIFO",
         [](const Job& job, uid_t owner) {
             ASSERT_EQ(::mkfifo(job.shared("rudiz2uve_1.tra").c_str(), 0666), 0);
             own(job.shared("rudiz2uve_1.tra"), owner);
         },
         "The .tra-output-file could not be opened: shared/rudiz2uve_1.tra: " +
             refusal("FIFO", "shared/rudiz2uve_1.tra", "written") + permissionDenied,
         [](const Job&, uid_t, bool) {}},
        {"link",
         [](const Job& job, uid_t owner) {
             fs::create_symlink("../secret", job.shared("rudiz2uve_1.init"));
             own(job.shared("rudiz2uve_1.init"), owner);
         },
         "The .init-output-file could not be opened: shared/rudiz2uve_1.init: " +
             refusal("link", "shared/rudiz2uve_1.init", "followed") + permissionDenied,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(readFile(job.file("secret")), refused ? "secret\n" : "INITIAL_STATES\n1\n");
             EXPECT_TRUE(fs::is_symlink(job.shared("rudiz2uve_1.init")));
         }},
        {"folder",
         [](const Job& job, uid_t owner) {
             fs::create_directory(job.shared("intermediate"));
             own(job.shared("intermediate"), owner);
             // Followed wherever the folder may be entered: it is not sticky.
             fs::create_symlink("../../secret", job.shared("intermediate/rudiz2uve_1.ir"));
             own(job.shared("intermediate/rudiz2uve_1.ir"), owner);
         },
         "Not a valid directory: shared/intermediate: " + refusal("folder", "shared/intermediate", "entered") +
             permissionDenied,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(readFile(job.file("secret")) == "secret\n", refused);
             EXPECT_EQ(readFile(job.shared(kResult)).find("failed:rudiz2uve_1") == std::string::npos, refused);
         }},
        {"link to a folder",
         [](const Job& job, uid_t owner) {
             fs::create_symlink("../private", job.shared("intermediate"));
             own(job.shared("intermediate"), owner);
         },
         "Not a valid directory: shared/intermediate: " + refusal("link", "shared/intermediate", "followed") +
             permissionDenied,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(readFile(job.file("private/rudiz2uve_1.ir")) == "private\n", refused);
             EXPECT_TRUE(fs::is_symlink(job.shared("intermediate")));
         }},
        {"lock file",
         [](const Job& job, uid_t owner) {
             plantFile(job.shared(kLock), "held\n", owner);
         },
         "Could not lock shared/" + std::string(kLock) + ": " +
             refusal("file", "shared/" + std::string(kLock), "used") + "; the run goes on without a lock\n",
         [](const Job& job, uid_t, bool) {
             // A file with text in it is no lock file of a run: it stays.
             EXPECT_EQ(readFile(job.shared(kLock)), "held\n");
             EXPECT_TRUE(fs::exists(job.shared(kResult)));
         }},
        {"result file",
         [](const Job& job, uid_t owner) {
             plantFile(job.shared(kResult), "planted\n", owner);
         },
         "Could not open results file: shared/" + std::string(kResult) + ": " +
             refusal("file", "shared/" + std::string(kResult), "written") + permissionDenied,
         [](const Job& job, uid_t owner, bool refused) {
             const std::string result = readFile(job.shared(kResult));
             EXPECT_EQ(result == "planted\n", refused) << result;
             EXPECT_TRUE(fs::exists(job.shared("rudiz2uve_1.tra")));
             struct stat status;
             ASSERT_EQ(::stat(job.shared(kResult).c_str(), &status), 0);
             EXPECT_EQ(status.st_uid, owner);
         }},
        {"working folder",
         [](const Job& job, uid_t owner) {
             fs::create_directory(job.shared("job"));
             own(job.shared("job"), owner);
             // The run reads what it finds there.
             job.fill(job.shared("job"));
         },
         "Could not lock shared/job/" + std::string(kLock) + ": " + refusal("folder", "shared/job", "entered") +
             "; the run goes on without a lock\n"
             "Not a valid directory: shared/job/intermediate: " +
             refusal("folder", "shared/job", "entered") + permissionDenied +
             "Not a valid directory: shared/job: " + refusal("folder", "shared/job", "entered") + permissionDenied +
             "Could not open results file: shared/job/" + kResult + ": " + refusal("folder", "shared/job", "entered") +
             permissionDenied,
         [](const Job& job, uid_t, bool refused) {
             EXPECT_EQ(fs::exists(job.shared("job/" + std::string(kResult))), !refused);
             EXPECT_EQ(fs::exists(job.shared("job/rudiz2uve_1.tra")), !refused);
             EXPECT_EQ(fs::exists(job.shared("job/intermediate")), !refused);
         },
         "shared/job"},
    };
    const struct {
        const char* what;
        uid_t owner;
    } owners[] = {{"the run's user", runUser}, {"the folder's owner", kFolderOwner}, {"another user", kOtherUser}};
    for (const Planted& kind : kinds) {
        for (const auto& owner : owners) {
            for (const mode_t folderMode : {mode_t(01777), mode_t(0777)}) {
                const bool refused = folderMode == 01777 && owner.owner == kOtherUser;
                SCOPED_TRACE(std::string(kind.kind) + " of " + owner.what + (folderMode == 01777 ? ", " : ", not ") +
                             "in a sticky folder");
                Job job;
                fs::create_directory(job.file("shared"));
                ASSERT_EQ(::chown(job.file("shared").c_str(), kFolderOwner, kFolderOwner), 0);
                ASSERT_EQ(::chmod(job.file("shared").c_str(), folderMode), 0);
                job.fill(job.file("shared"));
                writeFile(job.file("secret"), "secret\n");
                ::chmod(job.file("secret").c_str(), 0600);
                fs::create_directory(job.file("private"));
                ::chmod(job.file("private").c_str(), 0700);
                writeFile(job.file("private/rudiz2uve_1.ir"), "private\n");
                kind.plant(job, owner.owner);

                // A planted FIFO has a reader, so that a run that writes to
                // it goes on; a planted lock file is locked, so that a run
                // that takes it waits.
                const std::string kindName = kind.kind;
                Held held;
                if (kindName == "FIFO") {
                    held.reset(::open(job.shared("rudiz2uve_1.tra").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
                    ASSERT_TRUE(held.isOpen());
                }
                if (kindName == "lock file" && refused) {
                    held.reset(::open(job.shared(kLock).c_str(), O_RDONLY | O_CLOEXEC));
                    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
                }
                const auto run = drovaktest::startDrovak({"-d", kind.workingDirectory, "-p", "1"}, job.root.path());
                const ProgramRun result = finish(*run);
                EXPECT_EQ(result.exitCode, 0);
                EXPECT_EQ(result.err, refused ? kind.refused : "");
                if (kindName == "FIFO") {
                    std::string text(4096, '\0');
                    const ssize_t length = ::read(held.get(), &text[0], text.size());
                    text.resize(length > 0 ? std::size_t(length) : 0);
                    EXPECT_EQ(text.empty(), refused) << text;
                    EXPECT_TRUE(refused || text.compare(0, 7, "STATES ") == 0) << text;
                }
                kind.check(job, owner.owner, refused);
            }
        }
    }
}

}  // namespace
