// The output file stream keeps the reason of the first failure to open or
// write its file, however long after the failing write it is asked, and
// replaces the old file only when it is closed after a complete write.

#include "drovak/outputs/OutputFileStream.h"

#include "OutputFiles.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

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

}  // namespace
