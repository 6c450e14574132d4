#ifndef DROVAK_BASEPARSER_H
#define DROVAK_BASEPARSER_H

// A reader of a text file of lines in sections, each section opened by a
// header line. Lines are taken as they stand (no trimming, no comments);
// errors name the number of the line just read.

#include <sstream>
#include <string>

namespace drovak {

class BaseParser {
public:
    BaseParser() = default;
    virtual ~BaseParser();
    BaseParser(const BaseParser&) = delete;
    BaseParser& operator=(const BaseParser&) = delete;

    // Raises the RecordFileError of openFile for the path where the walk to
    // the folder (when one is given), or to the path, passes an entry of a
    // shared folder that PathWalk does not use, without opening anything.
    static void checkSharedFolders(const std::string& folder, const std::string& path);

protected:
    // Reads the whole file, walked to as PathWalk walks paths. A file (not a
    // directory) that cannot be opened or read raises a RecordFileError with
    // status 102: "Could not open file: " + path, followed by ": " + the
    // reason where an entry on the way may not be used ("the file F is not
    // read: ..." or "the folder F is not entered: ...", and the system's
    // reason) or the file cannot be read.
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
    std::istringstream mStream;
    unsigned mLineNumber = 0;
    std::string mMode;
};

}  // namespace drovak

#endif
