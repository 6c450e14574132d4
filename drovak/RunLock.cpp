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
const char* heldLockFile = nullptr;
int heldLockDescriptor = -1;

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Removes the lock file while it is still the empty file that the
// descriptor locks: a file with text in it was never a lock file.
void removeLockFile(const char* path, int descriptor) {
    struct stat held;
    struct stat named;
    if (::fstat(descriptor, &held) == 0 && held.st_size == 0 && ::lstat(path, &named) == 0 &&
        sameFile(held, named)) {
        ::unlink(path);
    }
}

void removeHeldLockFile() {
    if (heldLockFile != nullptr) removeLockFile(heldLockFile, heldLockDescriptor);
}

bool isDeviceOrFifo(const std::string& path) {
    struct stat entry;
    return ::lstat(path.c_str(), &entry) == 0 &&
           (S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode) || S_ISFIFO(entry.st_mode) || S_ISSOCK(entry.st_mode));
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
    if (isDeviceOrFifo(resultFile)) {
        mPath = workingDirectory;
        mIsFile = false;
    }
    lock();
    if (isHeld() && mIsFile) {
        static const bool removedAtExit = std::atexit(removeHeldLockFile) == 0;
        if (removedAtExit) {
            heldLockFile = mPath.c_str();
            heldLockDescriptor = mDescriptor;
        }
    }
}

RunLock::~RunLock() {
    if (!isHeld()) return;
    // Removed while it is still locked: a run waiting for it then finds it
    // gone and locks the path's new file.
    if (mIsFile) removeLockFile(mPath.c_str(), mDescriptor);
    heldLockFile = nullptr;
    heldLockDescriptor = -1;
    ::close(mDescriptor);
}

int RunLock::openLockFile() const {
    struct stat entry;
    if (::lstat(mPath.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            goOnWithout(std::strerror(errno));
            return -1;
        }
        const int made = ::open(mPath.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made >= 0) return made;
        if (errno == EEXIST) return -2;
        goOnWithout(std::strerror(errno));
        return -1;
    }
    // Opening a device may have effects of its own: nothing but a regular
    // file is opened.
    if (S_ISLNK(entry.st_mode)) {
        goOnWithout("is a symbolic link");
        return -1;
    }
    if (!S_ISREG(entry.st_mode)) {
        goOnWithout("is not a regular file");
        return -1;
    }
    const int descriptor = ::open(mPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ELOOP) return -2;
        goOnWithout(std::strerror(errno));
        return -1;
    }
    struct stat opened;
    if (::fstat(descriptor, &opened) != 0 || !sameFile(opened, entry)) {
        ::close(descriptor);
        return -2;
    }
    return descriptor;
}

void RunLock::lock() {
    for (bool told = false;;) {
        int descriptor;
        if (mIsFile) {
            descriptor = openLockFile();
            if (descriptor == -1) return;
            if (descriptor == -2) continue;
        } else {
            descriptor = ::open(mPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (descriptor < 0) {
                goOnWithout(std::strerror(errno));
                return;
            }
        }
        int result = ::flock(descriptor, LOCK_EX | LOCK_NB);
        if (result != 0 && errno == EWOULDBLOCK) {
            if (!told) std::cerr << "Waiting for another run to release " << mPath << std::endl;
            told = true;
            do {
                result = ::flock(descriptor, LOCK_EX);
            } while (result != 0 && errno == EINTR);
        }
        if (result != 0) {
            goOnWithout(std::strerror(errno));
            ::close(descriptor);
            return;
        }
        // The run that held the lock may have removed the file meanwhile:
        // then its new file is the one to lock.
        struct stat held;
        struct stat named;
        if (!mIsFile || (::fstat(descriptor, &held) == 0 && ::lstat(mPath.c_str(), &named) == 0 &&
                         sameFile(held, named))) {
            mDescriptor = descriptor;
            return;
        }
        ::close(descriptor);
    }
}

void RunLock::goOnWithout(const std::string& reason) const {
    std::cerr << "Could not lock " << mPath << ": " << reason << "; the run goes on without a lock" << std::endl;
}

}  // namespace drovak
