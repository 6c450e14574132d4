#ifndef DROVAK_OUTPUTS_FILERIGHTS_H
#define DROVAK_OUTPUTS_FILERIGHTS_H

// The owner, group, permissions and access ACL that a new file gets when it
// takes the place of an old one, so that no user gains a right on it that
// they lacked on the old file; or, without an old file, what the system
// would have given a file made in its folder. Also the system's rule on
// replacing files in sticky folders, which a program that replaces files by
// renaming has to keep.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

class FileRights {
public:
    // The rights of the regular file of the name in the folder (a
    // descriptor), whose status is given.
    static FileRights ofFile(int folder, const std::string& name, const struct stat& status);
    // The rights of a file made in the folder (a descriptor) without a
    // predecessor: 0666 less the umask, or what the folder's default ACL
    // gives.
    static FileRights ofNewFileIn(int folder);

    // Gives the rights to the open file: the old owner, group, ACL and
    // permissions where the system allows it, fewer rights where not.
    // False, with errno set, when the file could be left with more rights
    // than it is to have. `warning` gets what could not be kept, or stays
    // empty.
    bool applyTo(int descriptor, std::string& warning) const;

    // The permissions that the file gets: with an ACL, the group's are its
    // mask.
    mode_t permissions() const { return mMode & 07777; }

    // Whether this process may replace or remove the file in the folder as
    // far as the sticky bit goes: in a sticky folder, only as the owner of
    // the file or of the folder, or with the right to act for any owner.
    static bool mayReplaceIn(const struct stat& folder, const struct stat& file);

private:
    FileRights() = default;

    // Whether the rights are those of an old file to be taken over.
    bool mTakenOver = false;
    uid_t mOwner = 0;
    gid_t mGroup = 0;
    mode_t mMode = 0;
    // The access ACL in the system's extended-attribute form; empty for a
    // file without one.
    std::string mAcl;
};

#endif
