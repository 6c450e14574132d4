#include "drovak/outputs/OutputFileStream.h"

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// An error noted without a number from the system.
const int kUnknownError = -1;

// As many as the system follows when it opens a path.
const int kMostLinks = 40;

const std::size_t kBufferSize = 8192;

// The folder that a path's file lies in, as a message names it.
std::string folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// The file that the path names: links are followed, also one that points to
// a file that does not exist yet, so that a link stays and the file behind it
// is written. A link that the system's protection of shared folders would not
// follow is not followed either. Gives the error number when the links go
// round or one is refused, `place` then naming the link.
int fileBehind(const std::string& path, std::string& file, std::string& place) {
    fs::path current(path);
    for (int links = 0;; ++links) {
        struct stat entry;
        if (::lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) break;
        if (links == kMostLinks) return ELOOP;
        struct stat folder;
        const std::string folderPath = folderOf(current.string());
        if (::stat(folderPath.c_str(), &folder) != 0) return errno;
        if (!FileRights::mayFollowLink(folder, entry)) {
            place = "the link " + current.string() + " is not followed: it lies in " + folderPath +
                    ", a sticky folder that others may write, and belongs neither to this user nor to the folder's owner";
            return EACCES;
        }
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

// Eight hexadecimal digits that no other run is likely to choose.
std::string randomDigits() {
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value)) {
        static std::mt19937 fallback{std::random_device{}()};
        value = std::uint32_t(fallback());
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(value));
    return digits;
}

// Creates a new file beside the target for writing, for this process's user
// alone; -1 with errno set when that fails.
int createTemporary(const std::string& target, std::string& temporary) {
    const fs::path path(target);
    // A name that the system takes may not take the suffix as well.
    const std::size_t suffixSize = std::strlen(".12345678.tmp");
    std::string name = path.filename().string();
    if (name.size() + suffixSize > NAME_MAX) name.resize(NAME_MAX - suffixSize);
    for (;;) {
        temporary = (path.parent_path() / (name + "." + randomDigits() + ".tmp")).string();
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
}

// Whether the file's sticky folder keeps this process from replacing it;
// `why` then says so.
bool stickyFolderRefuses(const std::string& file, std::string& why) {
    const std::string folder = folderOf(file);
    struct stat folderStatus;
    struct stat fileStatus;
    if (::stat(folder.c_str(), &folderStatus) != 0 || ::lstat(file.c_str(), &fileStatus) != 0 ||
        FileRights::mayReplaceIn(folderStatus, fileStatus)) {
        return false;
    }
    why = "the sticky folder " + folder + " lets only a file's owner replace it";
    return true;
}

}  // namespace

OutputFileStream::OutputFileStream() : std::ostream(nullptr) { rdbuf(&mBuffer); }

OutputFileStream::~OutputFileStream() { abandon(); }

bool OutputFileStream::open(const std::string& path) {
    abandon();
    mPath = path;
    mTarget.clear();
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
    std::string file;
    if (mPath.empty()) {
        error = ENOENT;
        return -1;
    }
    if (const int linkError = fileBehind(mPath, file, mErrorPlace)) {
        error = linkError;
        return -1;
    }
    struct stat old;
    const bool exists = ::lstat(file.c_str(), &old) == 0;
    int descriptor = -1;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
    } else if (exists && !S_ISREG(old.st_mode)) {
        descriptor = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    } else if (exists && ::access(file.c_str(), W_OK) != 0) {
        // A file that could not be written in place is not replaced either.
    } else if (exists && stickyFolderRefuses(file, mErrorPlace)) {
        // Refused before anything is written, not when the file is put in
        // place.
        errno = EPERM;
    } else {
        descriptor = createTemporary(file, mTemporary);
        if (descriptor >= 0) {
            mRights = exists ? FileRights::ofFile(file, old) : FileRights::ofNewFileIn(folderOf(file));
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
    if (descriptor < 0) {
        error = errno;
    } else {
        mTarget = file;
    }
    return descriptor;
}

bool OutputFileStream::is_open() const { return mBuffer.descriptor() >= 0; }

bool OutputFileStream::close() { return finish() && commit(); }

bool OutputFileStream::finish() {
    if (!is_open()) return !fail();
    if (!mBuffer.writeOut() || fail()) return giveUp(0);
    if (!mTemporary.empty()) {
        std::string warning;
        if (!mRights->applyTo(mBuffer.descriptor(), warning)) return giveUp(errno);
        if (!warning.empty()) {
            std::cerr << "Could not keep the access control list of " << mPath << ": " << warning
                      << "; its permissions give no one more than the list did" << std::endl;
        }
        // A temporary reaches the disk before its name takes the old file's
        // place, so that not even a crash of the system leaves the name on
        // an empty file.
        if (::fsync(mBuffer.descriptor()) != 0) return giveUp(errno);
    }
    if (!mBuffer.closeDescriptor()) return giveUp(0);
    mFinished = true;
    return true;
}

bool OutputFileStream::commit() {
    if (!mFinished) return !is_open() && !fail();
    mFinished = false;
    if (mTemporary.empty()) return true;
    if (::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        const int error = errno;
        if (error == EPERM) stickyFolderRefuses(mTarget, mErrorPlace);
        return giveUp(error);
    }
    mTemporary.clear();
    return true;
}

bool OutputFileStream::giveUp(int error) {
    if (error != 0) mBuffer.noteError(error);
    abandon();
    setstate(std::ios::failbit);
    return false;
}

void OutputFileStream::discard() { abandon(); }

void OutputFileStream::abandon() {
    mBuffer.closeDescriptor();
    if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
    mTemporary.clear();
    mRights.reset();
    mFinished = false;
}

const std::string& OutputFileStream::getPath() const { return mPath; }

const std::string& OutputFileStream::getTarget() const { return mTarget; }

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
