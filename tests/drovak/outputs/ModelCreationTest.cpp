// One attempt per format: base names, refused chains, folders and files that
// cannot be written, and the files a failed attempt must not leave behind.

#include "drovak/outputs/ModelCreation.h"

#include "OutputFiles.h"
#include "TestChain.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

using drovaktest::TempFolder;
using drovaktest::TestChain;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

const std::map<std::string, unsigned> kLabels{{"up", 0}};
const imc_output::LabelNames kNames{{0, "up"}};
const std::vector<std::string> kNothing;

std::unique_ptr<TestChain> markovianChain() {
    auto chain = std::make_unique<TestChain>(2, 1);
    chain->addInitialState(0);
    chain->addMarkovianTransition(0, 1, 1.5);
    chain->attachLabelToState(0, 1);
    return chain;
}

// Runs the attempt as property 1 and returns its status; what it printed on
// standard error goes to `errors`.
unsigned attempt(OutputFormatType type, const sevrin::ImcInterface& chain, const std::string& folder,
                 std::string& errors, const std::string& formula = "((PU [0, 4]) (tt) (up))",
                 RunFiles* files = nullptr) {
    ModelCreation creation(type, chain);
    creation.setProperty(1, sevrin::Formula(formula, kLabels));
    creation.setRunFiles(files);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    creation.create(folder, kNames);
    errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return creation.getStatus();
}

TEST(ModelCreationTest, BaseNames) {
    const auto chain = markovianChain();
    ModelCreation creation(OFT_DOT, *chain);
    EXPECT_EQ(creation.getStatus(), 1u);
    EXPECT_EQ(creation.getBasename(), "base");
    creation.setProperty(7, sevrin::Formula("((ET) (up))", kLabels));
    EXPECT_EQ(creation.getBasename(), "rudiz2uve_7");
    creation.setFileNumber(2);
    EXPECT_EQ(creation.getBasename(), "rudiz2uve_2");
}

