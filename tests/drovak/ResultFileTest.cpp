// The result file replaces the old one only once it is written completely:
// a failure to write it leaves the old file whole and nothing beside it.

#include "drovak/ResultFile.h"

#include "OutputFiles.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <string>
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

TEST_F(ResultFileTest, FileThatCannotBeOpened) {
    EXPECT_FALSE(write(folder.file("missing")));
    EXPECT_EQ(errors, "Could not open results file\n");
    fs::create_directory(folder.file("result.txt"));
    EXPECT_FALSE(write(folder.path()));
    EXPECT_EQ(errors, "Could not open results file\n");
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
        std::exit(ResultFile(folder.path(), "result.txt").writeResultFile(intermediates, properties) ? 0 : 3);
    };
    EXPECT_EXIT(writeWithSmallFiles(), testing::ExitedWithCode(3),
                "^Could not write results file .*/result\\.txt: File too large\n$");
    EXPECT_EQ(readFile(folder.file("result.txt")), kOld);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"result.txt"});
}

}  // namespace
