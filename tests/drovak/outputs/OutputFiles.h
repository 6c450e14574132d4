#ifndef TESTS_DROVAK_OUTPUTS_OUTPUTFILES_H
#define TESTS_DROVAK_OUTPUTS_OUTPUTFILES_H

// A scratch folder per test and the reading of what the writers left in it.

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace drovaktest {

// Whether every user may enter the folder: it and every folder above it let
// others search them.
inline bool othersCanEnter(const boost::filesystem::path& folder) {
    boost::system::error_code error;
    const boost::filesystem::path full = boost::filesystem::canonical(folder, error);
    if (error) return false;
    for (boost::filesystem::path at = full; !at.empty(); at = at.parent_path()) {
        const boost::filesystem::file_status status = boost::filesystem::status(at, error);
        if (error || (status.permissions() & boost::filesystem::others_exe) == 0) return false;
        if (at == at.root_path()) break;
    }
    return true;
}

class TempFolder {
public:
    // Below the system's temporary folder.
    TempFolder() : TempFolder(boost::filesystem::temp_directory_path()) {}
    ~TempFolder() {
        if (mPath.empty()) return;
        boost::system::error_code error;
        boost::filesystem::permissions(mPath, boost::filesystem::owner_all, error);
        boost::filesystem::remove_all(mPath, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A folder that every user may enter, for tests that act as other
    // users: below the system's temporary folder where they may enter it,
    // or else below /tmp or /var/tmp. Without one, isUsable says so.
    static std::unique_ptr<TempFolder> forEveryUser() {
        for (const boost::filesystem::path& base :
             {boost::filesystem::temp_directory_path(), boost::filesystem::path("/tmp"),
              boost::filesystem::path("/var/tmp")}) {
            if (!othersCanEnter(base)) continue;
            std::unique_ptr<TempFolder> folder(new TempFolder(base));
            boost::filesystem::permissions(folder->mPath, boost::filesystem::owner_all | boost::filesystem::group_read |
                                                              boost::filesystem::group_exe |
                                                              boost::filesystem::others_read |
                                                              boost::filesystem::others_exe);
            return folder;
        }
        return std::unique_ptr<TempFolder>(new TempFolder(boost::filesystem::path()));
    }
    bool isUsable() const { return !mPath.empty(); }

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
    // A new folder below the base; none for an empty base.
    explicit TempFolder(const boost::filesystem::path& base)
        : mPath(base.empty() ? base : base / boost::filesystem::unique_path("drovak-test-%%%%-%%%%-%%%%")) {
        if (!mPath.empty()) boost::filesystem::create_directory(mPath);
    }

    boost::filesystem::path mPath;
};

// A death test's process makes the test's folders anew and ends through
// exit, which leaves them to it: called there, before the statement that
// ends it, so that the folder goes when the process ends.
inline void removeAtExit(const TempFolder& folder) {
    static std::string removed;
    removed = folder.path();
    std::atexit([] {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(removed, ignored);
    });
}

// A user as the converter names the owner of an entry it refuses.
inline std::string userText(uid_t user) {
    const struct passwd* entry = ::getpwuid(user);
    const std::string number = std::to_string(user);
    return entry != nullptr ? "user " + std::string(entry->pw_name) + " (" + number + ")" : "user " + number;
}

// Said by a test that acts as other users and finds no folder they may enter.
inline const char* noFolderForEveryUser() {
    return "no temporary folder that every user may enter: TMPDIR, /tmp and /var/tmp are closed to others";
}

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