TEST(ModelCreationTest, RefusedAttemptCreatesNothing) {
    const auto markovian = markovianChain();
    const auto interactive = markovianChain();
    interactive->addActionTransition(1, 0, 2);
    const struct {
        OutputFormatType type;
        const sevrin::ImcInterface& chain;
        const char* formula;
    } cases[] = {
        {OFT_MRMC, *interactive, "((PU [0, 4]) (tt) (up))"},
        {OFT_MRMC, *markovian, "((ET) (up))"},
        {OFT_MRMC, *markovian, "((LRA) (up))"},
        {OFT_IMCA, *markovian, "((PU [1, 4]) (up) (up))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        TempFolder folder;
        std::string errors;
        // The folder is not even created.
        EXPECT_EQ(attempt(c.type, c.chain, folder.file("out"), errors, c.formula), 1u);
        EXPECT_EQ(errors, "");
        EXPECT_EQ(folder.entries(), kNothing);
    }
}

TEST(ModelCreationTest, InvalidTypeEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto chain = markovianChain();
    for (const unsigned type : {0u, 3u, 16u}) {
        EXPECT_EXIT(ModelCreation(OutputFormatType(type), *chain), testing::ExitedWithCode(50),
                    "^Create output for invalid type.\n$");
    }
}

// A folder in which files cannot be created, whoever runs the test, and the
// system's error for refusing them.
std::pair<std::string, int> unwritableFolder(const TempFolder& scratch) {
    const std::string folder = scratch.file("read-only");
    fs::create_directory(folder);
    fs::permissions(folder, fs::owner_read | fs::owner_exe);
    for (const std::string& candidate : {folder, std::string("/proc")}) {
        // Permissions do not bind every user; nobody creates files in /proc.
        const int probe = ::open((candidate + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (probe < 0) return {candidate, errno};
        ::close(probe);
        fs::remove(candidate + "/probe");
    }
    ADD_FAILURE() << "no folder refuses new files";
    return {folder, 0};
}

TEST(ModelCreationTest, FolderThatCannotTakeTheFiles) {
    // Every message names the folder or file and the system's reason.
    const auto chain = markovianChain();
    TempFolder scratch;
    writeFile(scratch.file("plain-file"), "x");
    const auto unwritable = unwritableFolder(scratch);
    const std::string plainFile = scratch.file("plain-file");
    const std::string missing = scratch.file("missing/folder");
    const std::string refused = unwritable.first + "/rudiz2uve_1";
    // The folder is named where it exists and refuses the new file.
    const bool folderNamed = unwritable.second != ENOENT;
    const std::string reason = ": " + (folderNamed ? "no new file can be made in " + unwritable.first + ": " : "") +
                               std::strerror(unwritable.second) + "\n";
    const std::string nowhere = scratch.file("nowhere");
    fs::create_symlink("gone", nowhere);
    const struct {
        OutputFormatType type;
        std::string folder;
        std::string message;
    } cases[] = {
        {OFT_DOT, plainFile, "Not a valid directory: " + plainFile + ": Not a directory\n"},
        {OFT_IR, plainFile, "Not a valid directory: " + plainFile + ": Not a directory\n"},
        {OFT_DOT, missing, "Failed creating a directory: " + missing + ": No such file or directory\n"},
        {OFT_MRMC, missing, "Failed creating a directory: " + missing + ": No such file or directory\n"},
        {OFT_IMCA, nowhere, "Failed creating a directory: " + nowhere + ": is a symbolic link that points nowhere\n"},
        {OFT_DOT, unwritable.first, "The .dot-output-file could not be opened: " + refused + ".dot" + reason},
        {OFT_IMCA, unwritable.first, "The .ma-output-file could not be opened: " + refused + ".ma" + reason},
        {OFT_IR, unwritable.first, "The .ir-output-file could not be opened: " + refused + ".ir" + reason},
        {OFT_MRMC, unwritable.first, "The .tra-output-file could not be opened: " + refused + ".tra" + reason},
    };
    const std::vector<std::string> before = scratch.entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string errors;
        EXPECT_EQ(attempt(c.type, *chain, c.folder, errors), 1u);
        EXPECT_EQ(errors, c.message);
    }
    EXPECT_EQ(scratch.entries(), before);
    EXPECT_TRUE(fs::is_empty(scratch.file("read-only")));
}

TEST(ModelCreationTest, PartlyOpenedAttemptLeavesEveryOldFileAsItWas) {
    // The ".lab" file cannot be opened after the ".tra" file was; the ".init"
    // file of an earlier run is never reached. Whatever the ".tra" file is,
    // it stays as it was, and so do links and what they point to.
    const auto chain = markovianChain();
    const struct {
        const char* what;
        // Links from "rudiz2uve_1.tra" on, each to the next name.
        std::vector<std::string> links;
        // What the last one points to, written when not empty.
        std::string earlier;
    } cases[] = {
        {"plain file", {}, "earlier .tra\n"},
        {"no file", {}, ""},
        {"link to a file", {"old.tra"}, "earlier .tra\n"},
        {"chain of links", {"hop", "old.tra"}, "earlier .tra\n"},
        {"link that points nowhere", {"gone.tra"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        fs::create_directory(folder.file("rudiz2uve_1.lab"));
        writeFile(folder.file("rudiz2uve_1.init"), "earlier\n");
        std::string name = "rudiz2uve_1.tra";
        for (const std::string& next : c.links) {
            fs::create_symlink(next, folder.file(name));
            name = next;
        }
        if (!c.earlier.empty()) writeFile(folder.file(name), c.earlier);
        const std::vector<std::string> before = folder.entries();
        std::string errors;
        EXPECT_EQ(attempt(OFT_MRMC, *chain, folder.path(), errors), 1u);
        EXPECT_EQ(errors,
                  "The .lab-output-file could not be opened: " + folder.file("rudiz2uve_1.lab") + ": Is a directory\n");
        EXPECT_EQ(folder.entries(), before);
        EXPECT_EQ(readFile(folder.file("rudiz2uve_1.init")), "earlier\n");
        name = "rudiz2uve_1.tra";
        for (const std::string& next : c.links) {
            EXPECT_EQ(fs::read_symlink(folder.file(name)).string(), next);
            name = next;
        }
        if (!c.earlier.empty()) {
            EXPECT_EQ(readFile(folder.file(name)), c.earlier);
        }
    }
}

TEST(ModelCreationTest, FullDiskIsAFailureThatNamesTheFileAndTheReason) {
    // Writes through a link to /dev/full fail as on a full disk. No file of
    // the attempt takes its old file's place: the other files of the format
    // keep their old text, a plain file as well as one behind a link; the
    // file that failed is named.
    const auto chain = markovianChain();
    for (const auto& type : {std::make_pair(OFT_DOT, ".dot"), std::make_pair(OFT_IMCA, ".ma"),
                             std::make_pair(OFT_IR, ".ir"), std::make_pair(OFT_MRMC, ".lab"),
                             std::make_pair(OFT_MRMC, ".tra"), std::make_pair(OFT_MRMC, ".init")}) {
        SCOPED_TRACE(type.second);
        TempFolder folder;
        const std::string full = folder.file(std::string("rudiz2uve_1") + type.second);
        fs::create_symlink("/dev/full", full);
        std::vector<std::string> others;
        if (type.first == OFT_MRMC) {
            for (const char* extension : {".tra", ".lab", ".init"}) {
                if (extension != std::string(type.second)) others.push_back(std::string("rudiz2uve_1") + extension);
            }
            writeFile(folder.file(others[0]), "old\n");
            writeFile(folder.file("behind-the-link"), "old\n");
            fs::create_symlink("behind-the-link", folder.file(others[1]));
        }
        const std::vector<std::string> before = folder.entries();
        std::string errors;
        EXPECT_EQ(attempt(type.first, *chain, folder.path(), errors), 1u);
        EXPECT_EQ(errors, "Could not write " + full + ": No space left on device\n");
        // The link stays.
        EXPECT_EQ(folder.entries(), before);
        EXPECT_EQ(fs::read_symlink(full).string(), "/dev/full");
        for (const std::string& other : others) EXPECT_EQ(readFile(folder.file(other)), "old\n") << other;
    }
}

// Sets the file's attribute flags (as chattr does) and clears them again
// when it goes, so that the file can be removed.
class FileFlags {
public:
    FileFlags(const std::string& path, int flags) : mPath(path) {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        mSet = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        if (descriptor >= 0) ::close(descriptor);
    }
    ~FileFlags() {
        const int descriptor = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
        int none = 0;
        if (descriptor >= 0) ::ioctl(descriptor, FS_IOC_SETFLAGS, &none);
        if (descriptor >= 0) ::close(descriptor);
    }
    FileFlags(const FileFlags&) = delete;
    FileFlags& operator=(const FileFlags&) = delete;
    bool isSet() const { return mSet; }

private:
    std::string mPath;
    bool mSet = false;
};

TEST(ModelCreationTest, FileThatCannotBeReplacedFailsTheFormatAndNothingIsDeleted) {
    // The files are put in place in the order ".tra", ".lab", ".init", and
    // only once all are written. A file that the system refuses to replace
    // stops them there: the files already in place stay new, the others old.
    const auto chain = markovianChain();
    const struct {
        const char* what;
        std::string file;
        int flags;
        std::string message;
        std::vector<std::string> replaced;
    } cases[] = {
        {"append-only .tra", "rudiz2uve_1.tra", FS_APPEND_FL, "Could not write ", {}},
        {"append-only .lab", "rudiz2uve_1.lab", FS_APPEND_FL, "Could not write ", {"rudiz2uve_1.tra"}},
        // Refused before anything is written.
        {"immutable .init", "rudiz2uve_1.init", FS_IMMUTABLE_FL, "The .init-output-file could not be opened: ", {}},
    };
    const std::vector<std::string> files{"rudiz2uve_1.init", "rudiz2uve_1.lab", "rudiz2uve_1.tra"};
    unsigned skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const std::string& file : files) writeFile(folder.file(file), "old\n");
        const FileFlags flags(folder.file(c.file), c.flags);
        if (!flags.isSet()) {
            ++skipped;
            continue;
        }
        std::string errors;
        EXPECT_EQ(attempt(OFT_MRMC, *chain, folder.path(), errors), 1u);
        EXPECT_EQ(errors, c.message + folder.file(c.file) + ": Operation not permitted\n");
        EXPECT_EQ(folder.entries(), files);
        for (const std::string& file : files) {
            const bool replaced = std::find(c.replaced.begin(), c.replaced.end(), file) != c.replaced.end();
            EXPECT_EQ(readFile(folder.file(file)) != "old\n", replaced) << file;
        }
    }
    if (skipped > 0) GTEST_SKIP() << skipped << " cases need root and a file system that makes files immutable";
}

TEST(ModelCreationTest, OutputThatIsAnotherFileOfTheRunIsNotWritten) {
    // Links and hard links make two names one file: the attempt fails naming
    // both, and the file keeps its text.
    const auto chain = markovianChain();
    const struct {
        const char* what;
        OutputFormatType type;
        std::string file;
        // What the file is made to be: a link (or with "=", a hard link) to
        // the name.
        std::string sameAs;
        std::string reason;
        // Whether the file that the name stands for is yet to be made.
        bool missing = false;
    } cases[] = {
        {"two files of one format", OFT_MRMC, "rudiz2uve_1.lab", "rudiz2uve_1.tra",
         "is the same file as {}/rudiz2uve_1.tra, which the run also writes"},
        {"two files of one format that do not exist yet", OFT_MRMC, "rudiz2uve_1.lab", "rudiz2uve_1.tra",
         "is the same file as {}/rudiz2uve_1.tra, which the run also writes", true},
        {"a file the run reads", OFT_DOT, "rudiz2uve_1.dot", "model.xml", "is the same file as the model file {}/model.xml"},
        {"a hard link to a file the run reads", OFT_IR, "rudiz2uve_1.ir", "=records.txt",
         "is the same file as the records file {}/records.txt"},
        {"the results file", OFT_IMCA, "rudiz2uve_1.ma", "results.txt", "is the same file as the results file {}/results.txt"},
        {"an output written before", OFT_DOT, "rudiz2uve_1.dot", "rudiz2uve_2.tra",
         "is the same file as {}/rudiz2uve_2.tra, which the run also writes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const char* name : {"rudiz2uve_1.tra", "model.xml", "records.txt", "results.txt", "rudiz2uve_2.tra"}) {
            writeFile(folder.file(name), "old\n");
        }
        RunFiles files;
        files.add(folder.file("model.xml"), "the model file");
        files.add(folder.file("records.txt"), "the records file");
        files.add(folder.file("results.txt"), "the results file");
        files.addWritten(folder.file("rudiz2uve_2.tra"));
        if (c.missing) fs::remove(folder.file(c.sameAs));
        if (c.sameAs[0] == '=') {
            fs::create_hard_link(folder.file(c.sameAs.substr(1)), folder.file(c.file));
        } else {
            fs::create_symlink(c.sameAs, folder.file(c.file));
        }
        const std::string extension = c.file.substr(c.file.find('.'));
        std::string reason = c.reason;
        reason.replace(reason.find("{}"), 2, folder.path());
        std::string errors;
        EXPECT_EQ(attempt(c.type, *chain, folder.path(), errors, "((PU [0, 4]) (tt) (up))", &files), 1u);
        EXPECT_EQ(errors, "The " + extension + "-output-file could not be opened: " + folder.file(c.file) + ": " +
                              reason + "\n");
        for (const std::string& name : folder.entries()) {
            if (c.missing && name == c.file) continue;
            EXPECT_EQ(readFile(folder.file(name)), "old\n") << name;
        }
        // Nothing was made.
        const bool hardLink = c.sameAs[0] == '=';
        EXPECT_EQ(fs::exists(folder.file(hardLink ? c.sameAs.substr(1) : c.sameAs)), !c.missing);
        EXPECT_TRUE(hardLink || fs::is_symlink(folder.file(c.file)));
    }
}

TEST(ModelCreationTest, OutputWrittenAgainUnderItsOwnNameIsNoClash) {
    const auto chain = markovianChain();
    TempFolder folder;
    RunFiles files;
    std::string errors;
    ASSERT_EQ(attempt(OFT_IR, *chain, folder.path(), errors, "((PU [0, 4]) (tt) (up))", &files), 0u);
    EXPECT_EQ(attempt(OFT_IR, *chain, folder.path(), errors, "((PU [0, 4]) (tt) (up))", &files), 0u);
    EXPECT_EQ(errors, "");
}

TEST(ModelCreationTest, FileOfTheRunIsWhatItsNameLeadsToNow) {
    // The run recorded rudiz2uve_2.tra when it wrote it. The system hands
    // the number of a file that is gone or renamed to the next new file, so
    // that number alone is no file of the run: what counts is what the
    // recorded name leads to when the DOT file is written.
    enum Change { MOVED_TO_THE_OUTPUT, MOVED_TO_THE_OUTPUT_AND_REPLACED, HARD_LINKED, WRITTEN_AGAIN_AND_HARD_LINKED };
    const struct {
        const char* what;
        Change change;
        bool clash;
    } cases[] = {
        {"its number at the output's name, its own name empty", MOVED_TO_THE_OUTPUT, false},
        {"its number at the output's name, a new file at its own name", MOVED_TO_THE_OUTPUT_AND_REPLACED, false},
        {"its name and the output's one file", HARD_LINKED, true},
        {"written again, and its name and the output's one file", WRITTEN_AGAIN_AND_HARD_LINKED, true},
    };
    const auto chain = markovianChain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string recorded = folder.file("rudiz2uve_2.tra");
        const std::string output = folder.file("rudiz2uve_1.dot");
        writeFile(recorded, "old\n");
        RunFiles files;
        files.addWritten(recorded);
        switch (c.change) {
            case MOVED_TO_THE_OUTPUT:
                fs::rename(recorded, output);
                break;
            case MOVED_TO_THE_OUTPUT_AND_REPLACED:
                fs::rename(recorded, output);
                writeFile(recorded, "new\n");
                break;
            case HARD_LINKED:
                fs::create_hard_link(recorded, output);
                break;
            case WRITTEN_AGAIN_AND_HARD_LINKED:
                // As a run writes it: a new file takes the old one's place.
                writeFile(folder.file("next"), "new\n");
                fs::rename(folder.file("next"), recorded);
                files.addWritten(recorded);
                fs::create_hard_link(recorded, output);
                break;
        }
        const std::string before = readFile(output);
        std::string errors;
        const unsigned status = attempt(OFT_DOT, *chain, folder.path(), errors, "((PU [0, 4]) (tt) (up))", &files);
        EXPECT_EQ(status, c.clash ? 1u : 0u);
        if (c.clash) {
            EXPECT_EQ(errors, "The .dot-output-file could not be opened: " + output + ": is the same file as " +
                                  recorded + ", which the run also writes\n");
            EXPECT_EQ(readFile(output), before);
        } else {
            EXPECT_EQ(errors, "");
            EXPECT_EQ(readFile(output).rfind("digraph IMC {\n", 0), 0u);
        }
    }
}

TEST(ModelCreationTest, FileLargerThanItsBufferFailsWhileItIsWritten) {
    // A chain whose file outgrows the stream's buffer: the write fails before
    // the file is closed, and still names its reason.
    TestChain chain(5000, 1);
    chain.addInitialState(0);
    for (unsigned state = 0; state + 1 < 5000; ++state) chain.addMarkovianTransition(state, state + 1, 0.5);
    TempFolder folder;
    const std::string full = folder.file("rudiz2uve_1.dot");
    fs::create_symlink("/dev/full", full);
    std::string errors;
    EXPECT_EQ(attempt(OFT_DOT, chain, folder.path(), errors), 1u);
    EXPECT_EQ(errors, "Could not write " + full + ": No space left on device\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"rudiz2uve_1.dot"});
}

TEST(ModelCreationTest, MissingFolderIsCreatedAndOldFilesAreReplaced) {
    TestChain chain(2);
    chain.addInitialState(0);
    TempFolder scratch;
    const std::string folder = scratch.file("new");
    std::string errors;
    ASSERT_EQ(attempt(OFT_DOT, chain, folder, errors), 0u);
    EXPECT_EQ(readFile(folder + "/rudiz2uve_1.dot"), "digraph IMC {\ns0 [label=\"0:\\n\"]\n}\n");

    writeFile(folder + "/rudiz2uve_1.dot", std::string(500, 'x'));
    ASSERT_EQ(attempt(OFT_DOT, chain, folder, errors), 0u);
    EXPECT_EQ(readFile(folder + "/rudiz2uve_1.dot"), "digraph IMC {\ns0 [label=\"0:\\n\"]\n}\n");
    EXPECT_EQ(errors, "");
}

}  // namespace
