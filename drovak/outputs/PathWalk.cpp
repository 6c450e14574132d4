/*
 * Resolves a path one name at a time, holding each folder by descriptor, so that the entry that
 * was checked is the very one that is then entered or followed. The walk keeps a queue of names
 * still to visit: a lookup holds the next entry and judges it by its folder, a followed link puts
 * its target's names at the front of the queue, and a folder becomes the new starting point.
 * Functions that can fail return 0 or an errno number; the text of a refusal is filled in only
 * when the ownership rules turn an entry down.
 */
#include "drovak/outputs/PathWalk.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

namespace {

// As many as the system follows when it opens a path.
const int kMostLinks = 40;

// The names of a path between its slashes.
std::deque<std::string> namesOf(const std::string& path) {
    // Empty names are dropped: "/a//b/" gives "a" and "b", and "/" gives none, so callers put "."
    // in the place of an empty result.
    std::deque<std::string> names;
    std::string::size_type start = 0;
    while (start < path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The entry's path as the walk names it: below the folder's.
std::string pathIn(const std::string& folderPath, const std::string& name) {
    // An empty folder path stands for the current folder, so a relative path stays relative in
    // messages.
    if (folderPath.empty()) return name;
    if (folderPath == "/") return "/" + name;
    return folderPath + "/" + name;
}

std::string kindOf(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return "link";
    if (S_ISDIR(status.st_mode)) return "folder";
    if (S_ISREG(status.st_mode)) return "file";
    if (S_ISFIFO(status.st_mode)) return "FIFO";
    if (S_ISSOCK(status.st_mode)) return "socket";
    return "device";
}

}  // namespace

bool PathWalk::lookUpUser(uid_t user, std::string& name, gid_t& group) {
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    // The buffer doubles from 4096 bytes while the entry does not fit, up to 1 MiB, where the
    // search gives up.
    while (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
        buffer.resize(2 * buffer.size());
    }
    if (found == nullptr) return false;
    // Copied here because the entry's strings lie in the local buffer.
    name = found->pw_name;
    group = found->pw_gid;
    return true;
}

std::string PathWalk::userText(uid_t user) {
    std::string name;
    gid_t group;
    const std::string number = std::to_string(user);
    return lookUpUser(user, name, group) ? "user " + name + " (" + number + ")" : "user " + number;
}

namespace {

bool isDotOrDotDot(const std::string& name) { return name == "." || name == ".."; }

// The text of the link that the descriptor holds.
int linkText(int link, std::size_t size, std::string& text) {
    // One byte more than the reported size, since a result that fills the buffer may have been cut
    // short and is read again with twice the room.
    std::vector<char> buffer(size + 1 > 256 ? size + 1 : 256);
    for (;;) {
        // The empty name reads the held link itself, so an entry that has since taken its name
        // cannot change the answer.
        const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
        if (length < 0) return errno;
        if (std::size_t(length) < buffer.size()) {
            text.assign(buffer.data(), std::size_t(length));
            return 0;
        }
        buffer.resize(2 * buffer.size());
    }
}

int openStart(bool root, Descriptor& folder) {
    folder.reset(::open(root ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder.isOpen() ? 0 : errno;
}

}  // namespace

Descriptor::~Descriptor() { reset(); }

Descriptor::Descriptor(Descriptor&& other) noexcept : mDescriptor(other.mDescriptor) { other.mDescriptor = -1; }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed first; the other object then gives up its number, so that
        // only one of the two closes it.
        reset(other.mDescriptor);
        other.mDescriptor = -1;
    }
    return *this;
}

void Descriptor::reset(int descriptor) {
    if (mDescriptor >= 0) ::close(mDescriptor);
    mDescriptor = descriptor;
}

std::string PathWalk::shownFolder(const std::string& folderPath) { return folderPath.empty() ? "." : folderPath; }

std::string PathWalk::entryText(const std::string& folderPath, const std::string& name, const struct stat& status) {
    return "the " + kindOf(status) + " " + pathIn(folderPath, name);
}

// An empty result means that the entry may be used. A folder of mode 1777 is judged, one of mode
// 1755 is not.
std::string PathWalk::whyNotUsed(const struct stat& folder, const std::string& folderPath, const struct stat& entry) {
    // With an access ACL, the group's bits are its mask, which bounds what
    // named users and groups may do.
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return "";
    const std::string where = "it lies in " + shownFolder(folderPath) + ", a sticky folder that others may write, and ";
    // In a folder of mode 1777 owned by user 0, user 1000 may use entries of users 0 and 1000, but
    // not of user 1001.
    if (entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid) {
        return where + "belongs to " + userText(entry.st_uid) + ", neither this user nor the folder's owner";
    }
    // A hard link takes its owner along: another user may link the FIFO or
    // device of this user or of the folder's owner into the folder.
    const bool opened = !S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode) && !S_ISLNK(entry.st_mode);
    // Folders are left out because their subfolders commonly raise the link count.
    if (opened && entry.st_nlink > 1) return where + "has more than one name";
    return "";
}

int PathWalk::lookUp(int folder, const std::string& folderPath, const std::string& name, const std::string& use,
                     const std::string& linkUse, Descriptor& entry, struct stat& status, std::string& why) {
    // Held without being opened: a device or FIFO is not touched, and what
    // is checked below is this very entry.
    entry.reset(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // A missing name is no error: the result is 0 with the entry closed and the status not filled
    // in, so callers test the entry first.
    if (!entry.isOpen()) return errno == ENOENT ? 0 : errno;
    if (::fstat(entry.get(), &status) != 0) return errno;
    if (isDotOrDotDot(name)) return 0;
    struct stat folderStatus;
    if (::fstat(folder, &folderStatus) != 0) return errno;
    const std::string notUsed = whyNotUsed(folderStatus, folderPath, status);
    if (notUsed.empty()) return 0;
    why = entryText(folderPath, name, status) + " is not " + (S_ISLNK(status.st_mode) ? linkUse : use) + ": " +
          notUsed;
    entry.reset();
    return EACCES;
}

int PathWalk::walk(const std::string& path, LastLink last, const std::string& use, WalkedPath& result,
                   std::string& why) {
    why.clear();
    result = WalkedPath();
    if (path.empty()) return ENOENT;
    Descriptor folder;
    if (const int error = openStart(path[0] == '/', folder)) return error;
    std::string folderPath = path[0] == '/' ? "/" : "";
    std::deque<std::string> names = namesOf(path);
    // A path of slashes alone names the root.
    if (names.empty()) names.push_back(".");
    bool throughLink = false;
    for (int links = 0; !names.empty();) {
        const std::string name = names.front();
        names.pop_front();
        const bool isLast = names.empty();
        // Links in the middle are followed regardless; the caller's choice concerns the last name
        // alone.
        const bool followed = !isLast || last == FOLLOW_LAST_LINK;
        Descriptor entry;
        struct stat status;
        const std::string verb = isLast ? use : "entered";
        if (const int error =
                lookUp(folder.get(), folderPath, name, verb, followed ? "followed" : verb, entry, status, why)) {
            return error;
        }
        const bool missing = !entry.isOpen();
        // Only the last name may be missing, which lets a caller create it in the folder returned.
        if (missing && !isLast) return ENOENT;
        if (!missing && S_ISLNK(status.st_mode) && followed) {
            // The count covers the whole walk, so links that form a circle end here at the 41st.
            if (++links > kMostLinks) return ELOOP;
            std::string target;
            if (const int error = linkText(entry.get(), std::size_t(status.st_size), target)) return error;
            if (target.empty()) return ENOENT;
            if (isLast) throughLink = true;
            std::deque<std::string> targetNames = namesOf(target);
            if (targetNames.empty()) targetNames.push_back(".");
            // The folder stays the one that holds the link, from which a relative target is
            // resolved. For "a/l/c" with "l" pointing to "../x", the queue becomes "..", "x", "c".
            names.insert(names.begin(), targetNames.begin(), targetNames.end());
            if (target[0] == '/') {
                if (const int error = openStart(true, folder)) return error;
                folderPath = "/";
            }
            continue;
        }
        if (isLast) {
            result.folder = std::move(folder);
            result.folderPath = folderPath;
            result.name = name;
            result.throughLink = throughLink;
            if (!missing) {
                result.entry = std::move(entry);
                result.status = status;
            }
            return 0;
        }
        if (!S_ISDIR(status.st_mode)) return ENOTDIR;
        folder = std::move(entry);
        folderPath = pathIn(folderPath, name);
    }
    // Not reached in practice: the last name returns above, and a followed link adds at least one
    // name.
    return ENOENT;
}

std::string PathWalk::join(const std::string& folder, const std::string& name) {
    if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
    // "./" before the name says again that it lies in the folder.
    std::string::size_type start = 0;
    // ".//./a" is cut to "a", while "../a" stays whole.
    while (name.compare(start, 2, "./") == 0) {
        start += 2;
        while (start < name.size() && name[start] == '/') ++start;
    }
    const std::string rest = name.substr(start);
    if (rest.empty() || rest == ".") return folder;
    return folder.back() == '/' ? folder + rest : folder + "/" + rest;
}
