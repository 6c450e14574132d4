#include "drovak/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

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

RunLock::RunLock(const std::string& resultFile, const std::string& workingDirectory)
    : mPath(lockFileOf(resultFile)), mIsFile(true) {
    // No lock file among the devices.
    WalkedPath result;
    std::string refused;
    if (PathWalk::walk(resultFile, PathWalk::KEEP_LAST_LINK, kUse, result, refused) == 0 && result.exists() &&
        isDeviceOrFifo(result.status)) {
        mPath = workingDirectory;
        mIsFile = false;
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

int RunLock::openLockFile() {
    WalkedPath lockFile;
    std::string refused;
    if (const int error = PathWalk::walk(mPath, PathWalk::KEEP_LAST_LINK, kUse, lockFile, refused)) {
        goOnWithout(refused.empty() ? std::strerror(error) : refused);
        return -1;
    }
    mFolder = std::move(lockFile.folder);
    mName = lockFile.name;
    mMade = false;
    if (!lockFile.exists()) {
        const int made = ::openat(mFolder.get(), mName.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  0666);
        if (made >= 0) {
            mMade = true;
            return made;
        }
        if (errno == EEXIST) return -2;
        goOnWithout(std::strerror(errno));
        return -1;
    }
    // Opening a device may have effects of its own: nothing but a regular
    // file is opened.
    if (S_ISLNK(lockFile.status.st_mode)) {
        goOnWithout("is a symbolic link");
        return -1;
    }
    if (!S_ISREG(lockFile.status.st_mode)) {
        goOnWithout("is not a regular file");
        return -1;
    }
    const int descriptor =
        ::openat(mFolder.get(), mName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ELOOP) return -2;
        goOnWithout(std::strerror(errno));
        return -1;
    }
    struct stat opened;
    if (::fstat(descriptor, &opened) != 0 || FileNumber::of(opened) != FileNumber::of(lockFile.status)) {
        ::close(descriptor);
        return -2;
    }
    return descriptor;
}

void RunLock::lock() {
    for (bool told = false;;) {
        Descriptor descriptor;
        if (mIsFile) {
            const int opened = openLockFile();
            if (opened == -1) return;
            if (opened == -2) continue;
            descriptor.reset(opened);
        } else {
            WalkedPath folder;
            std::string refused;
            int error = PathWalk::walk(mPath, PathWalk::FOLLOW_LAST_LINK, "entered", folder, refused);
            if (error == 0) {
                descriptor.reset(folder.exists() ? ::openat(folder.entry.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                 : -1);
                if (!descriptor.isOpen()) error = folder.exists() ? errno : ENOENT;
            }
            if (error != 0) {
                goOnWithout(refused.empty() ? std::strerror(error) : refused);
                return;
            }
        }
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
        if (!mIsFile || namesHeldFile(mFolder.get(), mName.c_str(), descriptor.get(), held)) {
            mDescriptor = std::move(descriptor);
            return;
        }
    }
}

void RunLock::goOnWithout(const std::string& reason) const {
    std::cerr << "Could not lock " << mPath << ": " << reason << "; the run goes on without a lock" << std::endl;
}

}  // namespace drovak
