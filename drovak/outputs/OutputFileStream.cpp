#include "drovak/outputs/OutputFileStream.h"

#include "drovak/outputs/FileRights.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// An error noted without a number from the system.
const int kUnknownError = -1;

const std::size_t kBufferSize = 8192;

// What is done with the file, as a refusal names it.
const char* const kUse = "written";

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

// Creates a new file beside the one of the name in the folder, for writing,
// for this process's user alone; -1 with errno set when that fails.
int createTemporary(int folder, const std::string& name, std::string& temporary) {
    // A name that the system takes may not take the suffix as well.
    const std::size_t suffixSize = std::strlen(".12345678.tmp");
    std::string stem = name;
    if (stem.size() + suffixSize > NAME_MAX) stem.resize(NAME_MAX - suffixSize);
    for (;;) {
        temporary = stem + "." + randomDigits() + ".tmp";
        const int descriptor =
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
}

// Whether the sticky folder keeps this process from replacing the file of
// the given status; `why` then says so.
bool stickyFolderRefuses(int folder, const std::string& folderPath, const struct stat& file, std::string& why) {
    struct stat folderStatus;
    if (::fstat(folder, &folderStatus) != 0 || FileRights::mayReplaceIn(folderStatus, file)) return false;
    why = "the sticky folder " + PathWalk::shownFolder(folderPath) + " lets only a file's owner replace it";
    return true;
}

// Renames `from` to `to` in the folder unless an entry stands at `to`: 0,
// or the error number (EEXIST when one stands there, EINVAL or ENOSYS where
// the file system or the system cannot tell).
int renameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
#elif defined(SYS_renameat2)
    const unsigned noReplace = 1;
    if (::syscall(SYS_renameat2, folder, from.c_str(), folder, to.c_str(), noReplace) == 0) return 0;
    return errno;
#else
    return ENOSYS;
#endif
}

}  // namespace

OutputFileStream::OutputFileStream() : std::ostream(nullptr) { rdbuf(&mBuffer); }

OutputFileStream::~OutputFileStream() { abandon(); }

