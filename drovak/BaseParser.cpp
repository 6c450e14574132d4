#include "drovak/BaseParser.h"

#include "drovak/RecordFileError.h"
#include "drovak/outputs/PathWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace drovak {

namespace {

// What is done with the file, as a refusal names it.
const char* const kUse = "read";

// Walks give up on a path whose entries change as often as it is walked.
const int kMostWalks = 100;

[[noreturn]] void cannotOpen(const std::string& path, const std::string& why = "") {
    throw RecordFileError(102, "Could not open file: " + path + (why.empty() ? "" : ": " + why));
}

// Walks the path as PathWalk does; an entry that may not be used on the way
// raises the error of a file that cannot be opened, naming it.
void walkTo(const std::string& path, const std::string& use, WalkedPath& walked, const std::string& file) {
    std::string refused;
    const int error = PathWalk::walk(path, PathWalk::FOLLOW_LAST_LINK, use, walked, refused);
    if (!refused.empty()) cannotOpen(file, refused + ": " + std::strerror(error));
}

}  // namespace

BaseParser::~BaseParser() = default;

void BaseParser::checkSharedFolders(const std::string& folder, const std::string& path) {
    WalkedPath walked;
    if (!folder.empty()) walkTo(folder, "entered", walked, path);
    walkTo(path, kUse, walked, path);
}

void BaseParser::openFile(const std::string& path) {
    Descriptor file;
    for (int walks = 0; !file.isOpen(); ++walks) {
        WalkedPath walked;
        walkTo(path, kUse, walked, path);
        // A directory would open as a stream that gives no line.
        if (!walked.exists() || S_ISDIR(walked.status.st_mode) || walks == kMostWalks) cannotOpen(path);
        file.reset(::openat(walked.folder.get(), walked.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat opened;
        if (!file.isOpen() && errno != ENOENT && errno != ELOOP) cannotOpen(path);
        // Another entry took the name meanwhile: it is walked to again.
        if (file.isOpen() && (::fstat(file.get(), &opened) != 0 ||
                              FileNumber::of(opened) != FileNumber::of(walked.status))) {
            file.reset();
        }
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t length = ::read(file.get(), buffer, sizeof buffer);
        if (length > 0) {
            text.append(buffer, std::size_t(length));
        } else if (length == 0) {
            break;
        } else if (errno != EINTR) {
            cannotOpen(path, std::strerror(errno));
        }
    }
    mStream.str(std::move(text));
    mStream.clear();
}

std::string BaseParser::getLine() {
    std::string line;
    if (std::getline(mStream, line)) ++mLineNumber;
    return line;
}

bool BaseParser::good() const { return mStream.good(); }

void BaseParser::parse_error(const std::string& message) const {
    throw RecordFileError(103, "Parser error: '" + message + "' on line " + std::to_string(mLineNumber));
}

bool BaseParser::change_mode(const std::string& line, const std::string& header) {
    if (line != header) {
        // Say why where the header is there but cannot be seen as such.
        if (mLineNumber == 0) parse_error("expected '" + header + "', but the file is empty");
        if (line == header + '\r') {
            parse_error("expected '" + header + "', but the line ends are CR LF; the file must have LF line ends");
        }
        parse_error("expected '" + header + "'");
    }
    mMode = header.substr(1);
    return true;
}

}  // namespace drovak
