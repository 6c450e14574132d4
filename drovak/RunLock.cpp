#include "drovak/RunLock.h"

#include "drovak/outputs/FileRights.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace drovak {

namespace {

// The lock file of the lock held, removed when a reader ends the process
// with exit while the run holds it: the run's frame, which owns the text,
// is never left in that case.
int heldLockFolder = -1;
const char* heldLockFile = nullptr;
int heldLockDescriptor = -1;

// What is done with the lock file, as a refusal names it.
const char* const kUse = "used";

const char* const kAccessAcl = "system.posix_acl_access";

// Whether the name in the folder still names the file that the descriptor
// holds, whose status `held` gets.
bool namesHeldFile(int folder, const char* name, int descriptor, struct stat& held) {
    struct stat named;
    return ::fstat(descriptor, &held) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           FileNumber::of(held) == FileNumber::of(named);
}

// Removes the lock file while it is still the empty file that the
// descriptor locks: a file with text in it was never a lock file.
void removeLockFile(int folder, const char* name, int descriptor) {
    struct stat held;
    if (namesHeldFile(folder, name, descriptor, held) && held.st_size == 0) ::unlinkat(folder, name, 0);
}

void removeHeldLockFile() {
    if (heldLockFile != nullptr) removeLockFile(heldLockFolder, heldLockFile, heldLockDescriptor);
}

bool isDeviceOrFifo(const struct stat& entry) {
    return S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode) || S_ISFIFO(entry.st_mode) || S_ISSOCK(entry.st_mode);
}

