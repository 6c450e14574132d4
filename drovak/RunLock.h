#ifndef DROVAK_RUNLOCK_H
#define DROVAK_RUNLOCK_H

// The exclusive lock that a run holds on its result file from before it
// reads the record file until it has written the result file, so that two
// runs of one job take turns instead of mixing their files. It is an flock
// on the lock file: the result file's path with ".lock" appended (lockFileOf),
// made when the lock is taken and removed when it is given up (also when the
// process ends through exit). Nothing but a regular file is ever opened
// there, and only an empty one is removed: a lock file holds no text. A
// result file that is itself a device or a FIFO gets no lock file beside it:
// the working directory itself is locked instead.
// A run that has to wait says so on standard error, once:
// "Waiting for another run to release " + the path locked.
//
// When the path cannot be locked (a lock file that cannot be made, or that
// is a link or anything but a regular file), the run goes on without the
// lock, saying so on standard error: "Could not lock " + the path + ": " +
// why + "; the run goes on without a lock".

#include <string>

namespace drovak {

class RunLock {
public:
    // Waits until the lock is taken.
    RunLock(const std::string& resultFile, const std::string& workingDirectory);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    bool isHeld() const { return mDescriptor >= 0; }
    // The lock file, or the working directory.
    const std::string& getPath() const { return mPath; }
    // Whether the path is a lock file rather than the working directory.
    bool isLockFile() const { return mIsFile; }

    // The result file's path with ".lock" appended; a name that would be
    // too long for the system is cut short before eight hexadecimal digits
    // that tell it from the lock files of other result files.
    static std::string lockFileOf(const std::string& resultFile);

private:
    // Opens the path and locks it, waiting for another run that holds it.
    void lock();
    // Opens the lock file, made when missing; -1 when it cannot be opened,
    // said on standard error, or -2 when it changed meanwhile and is to be
    // looked at again.
    int openLockFile() const;
    void goOnWithout(const std::string& reason) const;

    std::string mPath;
    // Whether the path is a lock file made for the run.
    bool mIsFile;
    int mDescriptor = -1;
};

}  // namespace drovak

#endif
