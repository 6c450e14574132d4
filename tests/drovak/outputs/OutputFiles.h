#ifndef TESTS_DROVAK_OUTPUTS_OUTPUTFILES_H
#define TESTS_DROVAK_OUTPUTS_OUTPUTFILES_H

// A scratch folder per test and the reading of what the writers left in it.

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace drovaktest {

class TempFolder {
public:
    TempFolder()
        : mPath(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("drovak-test-%%%%-%%%%-%%%%")) {
        boost::filesystem::create_directory(mPath);
    }
    ~TempFolder() {
        boost::system::error_code error;
        boost::filesystem::permissions(mPath, boost::filesystem::owner_all, error);
        boost::filesystem::remove_all(mPath, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return mPath.string(); }
    std::string file(const std::string& name) const { return (mPath / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (boost::filesystem::directory_iterator it(mPath), end; it != end; ++it) {
            names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    boost::filesystem::path mPath;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace drovaktest

#endif
