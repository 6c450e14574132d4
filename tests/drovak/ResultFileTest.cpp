// The result file replaces the old one only once it is written completely:
// a failure to write it leaves the old file whole and nothing beside it.
// Links stay, and devices and FIFOs are written in place.

#include "drovak/ResultFile.h"

#include "OutputFiles.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using drovak::ResultFile;
using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

const std::string kOld = "#INTERMEDIATE\nup:rudiz2uve_1\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n";
const std::string kNew = "#INTERMEDIATE\n#RECORDS\n1,0,mrmc,rudiz2uve_1\n1,0,dot,rudiz2uve_1\n";

class ResultFileTest : public testing::Test {
protected:
    ResultFileTest() : properties(labels) {
        labels.add("up", "u");
        properties.add(1, "((ET) (up))");
        properties.addSuccesfulRecord(1, OFT_MRMC, "rudiz2uve_1");
        properties.addSuccesfulRecord(1, OFT_DOT, "rudiz2uve_1");
    }

    // Writes the result file "result.txt" of the folder; standard error goes
    // to `errors`.
    bool write(const std::string& folderPath) {
        testing::internal::CaptureStderr();
        const bool written = ResultFile(folderPath, "result.txt").writeResultFile(intermediates, properties);
        errors = testing::internal::GetCapturedStderr();
        return written;
    }

    TempFolder folder;
    LabelMap labels;
    PropertyMap properties;
    Intermediates intermediates;
    std::string errors;
};

TEST_F(ResultFileTest, ReplacesTheOldFileAndKeepsItsPermissions) {
    writeFile(folder.file("result.txt"), kOld + std::string(500, '#'));
    fs::permissions(folder.file("result.txt"), fs::owner_read | fs::owner_write | fs::group_read);
    ASSERT_TRUE(write(folder.path()));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(readFile(folder.file("result.txt")), kNew);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"result.txt"});
    EXPECT_EQ(fs::status(folder.file("result.txt")).permissions(), fs::owner_read | fs::owner_write | fs::group_read);
}

TEST_F(ResultFileTest, ALinkStaysAndTheFileItNamesIsReplaced) {
    fs::create_directory(folder.file("elsewhere"));
    writeFile(folder.file("elsewhere/kept.txt"), kOld);
    fs::create_symlink(folder.file("elsewhere/kept.txt"), folder.file("result.txt"));
    ASSERT_TRUE(write(folder.path()));
    EXPECT_TRUE(fs::is_symlink(folder.file("result.txt")));
    EXPECT_EQ(readFile(folder.file("elsewhere/kept.txt")), kNew);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"elsewhere", "result.txt"}));
}

