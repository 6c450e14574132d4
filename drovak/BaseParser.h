#ifndef DROVAK_BASEPARSER_H
#define DROVAK_BASEPARSER_H

// A reader of a text file of lines in sections, each section opened by a
// header line. Lines are taken as they stand (no trimming, no comments);
// errors name the number of the line just read.

#include <fstream>
#include <string>

namespace drovak {

class BaseParser {
public:
    BaseParser() = default;
    virtual ~BaseParser();
    BaseParser(const BaseParser&) = delete;
    BaseParser& operator=(const BaseParser&) = delete;

protected:
    // A file (not a directory) that cannot be opened raises a
    // RecordFileError with status 102: "Could not open file: " + path.
    void openFile(const std::string& path);
    // The next line without its line break; the empty text at the end of the
    // file, where the line number stays.
    std::string getLine();
    // Whether lines may be left to read.
    bool good() const;
    // A RecordFileError with status 103: "Parser error: '" + message +
    // "' on line " + the number of the line just read.
    [[noreturn]] void parse_error(const std::string& message) const;
    // The line must be exactly the header; the current section becomes the
    // header without its first character. The error says when the file is
    // empty or the header ends in CR (Windows line ends).
    bool change_mode(const std::string& line, const std::string& header);

    const std::string& getMode() const { return mMode; }
    unsigned getLineNumber() const { return mLineNumber; }

private:
    std::ifstream mStream;
    unsigned mLineNumber = 0;
    std::string mMode;
};

}  // namespace drovak

#endif
