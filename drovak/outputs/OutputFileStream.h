#ifndef DROVAK_OUTPUTS_OUTPUTFILESTREAM_H
#define DROVAK_OUTPUTS_OUTPUTFILESTREAM_H

// A file opened for writing that remembers why writing it failed: a full
// disk shows only when the buffer is written, long after the text was put
// into the stream, and the system's error number would be gone by the time
// the stream is closed.

#include <fstream>
#include <ostream>
#include <string>

class OutputFileStream : public std::ostream {
public:
    OutputFileStream();
    // Closes the file.
    ~OutputFileStream() override;
    OutputFileStream(const OutputFileStream&) = delete;
    OutputFileStream& operator=(const OutputFileStream&) = delete;

    // Opens the path for writing and empties the file; false when it cannot
    // be opened.
    bool open(const std::string& path);
    bool is_open() const;
    // Writes what is buffered and closes the file; false when anything
    // written to this file since it was opened did not reach it.
    bool close();

    // The path given to open.
    const std::string& getPath() const;
    // The system's text for the first failure of opening, writing or closing
    // the file; empty while there was none.
    std::string getErrorText() const;

private:
    // Notes the error number of the first system call that fails.
    class Buffer : public std::filebuf {
    public:
        int getError() const { return mError; }
        bool closeFile();
        bool openFile(const std::string& path);

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char_type* text, std::streamsize count) override;
        int sync() override;

    private:
        void noteFailure();

        int mError = 0;
    };

    Buffer mBuffer;
    std::string mPath;
};

#endif
