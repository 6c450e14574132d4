/*
 * Gives a running test a scratch directory named after its suite and test, writes files into it
 * and deletes the whole tree with the object.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace parsertest {

// A directory of its own with the files a test writes.
class LocalFiles {
public:
    LocalFiles() : mDirectory(std::filesystem::path(testing::TempDir()) / ("torvel-parser-" + unique())) {
        std::filesystem::create_directories(mDirectory);
    }
    ~LocalFiles() { std::filesystem::remove_all(mDirectory); }

    std::string write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = mDirectory / name;
        // The temporary stream closes at the end of this statement, so the text is written before
        // the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
    std::string directory() const { return mDirectory.string(); }

private:
    // Needs a running test: outside one, current_test_info() is null.
    static std::string unique() {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        return std::string(test->test_suite_name()) + "-" + test->name();
    }

    std::filesystem::path mDirectory;
};

}  // namespace parsertest
