#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace torveltest {

// A folder of its own for the files of one test, removed afterwards.
class TestFolder {
public:
    explicit TestFolder(const std::string& name = "")
        : path(std::filesystem::path(testing::TempDir()) / ("torvel-" + unique() + name)) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TestFolder() { std::filesystem::remove_all(path); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Writes the file and returns its path.
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
    // The whole content of a file there; empty when there is none.
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string directory() const { return path.string(); }

    const std::filesystem::path path;

private:
    static std::string unique() {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        return std::string(test->test_suite_name()) + "-" + test->name();
    }
};

}  // namespace torveltest
