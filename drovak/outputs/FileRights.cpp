#include "drovak/outputs/FileRights.h"

#include "drovak/outputs/PathWalk.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// The access ACL of a file and the default ACL of a folder, as extended
// attributes: a 4-byte version, then 8-byte entries of tag, permissions and
// id, little-endian.
const char* const kAccessAcl = "system.posix_acl_access";
const char* const kDefaultAcl = "system.posix_acl_default";
const std::uint32_t kAclVersion = 2;
const std::size_t kAclHeaderSize = 4;
const std::size_t kAclEntrySize = 8;

enum AclTag : std::uint16_t {
    kOwnerEntry = 0x01,
    kUserEntry = 0x02,
    kOwningGroupEntry = 0x04,
    kGroupEntry = 0x08,
    kMaskEntry = 0x10,
    kOtherEntry = 0x20,
};

struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};

// The system grants the right to act for any file owner by this capability.
const int kCapabilityFowner = 3;

std::uint32_t readLittleEndian(const std::string& text, std::size_t at, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) value = value << 8 | static_cast<unsigned char>(text[at + i]);
    return value;
}

void appendLittleEndian(std::string& text, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) text.push_back(char(value >> (8 * i) & 0xff));
}

// The entries of an ACL; none for an empty or malformed one.
std::vector<AclEntry> aclEntries(const std::string& acl) {
    std::vector<AclEntry> entries;
    if (acl.size() < kAclHeaderSize || (acl.size() - kAclHeaderSize) % kAclEntrySize != 0 ||
        readLittleEndian(acl, 0, 4) != kAclVersion) {
        return entries;
    }
    for (std::size_t at = kAclHeaderSize; at < acl.size(); at += kAclEntrySize) {
        entries.push_back({std::uint16_t(readLittleEndian(acl, at, 2)), std::uint16_t(readLittleEndian(acl, at + 2, 2)),
                           readLittleEndian(acl, at + 4, 4)});
    }
    return entries;
}

std::string aclText(const std::vector<AclEntry>& entries) {
    std::string acl;
    appendLittleEndian(acl, kAclVersion, 4);
    for (const AclEntry& entry : entries) {
        appendLittleEndian(acl, entry.tag, 2);
        appendLittleEndian(acl, entry.permissions, 2);
        appendLittleEndian(acl, entry.id, 4);
    }
    return acl;
}

// The extended attribute of the name in the folder (a descriptor that need
// not be open for reading), "." for the folder itself, links not followed;
// empty when it has none.
std::string attribute(int folder, const std::string& name, const char* attributeName) {
    // The folder's name in /proc leads to it however it was opened.
    const std::string held = "/proc/self/fd/" + std::to_string(folder);
    const bool itself = name == ".";
    const std::string path = itself ? held : held + "/" + name;
    Descriptor file;
    if (::access(held.c_str(), F_OK) != 0) {
        // Without /proc the file is opened for reading, which nothing but a
        // regular file or a folder is.
        file.reset(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status;
        if (!file.isOpen() || ::fstat(file.get(), &status) != 0 ||
            (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))) {
            return "";
        }
    }
    const auto get = [&](char* value, std::size_t size) {
        if (file.isOpen()) return ::fgetxattr(file.get(), attributeName, value, size);
        return itself ? ::getxattr(path.c_str(), attributeName, value, size)
                      : ::lgetxattr(path.c_str(), attributeName, value, size);
    };
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size <= 0) return "";
        std::string value(std::size_t(size), '\0');
        const ssize_t read = get(&value[0], value.size());
        if (read >= 0) {
            value.resize(std::size_t(read));
            return value;
        }
        // It grew in the meantime.
        if (errno != ERANGE) return "";
    }
}

