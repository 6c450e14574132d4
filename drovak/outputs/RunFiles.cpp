/*
 * Records the files of a run and finds the one that a new output would overwrite. A path is
 * resolved to an identity of up to two parts, the file's device and inode and its folder with its
 * name, and RunFiles indexes its entries by both. clashOf takes candidates from these indexes and
 * resolves their paths anew before it reports one.
 */
#include "drovak/outputs/RunFiles.h"

#include <algorithm>

FileIdentity FileIdentity::of(const std::string& path) {
    WalkedPath walked;
    std::string refused;
    if (PathWalk::walk(path, PathWalk::FOLLOW_LAST_LINK, "used", walked, refused) != 0) return FileIdentity();
    return of(walked);
}

FileIdentity FileIdentity::of(const WalkedPath& path) {
    FileIdentity identity;
    if (path.exists()) {
        // Both flags are still false here, so add puts such an entry in neither index and
        // isSameFile is false for it.
        if (!S_ISREG(path.status.st_mode)) return identity;
        identity.mHasFile = true;
        identity.mFile = FileNumber::of(path.status);
    }
    struct stat folder;
    if (path.folder.isOpen() && ::fstat(path.folder.get(), &folder) == 0) {
        identity.mHasFolder = true;
        identity.mFolder = FileNumber::of(folder);
        identity.mName = path.name;
    }
    return identity;
}

bool FileIdentity::isSameFile(const FileIdentity& other) const {
    // Either part is enough: two hard links share the inode under different names, while a file
    // replaced by renaming keeps its folder and name but has a new inode.
    if (mHasFile && other.mHasFile && mFile == other.mFile) return true;
    return mHasFolder && other.mHasFolder && mFolder == other.mFolder && mName == other.mName;
}

void RunFiles::add(const std::string& path, const std::string& what) { add(FileIdentity::of(path), {path, what}); }

void RunFiles::addWritten(const std::string& path) { add(FileIdentity::of(path), {path, ""}); }

void RunFiles::add(const FileIdentity& identity, Entry entry) {
    // The index stays valid because entries are only appended.
    const std::size_t index = mFiles.size();
    mFiles.push_back(std::move(entry));
    if (identity.mHasFile) mByFile.emplace(identity.mFile, index);
    if (identity.mHasFolder) mByName.emplace(std::make_pair(identity.mFolder, identity.mName), index);
}

std::string RunFiles::clashOf(const std::string& path, const FileIdentity& identity) const {
    std::vector<std::size_t> same;
    if (identity.mHasFile) {
        const auto found = mByFile.equal_range(identity.mFile);
        for (auto it = found.first; it != found.second; ++it) same.push_back(it->second);
    }
    if (identity.mHasFolder) {
        const auto found = mByName.equal_range(std::make_pair(identity.mFolder, identity.mName));
        for (auto it = found.first; it != found.second; ++it) same.push_back(it->second);
    }
    // The first one the run named, as the others are.
    std::sort(same.begin(), same.end());
    // A file found by both inode and name is listed twice; unique drops only neighbours, so the
    // sort must come first.
    same.erase(std::unique(same.begin(), same.end()), same.end());
    for (const std::size_t index : same) {
        const Entry& file = mFiles[index];
        // Only the identical path text is passed over: an output recorded as "a.tra" still clashes
        // with "./a.tra".
        if (file.what.empty() && file.path == path) continue;
        // Recorded when the run named it: the number may since have gone to
        // a new file, and the name to another.
        if (!FileIdentity::of(file.path).isSameFile(identity)) continue;
        return "is the same file as " +
               (file.what.empty() ? file.path + ", which the run also writes" : file.what + " " + file.path);
    }
    return "";
}
