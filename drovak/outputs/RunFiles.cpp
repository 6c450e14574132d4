#include "drovak/outputs/RunFiles.h"

#include <boost/filesystem.hpp>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace fs = boost::filesystem;

FileIdentity FileIdentity::of(const std::string& path) {
    FileIdentity identity;
    // A file that exists is known by the name that its links lead to.
    std::string file = path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) file = resolved;
    struct stat status;
    const bool exists = ::stat(file.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) return identity;
    if (exists) {
        identity.mHasFile = true;
        identity.mDevice = status.st_dev;
        identity.mInode = status.st_ino;
    }
    const fs::path name(file);
    const std::string folder = name.parent_path().empty() ? "." : name.parent_path().string();
    struct stat folderStatus;
    if (!name.filename().empty() && ::stat(folder.c_str(), &folderStatus) == 0) {
        identity.mHasFolder = true;
        identity.mFolderDevice = folderStatus.st_dev;
        identity.mFolderInode = folderStatus.st_ino;
        identity.mName = name.filename().string();
    }
    return identity;
}

bool FileIdentity::isSameFile(const FileIdentity& other) const {
    if (mHasFile && other.mHasFile && mDevice == other.mDevice && mInode == other.mInode) return true;
    return mHasFolder && other.mHasFolder && mFolderDevice == other.mFolderDevice &&
           mFolderInode == other.mFolderInode && mName == other.mName;
}

void RunFiles::add(const std::string& path, const std::string& what) {
    mFiles.push_back({path, FileIdentity::of(path), what});
}

void RunFiles::addWritten(const std::string& path) { mFiles.push_back({path, FileIdentity::of(path), ""}); }

std::string RunFiles::clashOf(const std::string& path, const std::string& target) const {
    const FileIdentity identity = FileIdentity::of(target);
    for (const Entry& file : mFiles) {
        if (file.what.empty() && file.path == path) continue;
        if (file.identity.isSameFile(identity)) {
            return "is the same file as " +
                   (file.what.empty() ? file.path + ", which the run also writes" : file.what + " " + file.path);
        }
    }
    return "";
}