// Removes an access ACL, as one inherited from the folder; true when the
// file has none afterwards.
bool removeAcl(int descriptor) {
    return ::fremovexattr(descriptor, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// A line "Name:\tvalue" of the process's status, read as a number in the
// base; false when the system does not give it.
bool processStatus(const std::string& name, int base, unsigned long long& value) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
        try {
            value = std::stoull(line.substr(name.size() + 1), nullptr, base);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

mode_t processUmask() {
    unsigned long long mask = 0;
    if (processStatus("Umask", 8, mask)) return mode_t(mask) & 0777;
    // Asked the old way, which changes it for an instant.
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

bool hasCapability(int capability) {
    unsigned long long effective = 0;
    if (processStatus("CapEff", 16, effective)) return (effective >> capability & 1) != 0;
    return ::geteuid() == 0;
}

// The permissions (read, write, execute) of the owner, of the group and of
// the others.
struct ClassRights {
    unsigned owner;
    unsigned group;
    unsigned other;
};

ClassRights classRights(mode_t mode) { return {unsigned(mode >> 6 & 7), unsigned(mode >> 3 & 7), unsigned(mode & 7)}; }

mode_t modeOf(mode_t special, const ClassRights& rights) {
    return (special & 07000) | mode_t(rights.owner << 6 | rights.group << 3 | rights.other);
}

// Permissions without an ACL that give nobody named in the ACL, nor the
// owning group, more than the ACL did: the group gets its own entry (within
// the mask), and group and others no more than any named user or group.
ClassRights withoutAcl(const std::vector<AclEntry>& entries) {
    ClassRights rights{0, 0, 0};
    unsigned mask = 7;
    unsigned named = 7;
    for (const AclEntry& entry : entries) {
        if (entry.tag == kMaskEntry) mask = entry.permissions & 7;
    }
    for (const AclEntry& entry : entries) {
        const unsigned permissions = entry.permissions & 7;
        switch (entry.tag) {
            case kOwnerEntry:
                rights.owner = permissions;
                break;
            case kOwningGroupEntry:
                rights.group = permissions & mask;
                break;
            case kOtherEntry:
                rights.other = permissions;
                break;
            case kUserEntry:
            case kGroupEntry:
                named &= permissions & mask;
                break;
            default:
                break;
        }
    }
    rights.group &= named;
    rights.other &= named;
    return rights;
}

}  // namespace

FileRights FileRights::ofFile(int folder, const std::string& name, const struct stat& status) {
    FileRights rights;
    rights.mTakenOver = true;
    rights.mOwner = status.st_uid;
    rights.mGroup = status.st_gid;
    rights.mMode = status.st_mode & 07777;
    rights.mAcl = attribute(folder, name, kAccessAcl);
    if (aclEntries(rights.mAcl).empty()) rights.mAcl.clear();
    return rights;
}

FileRights FileRights::ofNewFileIn(int folder) {
    FileRights rights;
    std::vector<AclEntry> entries = aclEntries(attribute(folder, ".", kDefaultAcl));
    if (entries.empty()) {
        rights.mMode = 0666 & ~processUmask();
        return rights;
    }
    // As the system makes a file with the permissions 0666 in such a folder:
    // the umask does not apply, the permissions limit the owner, the mask
    // (or the owning group where there is no mask) and the others.
    bool hasMask = false;
    for (const AclEntry& entry : entries) hasMask = hasMask || entry.tag == kMaskEntry;
    const std::uint16_t groupClass = hasMask ? kMaskEntry : kOwningGroupEntry;
    ClassRights classes{0, 0, 0};
    for (AclEntry& entry : entries) {
        if (entry.tag == kOwnerEntry) classes.owner = entry.permissions &= 6;
        if (entry.tag == groupClass) classes.group = entry.permissions &= 6;
        if (entry.tag == kOtherEntry) classes.other = entry.permissions &= 6;
    }
    rights.mMode = modeOf(0, classes);
    rights.mAcl = aclText(entries);
    return rights;
}

bool FileRights::applyTo(int descriptor, std::string& warning) const {
    warning.clear();
    bool ownerKept = true;
    bool groupKept = true;
    if (mTakenOver) {
        // A member of the old group may keep the group without the owner.
        if (::fchown(descriptor, mOwner, mGroup) != 0) ::fchown(descriptor, uid_t(-1), mGroup);
        struct stat now;
        if (::fstat(descriptor, &now) != 0) return false;
        ownerKept = now.st_uid == mOwner;
        groupKept = now.st_gid == mGroup;
    }
    ClassRights classes = classRights(mMode);
    bool aclKept = false;
    if (!mAcl.empty()) {
        // The ACL's entries for the owner and the owning group would name
        // other users than the old file's.
        if (!ownerKept || !groupKept) {
            warning = "its owner or group could not be kept";
        } else if (::fsetxattr(descriptor, kAccessAcl, mAcl.data(), mAcl.size(), 0) != 0) {
            warning = std::strerror(errno);
        } else {
            aclKept = true;
        }
        if (!aclKept) classes = withoutAcl(aclEntries(mAcl));
    }
    // Neither an ACL inherited from the folder nor one that could be given
    // only in part may add rights.
    if (!aclKept && !removeAcl(descriptor)) return false;
    mode_t special = mMode & 07000;
    if (!ownerKept || !groupKept) {
        // Nobody is to run the file with the rights of this process's user.
        special &= ~mode_t(S_ISUID | S_ISGID);
        // Members of the old group are among the others now, and the new
        // group's members were others or members of the old group.
        if (!groupKept) classes.group = classes.other = classes.group & classes.other;
        // So may the old owner be; root needs no permissions.
        if (!ownerKept && mOwner != 0) {
            classes.group &= classes.owner;
            classes.other &= classes.owner;
        }
    }
    return ::fchmod(descriptor, modeOf(special, classes)) == 0;
}

bool FileRights::mayReplaceIn(const struct stat& folder, const struct stat& file) {
    if ((folder.st_mode & S_ISVTX) == 0) return true;
    const uid_t user = ::geteuid();
    return file.st_uid == user || folder.st_uid == user || hasCapability(kCapabilityFowner);
}
