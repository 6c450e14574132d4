#ifndef TESTS_DROVAK_OUTPUTS_OTHERUSERS_H
#define TESTS_DROVAK_OUTPUTS_OTHERUSERS_H

// Other users, what the system lets them do with a file, and the access ACLs
// that give them rights, for tests that run as root.

#include <boost/filesystem.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace drovaktest {

struct User {
    uid_t uid;
    gid_t gid;
};

// The unprivileged user that a privileged test acts as.
inline User nobody() {
    const struct passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? User{entry->pw_uid, entry->pw_gid} : User{65534, 65534};
}

inline User self() { return {::geteuid(), ::getegid()}; }

// Makes this process the user, with its group as its only group; false when
// it cannot.
inline bool become(const User& user) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0;
}

// The rights (4 read, 2 write, 1 execute) that the system gives the user,
// with its group as its only group, on the path; 8 when the test cannot
// become the user.
inline unsigned rightsOf(const std::string& path, const User& user) {
    const pid_t child = ::fork();
    if (child == 0) {
        unsigned rights = 8;
        if (become(user)) {
            rights = (::access(path.c_str(), R_OK) == 0 ? 4 : 0) | (::access(path.c_str(), W_OK) == 0 ? 2 : 0) |
                     (::access(path.c_str(), X_OK) == 0 ? 1 : 0);
        }
        ::_exit(int(rights));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? unsigned(WEXITSTATUS(status)) : 8;
}

// An ACL entry as the system keeps it: tag, permissions and id.
struct AclEntry {
    unsigned tag;
    unsigned permissions;
    unsigned id;
};
const unsigned kAclOwner = 0x01;
const unsigned kAclUser = 0x02;
const unsigned kAclGroup = 0x04;
const unsigned kAclNamedGroup = 0x08;
const unsigned kAclMask = 0x10;
const unsigned kAclOther = 0x20;
const unsigned kNoId = 0xffffffff;

const char* const kAccessAcl = "system.posix_acl_access";
const char* const kDefaultAcl = "system.posix_acl_default";

// The extended attribute that holds an ACL: version 2, then the entries,
// little-endian.
inline std::string aclAttribute(const std::vector<AclEntry>& entries) {
    std::string text;
    const auto append = [&text](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) text.push_back(char(value >> (8 * i) & 0xff));
    };
    append(2, 4);
    for (const AclEntry& entry : entries) {
        append(entry.tag, 2);
        append(entry.permissions, 2);
        append(entry.id, 4);
    }
    return text;
}

// Gives the path the ACL, as the attribute `name`; false when the system
// refuses.
inline bool setAcl(const std::string& path, const std::vector<AclEntry>& entries, const char* name = kAccessAcl) {
    const std::string acl = aclAttribute(entries);
    return ::setxattr(path.c_str(), name, acl.data(), acl.size(), 0) == 0;
}

// Whether the folder's file system keeps ACLs.
inline bool keepsAcls(const std::string& folder) {
    const std::string probe = folder + "/acl-probe";
    std::ofstream(probe).close();
    const bool kept = setAcl(probe, {{kAclOwner, 6, kNoId}, {kAclUser, 6, 12345}, {kAclGroup, 4, kNoId},
                                     {kAclMask, 6, kNoId}, {kAclOther, 4, kNoId}});
    boost::system::error_code ignored;
    boost::filesystem::remove(probe, ignored);
    return kept;
}

}  // namespace drovaktest

#endif
