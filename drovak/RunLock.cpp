#include "drovak/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace drovak {

namespace {

// The lock file of the lock held, removed when a reader ends the process
// with exit while the run holds it: the run's frame, which owns the text,
// is never left in that case.
const char* heldLockFile = nullptr;

void removeHeldLockFile() {
    if (heldLockFile != nullptr) ::unlink(heldLockFile);
}

bool isDeviceOrFifo(const std::string& path) {
    struct stat entry;
    return ::lstat(path.c_str(), &entry) == 0 &&
           (S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode) || S_ISFIFO(entry.st_mode) || S_ISSOCK(entry.st_mode));
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

RunLock::RunLock(const std::string& resultFile, const std::string& workingDirectory)
    : mPath(resultFile + ".lock"), mIsFile(true) {
    // No lock file among the devices.
    if (isDeviceOrFifo(resultFile)) {
        mPath = workingDirectory;
        mIsFile = false;
    }
    lock();
    if (isHeld() && mIsFile) {
        static const bool removedAtExit = std::atexit(removeHeldLockFile) == 0;
        if (removedAtExit) heldLockFile = mPath.c_str();
    }
}

RunLock::~RunLock() {
    if (!isHeld()) return;
    // Removed while it is still locked: a run waiting for it then finds it
    // gone and locks the path's new file.
    if (mIsFile) ::unlink(mPath.c_str());
    heldLockFile = nullptr;
    ::close(mDescriptor);
}

void RunLock::lock() {
    const int flags =
        mIsFile ? O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC : O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    for (bool told = false;;) {
        const int descriptor = ::open(mPath.c_str(), flags, 0666);
        if (descriptor < 0) {
            const int error = errno;
            struct stat entry;
            const bool exists = mIsFile && ::lstat(mPath.c_str(), &entry) == 0;
            if (exists && S_ISLNK(entry.st_mode)) {
                goOnWithout("is a symbolic link");
            } else if (exists && !S_ISREG(entry.st_mode)) {
                goOnWithout("is not a regular file");
            } else {
                goOnWithout(std::strerror(error));
            }
            return;
        }
        struct stat held;
        if (::fstat(descriptor, &held) != 0 || (mIsFile && !S_ISREG(held.st_mode))) {
            goOnWithout("is not a regular file");
            ::close(descriptor);
            return;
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
        struct stat named;
        if (!mIsFile || (::lstat(mPath.c_str(), &named) == 0 && sameFile(held, named))) {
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
