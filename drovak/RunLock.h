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
// user planted in a shared folder is locked.
//
// Nobody who may not write the result file can make a run wait: the lock
// file is made open to those alone who may write the result file (as it is,
// links followed, or as a new file in its folder would be): its owner, its
// group where that may write it, the others where they may, no access ACL.
// A lock file found there is locked only when no other user can hold it:
// it belongs to this user, root, the result file's owner, the folder's owner
// or a user who may write the result file, its group may open it only where
// that group may write the result file, others only where they may, and an
// access ACL gives nobody more. A result file that is itself a device or a
// FIFO gets no lock file.
// A run that has to wait says so on standard error, once:
// "Waiting for another run to release " + the path locked.
//
// When the path cannot be locked (a result file that is a device or a FIFO,
// a lock file that cannot be made, that is a link or anything but a regular
// file, or that others could hold, or an entry on the way that may not be
// used), the run goes on without the lock, saying so on standard error:
// "Could not lock " + the path + ": " + why + "; the run goes on without a
// lock".

#include "drovak/outputs/PathWalk.h"

#include <sys/types.h>

#include <string>

namespace drovak {

class RunLock {
public:
    // Waits until the lock is taken.
    explicit RunLock(const std::string& resultFile);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    bool isHeld() const { return mDescriptor.isOpen(); }
    // The lock file, or the result file where that is a device or a FIFO.
    const std::string& getPath() const { return mPath; }
    // Whether the path is a lock file.
    bool isLockFile() const { return mIsFile; }

    // The result file's path with ".lock" appended; a name that would be
    // too long for the system is cut short before eight hexadecimal digits
    // that tell it from the lock files of other result files.
    static std::string lockFileOf(const std::string& resultFile);

    // Who may write the result file: its owner, its group and its
    // permissions (with an ACL, the group's are its mask).
    struct Writers {
        uid_t owner;
        gid_t group;
        mode_t mode;
    };

private:
    // Opens the lock file and locks it, waiting for another run that holds
    // it.
    void lock();
    // What became of opening the lock file.
    enum Opened { kOpened, kWithout, kLookAgain };
    // Opens the lock file into the descriptor, made when missing: kWithout
    // when it cannot be opened or may not be locked, said on standard
    // error, kLookAgain when it changed meanwhile.
    Opened openLockFile(Descriptor& descriptor);
    // Makes the lock file; as openLockFile.
    Opened makeLockFile(Descriptor& made);
    void goOnWithout(const std::string& reason) const;

    std::string mPath;
    bool mIsFile = true;
    Writers mWriters;
    // The lock file's folder and its name there.
    Descriptor mFolder;
    std::string mName;
    // Whether this run made the lock file.
    bool mMade = false;
    Descriptor mDescriptor;
};

}  // namespace drovak

#endif
