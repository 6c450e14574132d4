#include "drovak/outputs/OutputFileStream.h"

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// An error noted without a number from the system.
const int kUnknownError = -1;

// As many as the system follows when it opens a path.
const int kMostLinks = 40;

const std::size_t kBufferSize = 8192;

// The file that the path names: links are followed, also one that points to
// a file that does not exist yet, so that a link stays and the file behind it
// is written. Gives the error number when the links go round.
int fileBehind(const std::string& path, std::string& file) {
    fs::path current(path);
    for (int links = 0;; ++links) {
        struct stat entry;
        if (::lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) break;
        if (links == kMostLinks) return ELOOP;
        std::vector<char> target(std::max<std::size_t>(std::size_t(entry.st_size) + 1, 256));
        ssize_t length;
        while ((length = ::readlink(current.c_str(), target.data(), target.size())) >= ssize_t(target.size())) {
            target.resize(2 * target.size());
        }
        if (length < 0) return errno;
        const fs::path next(std::string(target.data(), std::size_t(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    file = current.string();
    return 0;
}

// Creates a new file beside the target for writing; -1 with errno set when
// that fails.
int createTemporary(const std::string& target, std::string& temporary) {
    const fs::path path(target);
    // A name that the system takes may not take the suffix as well.
    const std::string suffix = ".%%%%%%%%.tmp";
    std::string name = path.filename().string();
    if (name.size() + suffix.size() > NAME_MAX) name.resize(NAME_MAX - suffix.size());
    for (;;) {
        temporary = (path.parent_path() / fs::unique_path(name + suffix)).string();
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
}

// Gives the new file the owner, group and permissions of the file it
// replaces. An owner or group that this process may not give it takes the
// set-user-ID and set-group-ID bits with it, so that a file of another user
// never becomes a program run with the rights of this one.
void takeOverOwnerAndMode(int descriptor, const struct stat& old) {
    // The owner first: changing it clears the set-ID bits.
    const bool ownerKept = ::fchown(descriptor, old.st_uid, old.st_gid) == 0;
    // Failing that, the group alone may still be kept, as by a member of it.
    const bool groupKept = ownerKept || ::fchown(descriptor, uid_t(-1), old.st_gid) == 0;
    mode_t mode = old.st_mode & 07777;
    if (!ownerKept || !groupKept) mode &= ~mode_t(S_ISUID | S_ISGID);
    ::fchmod(descriptor, mode);
}

// The folder that a new file beside the path goes into, as a message names it.
std::string folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

}  // namespace

OutputFileStream::OutputFileStream() : std::ostream(nullptr) { rdbuf(&mBuffer); }

OutputFileStream::~OutputFileStream() { abandon(); }

bool OutputFileStream::open(const std::string& path) {
    abandon();
    mPath = path;
    mErrorPlace.clear();
    mBuffer.clearError();
    clear();
    int error = 0;
    const int descriptor = openDescriptor(error);
    if (descriptor < 0) {
        mBuffer.noteError(error);
        setstate(std::ios::failbit);
        return false;
    }
    mBuffer.attach(descriptor);
    return true;
}

int OutputFileStream::openDescriptor(int& error) {
    struct stat old;
    const bool exists = ::stat(mPath.c_str(), &old) == 0;
    std::string file;
    int descriptor = -1;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
    } else if (exists && !S_ISREG(old.st_mode)) {
        descriptor = ::open(mPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } else if (mPath.empty()) {
        errno = ENOENT;
    } else if (const int linkError = fileBehind(mPath, file)) {
        errno = linkError;
    } else if (exists && ::access(file.c_str(), W_OK) != 0) {
        // A file that could not be written in place is not replaced either.
    } else {
        descriptor = createTemporary(file, mTemporary);
        if (descriptor >= 0) {
            mTarget = file;
            if (exists) takeOverOwnerAndMode(descriptor, old);
        } else {
            const int createError = errno;
            mTemporary.clear();
            // The file may well be writable: it is its folder that refuses.
            if (createError != ENOENT && createError != ENOTDIR) {
                mErrorPlace = "no new file can be made in " + folderOf(file);
            }
            errno = createError;
        }
    }
    if (descriptor < 0) error = errno;
    return descriptor;
}

bool OutputFileStream::is_open() const { return mBuffer.descriptor() >= 0; }

bool OutputFileStream::close() {
    if (!is_open()) return !fail();
    bool written = mBuffer.writeOut() && !fail();
    // A temporary reaches the disk before its name takes the old file's
    // place, so that not even a crash of the system leaves the name on an
    // empty file.
    if (written && !mTemporary.empty() && ::fsync(mBuffer.descriptor()) != 0) {
        mBuffer.noteError(errno);
        written = false;
    }
    written = mBuffer.closeDescriptor() && written;
    if (written && !mTemporary.empty()) {
        if (::rename(mTemporary.c_str(), mTarget.c_str()) == 0) {
            mTemporary.clear();
        } else {
            mBuffer.noteError(errno);
            written = false;
        }
    }
    abandon();
    if (!written) setstate(std::ios::failbit);
    return written;
}

void OutputFileStream::discard() { abandon(); }

void OutputFileStream::abandon() {
    mBuffer.closeDescriptor();
    if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
    mTemporary.clear();
    mTarget.clear();
}

const std::string& OutputFileStream::getPath() const { return mPath; }

std::string OutputFileStream::getErrorText() const {
    const int error = mBuffer.getError();
    if (error == 0) return fail() ? "the text could not be written" : "";
    if (error == kUnknownError) return "the text could not be written";
    return mErrorPlace.empty() ? std::strerror(error) : mErrorPlace + ": " + std::strerror(error);
}

OutputFileStream::Buffer::Buffer() : mText(kBufferSize) {}

void OutputFileStream::Buffer::attach(int descriptor) {
    mDescriptor = descriptor;
    setp(mText.data(), mText.data() + mText.size());
}

bool OutputFileStream::Buffer::writeOut() {
    const char* next = pbase();
    while (next < pptr() && mError == 0) {
        const ssize_t written = ::write(mDescriptor, next, std::size_t(pptr() - next));
        if (written > 0) {
            next += written;
        } else if (written == 0 || errno != EINTR) {
            noteError(written == 0 ? kUnknownError : errno);
        }
    }
    setp(mText.data(), mText.data() + mText.size());
    return mError == 0;
}

bool OutputFileStream::Buffer::closeDescriptor() {
    if (mDescriptor < 0) return true;
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    setp(nullptr, nullptr);
    // The descriptor is gone whatever close says, so it is not tried again.
    if (::close(descriptor) == 0 || errno == EINTR) return true;
    noteError(errno);
    return false;
}

void OutputFileStream::Buffer::noteError(int error) {
    if (mError == 0) mError = error != 0 ? error : kUnknownError;
}

OutputFileStream::Buffer::int_type OutputFileStream::Buffer::overflow(int_type c) {
    if (mDescriptor < 0 || !writeOut()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int OutputFileStream::Buffer::sync() { return mDescriptor >= 0 && writeOut() ? 0 : -1; }
