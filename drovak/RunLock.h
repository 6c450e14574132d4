#ifndef DROVAK_RUNLOCK_H
#define DROVAK_RUNLOCK_H

// The exclusive lock that a run holds on its result file from before it
// reads the record file until it has written the result file, so that two
// runs of one job take turns instead of mixing their files. It is an flock
// on the lock file: the result file's path with ".lock" appended (lockFileOf),
// made when the lock is taken and removed when it is given up (also when the
// process ends through exit). Nothing but a regular file is ever opened
// there, and only an empty one that this run made is removed: a lock file
// holds no text, and a file that was there before may be one that the run
// reads. The path is walked as PathWalk walks it, so that nothing another
// user planted in a shared folder is locked. A result file that is itself a
// device or a FIFO gets no lock file beside it: the working directory itself
// is locked instead.
// A run that has to wait says so on standard error, once:
// "Waiting for another run to release " + the path locked.
//
// When the path cannot be locked (a lock file that cannot be made, or that
// is a link or anything but a regular file, or an entry on the way that may
// not be used), the run goes on without the lock, saying so on standard
// error: "Could not lock " + the path + ": " + why + "; the run goes on
// without a lock".

#include "drovak/outputs/PathWalk.h"

#include <string>

namespace drovak {

class RunLock {
public:
    // Waits until the lock is taken.
    RunLock(const std::string& resultFile, const std::string& workingDirectory);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    bool isHeld() const { return mDescriptor.isOpen(); }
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
    int openLockFile();
    void goOnWithout(const std::string& reason) const;

    std::string mPath;
    // Whether the path is a lock file rather than the working directory.
    bool mIsFile;
    // The lock file's folder and its name there.
    Descriptor mFolder;
    std::string mName;
    // Whether this run made the lock file.
    bool mMade = false;
    Descriptor mDescriptor;
};

}  // namespace drovak

#endif
