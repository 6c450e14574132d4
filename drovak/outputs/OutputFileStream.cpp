#include "drovak/outputs/OutputFileStream.h"

#include <cerrno>
#include <cstring>

namespace {

// An error noted without a number from the system.
const int kUnknownError = -1;

}  // namespace

OutputFileStream::OutputFileStream() : std::ostream(nullptr) { rdbuf(&mBuffer); }

OutputFileStream::~OutputFileStream() { close(); }

bool OutputFileStream::open(const std::string& path) {
    mPath = path;
    if (mBuffer.openFile(path)) {
        clear();
        return true;
    }
    setstate(std::ios::failbit);
    return false;
}

bool OutputFileStream::is_open() const { return mBuffer.is_open(); }

bool OutputFileStream::close() {
    if (is_open() && !mBuffer.closeFile()) setstate(std::ios::failbit);
    return !fail();
}

const std::string& OutputFileStream::getPath() const { return mPath; }

std::string OutputFileStream::getErrorText() const {
    const int error = mBuffer.getError();
    if (error == 0) return fail() ? "the text could not be written" : "";
    if (error == kUnknownError) return "the text could not be written";
    return std::strerror(error);
}

bool OutputFileStream::Buffer::openFile(const std::string& path) {
    errno = 0;
    if (open(path, std::ios::out | std::ios::trunc) != nullptr) return true;
    noteFailure();
    return false;
}

bool OutputFileStream::Buffer::closeFile() {
    // Writing out the buffer goes through overflow, which notes its failure.
    errno = 0;
    if (close() != nullptr) return true;
    noteFailure();
    return false;
}

OutputFileStream::Buffer::int_type OutputFileStream::Buffer::overflow(int_type c) {
    errno = 0;
    const int_type result = std::filebuf::overflow(c);
    if (traits_type::eq_int_type(result, traits_type::eof())) noteFailure();
    return result;
}

std::streamsize OutputFileStream::Buffer::xsputn(const char_type* text, std::streamsize count) {
    errno = 0;
    const std::streamsize written = std::filebuf::xsputn(text, count);
    if (written < count) noteFailure();
    return written;
}

int OutputFileStream::Buffer::sync() {
    errno = 0;
    const int result = std::filebuf::sync();
    if (result != 0) noteFailure();
    return result;
}

void OutputFileStream::Buffer::noteFailure() {
    if (mError == 0) mError = errno != 0 ? errno : kUnknownError;
}
