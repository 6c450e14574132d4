#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// A fresh empty working directory for as long as the object lives; the
// previous one is restored and the directory removed afterwards.
class ScratchWorkingDirectory {
public:
    ScratchWorkingDirectory() : previous(std::filesystem::current_path()) {
        std::filesystem::path base = std::filesystem::temp_directory_path() / "torvel-eda-test-XXXXXX";
        std::string name = base.string();
        if (mkdtemp(name.data()) == nullptr) {
            throw std::filesystem::filesystem_error("Cannot make a scratch directory", std::error_code());
        }
        directory = name;
        std::filesystem::current_path(directory);
    }
    ~ScratchWorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(directory, ignored);
    }
    ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
    ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

    // The whole content of a file there; empty when it does not exist.
    std::string read(const std::string& file) const {
        std::ifstream in(directory / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& file) const { return std::filesystem::exists(directory / file); }

private:
    std::filesystem::path previous;
    std::filesystem::path directory;
};

}  // namespace testsupport