TEST_F(ResultFileTest, DevicesAndFifosAreWrittenInPlaceAndLinksStay) {
    enum class Kind { Missing, Fifo, Device };
    const struct {
        // Each link and what it points to, relative to the folder.
        std::vector<std::pair<std::string, std::string>> links;
        // What the links end on, or the result file itself.
        std::string file;
        Kind kind;
    } cases[] = {
        {{{"result.txt", "elsewhere/new.txt"}}, "elsewhere/new.txt", Kind::Missing},
        {{{"result.txt", "hop"}, {"hop", "elsewhere/new.txt"}}, "elsewhere/new.txt", Kind::Missing},
        {{}, "result.txt", Kind::Fifo},
        {{{"result.txt", "elsewhere/pipe"}}, "elsewhere/pipe", Kind::Fifo},
        {{}, "result.txt", Kind::Device},
        {{{"result.txt", "elsewhere/null"}}, "elsewhere/null", Kind::Device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + (c.links.empty() ? "" : " behind " + std::to_string(c.links.size()) + " link(s)"));
        TempFolder scratch;
        fs::create_directory(scratch.file("elsewhere"));
        for (const auto& link : c.links) fs::create_symlink(link.second, scratch.file(link.first));
        int pipe = -1;
        if (c.kind == Kind::Fifo) {
            ASSERT_EQ(::mkfifo(scratch.file(c.file).c_str(), 0600), 0);
            // Open for reading and writing, so that neither end waits for the
            // other and the text stays in the pipe.
            pipe = ::open(scratch.file(c.file).c_str(), O_RDWR | O_NONBLOCK);
            ASSERT_GE(pipe, 0);
        } else if (c.kind == Kind::Device &&
                   ::mknod(scratch.file(c.file).c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            // Only a privileged user makes a device of its own, here a copy
            // of /dev/null.
            continue;
        }
        const std::vector<std::string> before = scratch.entries();
        ASSERT_TRUE(write(scratch.path()));
        EXPECT_EQ(errors, "");
        for (const auto& link : c.links) {
            EXPECT_TRUE(fs::is_symlink(scratch.file(link.first))) << link.first;
            EXPECT_EQ(fs::read_symlink(scratch.file(link.first)).string(), link.second);
        }
        EXPECT_EQ(scratch.entries(), before);
        struct stat file;
        ASSERT_EQ(::lstat(scratch.file(c.file).c_str(), &file), 0);
        switch (c.kind) {
            case Kind::Missing:
                EXPECT_TRUE(S_ISREG(file.st_mode));
                EXPECT_EQ(readFile(scratch.file(c.file)), kNew);
                break;
            case Kind::Fifo: {
                EXPECT_TRUE(S_ISFIFO(file.st_mode));
                std::string text(kNew.size() + 1, '\0');
                const ssize_t length = ::read(pipe, &text[0], text.size());
                text.resize(length > 0 ? std::size_t(length) : 0);
                EXPECT_EQ(text, kNew);
                ::close(pipe);
                break;
            }
            case Kind::Device:
                EXPECT_TRUE(S_ISCHR(file.st_mode));
                break;
        }
        // No temporary beside the file written.
        std::vector<std::string> elsewhere;
        for (fs::directory_iterator it(scratch.file("elsewhere")), end; it != end; ++it) {
            elsewhere.push_back(it->path().filename().string());
        }
        EXPECT_EQ(elsewhere.size(), c.file.rfind("elsewhere/", 0) == 0 ? 1u : 0u);
    }
}

TEST_F(ResultFileTest, FileThatCannotBeOpened) {
    EXPECT_FALSE(write(folder.file("missing")));
    EXPECT_EQ(errors,
              "Could not open results file: " + folder.file("missing") + "/result.txt: No such file or directory\n");
    fs::create_directory(folder.file("result.txt"));
    EXPECT_FALSE(write(folder.path()));
    EXPECT_EQ(errors, "Could not open results file: " + folder.file("result.txt") + ": Is a directory\n");
    EXPECT_TRUE(fs::is_directory(folder.file("result.txt")));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"result.txt"});
}

TEST_F(ResultFileTest, FailedWriteLeavesTheOldFileWhole) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeFile(folder.file("result.txt"), kOld);
    // About 4 KB of records; no file of this process may grow beyond 1 KB
    // (the death test's record of standard error is a file too), so the new
    // result file fails while it is written, as on a full disk.
    for (unsigned key = 2; key <= 200; ++key) {
        properties.add(key, "((ET) (up))");
        properties.addSuccesfulRecord(key, OFT_MRMC, "rudiz2uve_" + std::to_string(key));
    }
    const auto writeWithSmallFiles = [this] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = ResultFile(folder.path(), "result.txt").writeResultFile(intermediates, properties);
        // The death test's process made a folder of its own for the test,
        // which its exit leaves to it.
        boost::system::error_code ignored;
        fs::remove_all(folder.path(), ignored);
        std::exit(written ? 0 : 3);
    };
    EXPECT_EXIT(writeWithSmallFiles(), testing::ExitedWithCode(3),
                "^Could not write results file .*/result\\.txt: File too large\n$");
    EXPECT_EQ(readFile(folder.file("result.txt")), kOld);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"result.txt"});
}

}  // namespace
