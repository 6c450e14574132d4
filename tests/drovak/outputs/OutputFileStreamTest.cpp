// The output file stream keeps the reason of the first failure to open or
// write its file, however long after the failing write it is asked.

#include "drovak/outputs/OutputFileStream.h"

#include "OutputFiles.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <string>

using drovaktest::TempFolder;
using drovaktest::readFile;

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

}  // namespace
