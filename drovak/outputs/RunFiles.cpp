#include "drovak/outputs/RunFiles.h"

#include <boost/filesystem.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace fs = boost::filesystem;

FileIdentity FileIdentity::of(const std::string& path) {
    FileIdentity identity;
    // A file that exists is known by the name that its links lead to.
    std::string file = path;
    if (char* const resolved = ::realpath(path.c_str(), nullptr)) {
        file = resolved;
        std::free(resolved);
    }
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

void RunFiles::add(const std::string& path, const std::string& what) { add(FileIdentity::of(path), {path, what}); }

void RunFiles::addWritten(const std::string& path) { add(FileIdentity::of(path), {path, ""}); }

void RunFiles::add(const FileIdentity& identity, Entry entry) {
    const std::size_t index = mFiles.size();
    mFiles.push_back(std::move(entry));
    if (identity.mHasFile) mByFile.emplace(std::make_pair(identity.mDevice, identity.mInode), index);
    if (identity.mHasFolder) {
        mByName.emplace(std::make_tuple(identity.mFolderDevice, identity.mFolderInode, identity.mName), index);
    }
}

std::string RunFiles::clashOf(const std::string& path, const std::string& target) const {
    const FileIdentity identity = FileIdentity::of(target);
    std::vector<std::size_t> same;
    if (identity.mHasFile) {
        const auto found = mByFile.equal_range(std::make_pair(identity.mDevice, identity.mInode));
        for (auto it = found.first; it != found.second; ++it) same.push_back(it->second);
    }
    if (identity.mHasFolder) {
        const auto found =
            mByName.equal_range(std::make_tuple(identity.mFolderDevice, identity.mFolderInode, identity.mName));
        for (auto it = found.first; it != found.second; ++it) same.push_back(it->second);
    }
    // The first one the run named, as the others are.
    std::sort(same.begin(), same.end());
    for (const std::size_t index : same) {
        const Entry& file = mFiles[index];
        if (file.what.empty() && file.path == path) continue;
        return "is the same file as " +
               (file.what.empty() ? file.path + ", which the run also writes" : file.what + " " + file.path);
    }
    return "";
}
