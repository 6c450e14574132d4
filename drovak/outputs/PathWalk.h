#ifndef DROVAK_OUTPUTS_PATHWALK_H
#define DROVAK_OUTPUTS_PATHWALK_H

// Paths walked one entry at a time, every entry held on the way, so that what
// is checked is what is used: the run makes, opens, renames and removes its
// files relative to a folder that it holds, however the names on the way are
// changed meanwhile.
//
// In a shared folder, one that is sticky and that anyone besides its owner
// may write (others by their write bit, or a group, named users and groups by
// the group's, which an access ACL makes its mask), such as /tmp, an entry
// that belongs neither to this process's user nor to the folder's owner is
// not used, whatever it is: a link is not followed, a folder not entered, a
// file, FIFO or device not written. Nor is a FIFO, device or socket that has
// more than one name: another user may have linked it there. Such entries are
// what another user can plant there; the system's own protection of shared
// folders (fs.protected_symlinks, fs.protected_regular, fs.protected_fifos,
// fs.protected_hardlinks) keeps them from programs that open files, but
// depends on its settings and does not cover a program that replaces files by
// renaming. Entries that pass stay what they are: in such a folder nobody
// else may remove or rename them.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// A file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : mDescriptor(descriptor) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return mDescriptor; }
    bool isOpen() const { return mDescriptor >= 0; }
    // Closes the descriptor held and takes the new one.
    void reset(int descriptor = -1);

private:
    int mDescriptor = -1;
};

// A file as the system tells files apart: whatever names it has, one device
// and inode.
struct FileNumber {
    dev_t device = 0;
    ino_t inode = 0;

    static FileNumber of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
    bool operator==(const FileNumber& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileNumber& other) const { return !(*this == other); }
    bool operator<(const FileNumber& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// Where a path led: the folder that holds its last entry and the entry.
struct WalkedPath {
    // The folder, held without being opened for reading, and its path as
    // the walk named it: the path's own folders, or those of the links it
    // followed; empty for the process's current folder.
    Descriptor folder;
    std::string folderPath;
    // The last entry's name in the folder.
    std::string name;
    // Whether the last entry was reached through a link that was the
    // path's last entry.
    bool throughLink = false;
    // The entry, held without being opened for reading or writing, and its
    // status; not held when the folder has no entry of that name.
    Descriptor entry;
    struct stat status {};

    bool exists() const { return entry.isOpen(); }
};

class PathWalk {
public:
    // What becomes of a link that is the path's last entry.
    enum LastLink { FOLLOW_LAST_LINK, KEEP_LAST_LINK };

    // Walks the path from the process's current folder (or from the root
    // for an absolute path) to its last entry, following links as far as
    // they may be followed; a last entry that does not exist is no error.
    // 0, or the system's error number; an entry that may not be used gives
    // EACCES with `why` naming it, its owner and its folder. `use` is what
    // would be done with the last entry ("written"), as a refusal names it.
    static int walk(const std::string& path, LastLink last, const std::string& use, WalkedPath& result,
                    std::string& why);

    // Looks the name up in the folder (of the given path, as messages name
    // it) without following a link: 0 with the entry held and its status,
    // or with no entry held when there is none of that name; otherwise the
    // error number, EACCES with `why` when the entry may not be used, named
    // as `use`d, or as `linkUse`d for a link.
    static int lookUp(int folder, const std::string& folderPath, const std::string& name, const std::string& use,
                      const std::string& linkUse, Descriptor& entry, struct stat& status, std::string& why);

    // The folder's path as messages name it: "." for the current folder.
    static std::string shownFolder(const std::string& folderPath);

    // Why an entry of the given status may not be used in the folder, as a
    // refusal says it after the entry and its use; empty when it may.
    static std::string whyNotUsed(const struct stat& folder, const std::string& folderPath,
                                  const struct stat& entry);

    // "the " + the entry's kind ("file", "folder", "link", "FIFO", "socket"
    // or "device") + " " + its path, as refusals name entries.
    static std::string entryText(const std::string& folderPath, const std::string& name, const struct stat& status);
    // "user " + the user's name + " (" + the number + ")", or "user " + the
    // number for a user without a name.
    static std::string userText(uid_t user);
    // The user's name and primary group in the user database; false for a
    // user without an entry.
    static bool lookUpUser(uid_t user, std::string& name, gid_t& group);

    // The name after the folder as a user would write it: "job" and "a.tra"
    // give "job/a.tra", "." and "./a.tra" give "./a.tra", "job/" and "." give
    // "job/"; an absolute name stands as it is.
    static std::string join(const std::string& folder, const std::string& name);
};

#endif