// The same name gives the same digits in every run.
std::uint32_t nameHash(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Who may write the result file as it is, links followed, or as a new file
// in its folder would be; where the path leads nowhere, this user alone.
RunLock::Writers writersOf(const std::string& resultFile) {
    RunLock::Writers writers{::geteuid(), ::getegid(), S_IWUSR};
    WalkedPath result;
    std::string refused;
    if (PathWalk::walk(resultFile, PathWalk::FOLLOW_LAST_LINK, kUse, result, refused) != 0) return writers;
    if (result.exists()) return {result.status.st_uid, result.status.st_gid, result.status.st_mode};
    struct stat folder;
    if (::fstat(result.folder.get(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0) writers.group = folder.st_gid;
    writers.mode = FileRights::ofNewFileIn(result.folder.get()).permissions();
    return writers;
}

// Whether the user is a member of the group.
bool isMember(uid_t user, gid_t group) {
    std::string name;
    gid_t primary;
    if (!PathWalk::lookUpUser(user, name, primary)) return false;
    if (primary == group) return true;
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    while (::getgrouplist(name.c_str(), primary, groups.data(), &count) < 0 && count > int(groups.size())) {
        groups.resize(std::size_t(count));
    }
    groups.resize(std::size_t(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool hasAccessAcl(int descriptor) { return ::fgetxattr(descriptor, kAccessAcl, nullptr, 0) > 0; }

// Why another user than those who may write the result file could hold the
// lock file of the given status, which the descriptor holds, in its folder;
// empty when nobody could.
std::string whoElseCouldHold(int descriptor, const struct stat& lock, const struct stat& folder,
                             const RunLock::Writers& writers) {
    const bool groupWrites = (writers.mode & S_IWGRP) != 0;
    const bool othersWrite = (writers.mode & S_IWOTH) != 0;
    // Its owner may open it, whatever its permissions.
    const uid_t owner = lock.st_uid;
    if (owner != ::geteuid() && owner != 0 && owner != writers.owner && owner != folder.st_uid && !othersWrite &&
        !(groupWrites && isMember(owner, writers.group))) {
        return "belongs to " + PathWalk::userText(owner) + ", who may not write the result file";
    }
    if ((lock.st_mode & (S_IROTH | S_IWOTH)) != 0 && !othersWrite) {
        return "others may open it but not write the result file";
    }
    // With an access ACL, the group's permissions are its mask, which
    // bounds the named users and groups.
    const mode_t groupOpens = S_IRGRP | S_IWGRP;
    if ((lock.st_mode & groupOpens) != 0 && hasAccessAcl(descriptor)) {
        return "its access control list may let users open it who may not write the result file";
    }
    if ((lock.st_mode & groupOpens) != 0 && !(groupWrites && lock.st_gid == writers.group)) {
        return "its group may open it but not write the result file";
    }
    return "";
}

// Gives the lock file that the descriptor holds, just made for this user
// alone, to those who may write the result file: where it can, the owner
// and group of the result file, its group's right to open it where that may
// write the result file, the others' where they may.
void openToWriters(int descriptor, const RunLock::Writers& writers) {
    // A default ACL of the folder would let its named users in.
    if (::fremovexattr(descriptor, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) return;
    if (::fchown(descriptor, writers.owner, writers.group) != 0) ::fchown(descriptor, uid_t(-1), writers.group);
    struct stat made;
    if (::fstat(descriptor, &made) != 0) return;
    mode_t mode = S_IRUSR | S_IWUSR;
    if ((writers.mode & S_IWGRP) != 0 && made.st_gid == writers.group) mode |= S_IRGRP | S_IWGRP;
    if ((writers.mode & S_IWOTH) != 0) mode |= S_IROTH | S_IWOTH;
    ::fchmod(descriptor, mode);
}

}  // namespace

std::string RunLock::lockFileOf(const std::string& resultFile) {
    const std::string::size_type slash = resultFile.rfind('/');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = resultFile.substr(nameStart);
    const std::string extension = ".lock";
    if (name.size() + extension.size() <= NAME_MAX) return resultFile + extension;
    char digits[10];
    std::snprintf(digits, sizeof digits, ".%08x", unsigned(nameHash(name)));
    const std::size_t kept = NAME_MAX - extension.size() - std::strlen(digits);
    return resultFile.substr(0, nameStart) + name.substr(0, kept) + digits + extension;
}

RunLock::RunLock(const std::string& resultFile) : mPath(lockFileOf(resultFile)), mWriters(writersOf(resultFile)) {
    // No lock file among the devices, and none that the readers of a FIFO
    // could hold.
    WalkedPath result;
    std::string refused;
    if (PathWalk::walk(resultFile, PathWalk::KEEP_LAST_LINK, kUse, result, refused) == 0 && result.exists() &&
        isDeviceOrFifo(result.status)) {
        mPath = resultFile;
        mIsFile = false;
        goOnWithout("is a device or a FIFO, which gets no lock file");
        return;
    }
    lock();
    if (isHeld() && mMade) {
        static const bool removedAtExit = std::atexit(removeHeldLockFile) == 0;
        if (removedAtExit) {
            heldLockFolder = mFolder.get();
            heldLockFile = mName.c_str();
            heldLockDescriptor = mDescriptor.get();
        }
    }
}

RunLock::~RunLock() {
    if (!isHeld()) return;
    // Removed while it is still locked: a run waiting for it then finds it
    // gone and locks the path's new file.
    if (mMade) removeLockFile(mFolder.get(), mName.c_str(), mDescriptor.get());
    heldLockFile = nullptr;
    heldLockDescriptor = -1;
    heldLockFolder = -1;
}

RunLock::Opened RunLock::makeLockFile(Descriptor& made) {
    // Nobody else may open it until it is open to those who may write the
    // result file.
    made.reset(
        ::openat(mFolder.get(), mName.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!made.isOpen()) {
        if (errno == EEXIST) return kLookAgain;
        goOnWithout(std::strerror(errno));
        return kWithout;
    }
    mMade = true;
    openToWriters(made.get(), mWriters);
    return kOpened;
}

RunLock::Opened RunLock::openLockFile(Descriptor& descriptor) {
    WalkedPath lockFile;
    std::string refused;
    if (const int error = PathWalk::walk(mPath, PathWalk::KEEP_LAST_LINK, kUse, lockFile, refused)) {
        goOnWithout(refused.empty() ? std::strerror(error) : refused);
        return kWithout;
    }
    mFolder = std::move(lockFile.folder);
    mName = lockFile.name;
    mMade = false;
    if (!lockFile.exists()) return makeLockFile(descriptor);
    // Opening a device may have effects of its own: nothing but a regular
    // file is opened.
    if (S_ISLNK(lockFile.status.st_mode)) {
        goOnWithout("is a symbolic link");
        return kWithout;
    }
    if (!S_ISREG(lockFile.status.st_mode)) {
        goOnWithout("is not a regular file");
        return kWithout;
    }
    descriptor.reset(::openat(mFolder.get(), mName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!descriptor.isOpen()) {
        if (errno == ENOENT || errno == ELOOP) return kLookAgain;
        goOnWithout(std::strerror(errno));
        return kWithout;
    }
    struct stat opened;
    if (::fstat(descriptor.get(), &opened) != 0 || FileNumber::of(opened) != FileNumber::of(lockFile.status)) {
        return kLookAgain;
    }
    // Whoever could open it could hold it before this run opened it.
    struct stat folder;
    const std::string others = ::fstat(mFolder.get(), &folder) == 0
                                   ? whoElseCouldHold(descriptor.get(), opened, folder, mWriters)
                                   : std::strerror(errno);
    if (!others.empty()) {
        goOnWithout(others);
        return kWithout;
    }
    return kOpened;
}

void RunLock::lock() {
    for (bool told = false;;) {
        Descriptor descriptor;
        const Opened opened = openLockFile(descriptor);
        if (opened == kWithout) return;
        if (opened == kLookAgain) continue;
        int result = ::flock(descriptor.get(), LOCK_EX | LOCK_NB);
        if (result != 0 && errno == EWOULDBLOCK) {
            if (!told) std::cerr << "Waiting for another run to release " << mPath << std::endl;
            told = true;
            do {
                result = ::flock(descriptor.get(), LOCK_EX);
            } while (result != 0 && errno == EINTR);
        }
        if (result != 0) {
            const int error = errno;
            if (mMade) removeLockFile(mFolder.get(), mName.c_str(), descriptor.get());
            goOnWithout(std::strerror(error));
            return;
        }
        // The run that held the lock may have removed the file meanwhile:
        // then its new file is the one to lock.
        struct stat held;
        if (namesHeldFile(mFolder.get(), mName.c_str(), descriptor.get(), held)) {
            mDescriptor = std::move(descriptor);
            return;
        }
    }
}

void RunLock::goOnWithout(const std::string& reason) const {
    std::cerr << "Could not lock " << mPath << ": " << reason << "; the run goes on without a lock" << std::endl;
}

}  // namespace drovak
