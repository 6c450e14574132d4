#include "drovak/BaseParser.h"

#include "drovak/RecordFileError.h"

#include <boost/filesystem.hpp>

namespace drovak {

BaseParser::~BaseParser() = default;

void BaseParser::openFile(const std::string& path) {
    // A directory opens as a stream but gives no line.
    boost::system::error_code error;
    if (!boost::filesystem::is_directory(path, error)) mStream.open(path);
    if (!mStream.is_open()) throw RecordFileError(102, "Could not open file: " + path);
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