bool OutputFileStream::open(const std::string& path) {
    abandon();
    mPath = path;
    mFolder.reset();
    mIdentity = FileIdentity();
    mReplaces = false;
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
    WalkedPath file;
    if (const int walkError = PathWalk::walk(mPath, PathWalk::FOLLOW_LAST_LINK, kUse, file, mErrorPlace)) {
        error = walkError;
        return -1;
    }
    const int folder = file.folder.get();
    int descriptor = -1;
    if (file.exists() && S_ISDIR(file.status.st_mode)) {
        errno = EISDIR;
    } else if (file.exists() && !S_ISREG(file.status.st_mode)) {
        descriptor = ::openat(folder, file.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        struct stat opened;
        struct stat folderStatus;
        if (descriptor >= 0 && (::fstat(descriptor, &opened) != 0 ||
                                FileNumber::of(opened) != FileNumber::of(file.status))) {
            // Another entry took the name meanwhile.
            ::close(descriptor);
            descriptor = -1;
            errno = EAGAIN;
        } else if (descriptor >= 0 && ::fstat(folder, &folderStatus) == 0) {
            // It may have got another name while it was opened.
            const std::string why = PathWalk::whyNotUsed(folderStatus, file.folderPath, opened);
            if (!why.empty()) {
                mErrorPlace = PathWalk::entryText(file.folderPath, file.name, opened) + " is not " + kUse + ": " + why;
                ::close(descriptor);
                descriptor = -1;
                errno = EACCES;
            }
        }
    } else if (file.exists() && ::faccessat(folder, file.name.c_str(), W_OK, 0) != 0) {
        // A file that could not be written in place is not replaced either.
    } else if (file.exists() && stickyFolderRefuses(folder, file.folderPath, file.status, mErrorPlace)) {
        // Refused before anything is written, not when the file is put in
        // place.
        errno = EPERM;
    } else {
        descriptor = createTemporary(folder, file.name, mTemporary);
        if (descriptor < 0) {
            const int createError = errno;
            mTemporary.clear();
            // The file may well be writable: it is its folder that refuses.
            if (createError != ENOENT && createError != ENOTDIR) {
                mErrorPlace = "no new file can be made in " + PathWalk::shownFolder(file.folderPath);
            }
            errno = createError;
        }
    }
    if (descriptor < 0) {
        error = errno;
        return -1;
    }
    mIdentity = FileIdentity::of(file);
    mFolder = std::move(file.folder);
    mFolderPath = file.folderPath;
    mName = file.name;
    return descriptor;
}

bool OutputFileStream::giveRights(int& error) {
    // The rights are those of the file as it is when the text is complete,
    // and the entry that the new file replaces is checked as the walk
    // checked it: another user may have put one there meanwhile.
    Descriptor old;
    struct stat status;
    error = PathWalk::lookUp(mFolder.get(), mFolderPath, mName, "replaced", "replaced", old, status, mErrorPlace);
    if (error != 0) return false;
    mReplaces = old.isOpen();
    const FileRights rights = old.isOpen() && S_ISREG(status.st_mode) ? FileRights::ofFile(mFolder.get(), mName, status)
                                                                      : FileRights::ofNewFileIn(mFolder.get());
    std::string warning;
    if (!rights.applyTo(mBuffer.descriptor(), warning)) {
        error = errno;
        return false;
    }
    if (!warning.empty()) {
        std::cerr << "Could not keep the access control list of " << mPath << ": " << warning
                  << "; its permissions give no one more than the list did" << std::endl;
    }
    return true;
}

bool OutputFileStream::is_open() const { return mBuffer.descriptor() >= 0; }

bool OutputFileStream::close() { return finish() && commit(); }

bool OutputFileStream::finish() {
    if (!is_open()) return !fail();
    if (!mBuffer.writeOut() || fail()) return giveUp(0);
    if (!mTemporary.empty()) {
        int error = 0;
        if (!giveRights(error)) return giveUp(error);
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
    if (const int error = putInPlace()) return giveUp(nameWhatStandsInTheWay(error));
    mTemporary.clear();
    return true;
}

int OutputFileStream::putInPlace() const {
    if (!mReplaces) {
        // No entry stood at the name when it was last checked: one that
        // appeared since is not replaced.
        const int error = renameWithoutReplacing(mFolder.get(), mTemporary, mName);
        // Only a file system that cannot refuse to replace is left to the
        // plain rename.
        if (error != EINVAL && error != ENOSYS) return error;
    }
    return ::renameat(mFolder.get(), mTemporary.c_str(), mFolder.get(), mName.c_str()) == 0 ? 0 : errno;
}

int OutputFileStream::nameWhatStandsInTheWay(int error) {
    Descriptor entry;
    struct stat status;
    std::string refused;
    const int found =
        PathWalk::lookUp(mFolder.get(), mFolderPath, mName, "replaced", "replaced", entry, status, refused);
    if (found == EACCES && !refused.empty()) {
        mErrorPlace = refused;
        return EACCES;
    }
    if (found != 0 || !entry.isOpen()) return error;
    if (error == EPERM) {
        stickyFolderRefuses(mFolder.get(), mFolderPath, status, mErrorPlace);
    } else if (error == EEXIST || error == EISDIR || error == ENOTDIR || error == ENOTEMPTY) {
        mErrorPlace = PathWalk::entryText(mFolderPath, mName, status) +
                      " is not replaced: it was put there while the file was written, and belongs to " +
                      PathWalk::userText(status.st_uid);
    }
    return error;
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
    if (!mTemporary.empty()) ::unlinkat(mFolder.get(), mTemporary.c_str(), 0);
    mTemporary.clear();
    mFinished = false;
}

const std::string& OutputFileStream::getPath() const { return mPath; }

const FileIdentity& OutputFileStream::getIdentity() const { return mIdentity; }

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
