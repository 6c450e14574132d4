#ifndef DROVAK_OUTPUTS_FILERIGHTS_H
#define DROVAK_OUTPUTS_FILERIGHTS_H

// The owner, group, permissions and access ACL that a new file gets when it
// takes the place of an old one, so that no user gains a right on it that
// they lacked on the old file; or, without an old file, what the system
// would have given a file made in its folder. Also the system's rules on
// following links and replacing files in sticky folders, which a program
// that resolves links itself has to keep.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

class FileRights {
public:
    // The rights of the regular file at the path, whose status is given.
    static FileRights ofFile(const std::string& path, const struct stat& status);
    // The rights of a file made in the folder without a predecessor: 0666
    // less the umask, or what the folder's default ACL gives.
    static FileRights ofNewFileIn(const std::string& folder);

    // Gives the rights to the open file: the old owner, group, ACL and
    // permissions where the system allows it, fewer rights where not.
    // False, with errno set, when the file could be left with more rights
    // than it is to have. `warning` gets what could not be kept, or stays
    // empty.
    bool applyTo(int descriptor, std::string& warning) const;

    // Whether the system, as its protection of links in shared folders has
    // it, follows a link (of the given status) that lies in the folder: in
    // a sticky folder that others may write, only a link of this process's
    // user or of the folder's owner.
    static bool mayFollowLink(const struct stat& folder, const struct stat& link);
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
