#ifndef DROVAK_OUTPUTS_OUTPUTFILESTREAM_H
#define DROVAK_OUTPUTS_OUTPUTFILESTREAM_H

// A file written whole or not at all. The text goes to a temporary file
// beside the file that the path names (links followed, also to a file that
// does not exist yet), which takes the old file's place only once it is
// complete: a run stopped at any moment leaves the old file or the new one,
// never one cut short. A temporary is named after its file with "." and
// eight hexadecimal digits and ".tmp" appended (the name cut short where the
// system would refuse a longer one). A path that names something
// other than a regular file or a folder (a device, a FIFO) is written in
// place, as a program writing to /dev/null expects.
//
// The path is walked as PathWalk walks it: in a shared folder, nothing of
// another user than this process's or the folder's owner is used on the way,
// and the temporary is made, given its rights and renamed in the folder that
// the walk held. The entry at the file's name is checked again when the text
// is complete; where there was none, the rename replaces none that appeared
// since (on a file system that can refuse to replace). The temporary is for this
// process's user alone until its text is complete; only then does it get the
// owner, group, permissions and ACL that the old file has at that moment, or
// fewer rights where the system does not allow them all (FileRights), so
// that nobody reads or writes it early and nobody gains a right.
//
// The stream remembers why writing failed: a full disk shows only when the
// buffer is written, long after the text was put into the stream, and the
// system's error number would be gone by the time the stream is closed.

#include "drovak/outputs/PathWalk.h"
#include "drovak/outputs/RunFiles.h"

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class OutputFileStream : public std::ostream {
public:
    OutputFileStream();
    // A file that was not closed is abandoned, as by discard.
    ~OutputFileStream() override;
    OutputFileStream(const OutputFileStream&) = delete;
    OutputFileStream& operator=(const OutputFileStream&) = delete;

    // Starts writing the file that the path names; false when it cannot be
    // written, also when it exists and this process may not write it.
    bool open(const std::string& path);
    bool is_open() const;
    // Writes out the text and puts the file in place of the old one; false
    // when anything written since open did not reach it, the old file then
    // being left as it was. The same as finish and then commit.
    bool close();
    // Writes out the text and gives the new file its rights, and puts it on
    // the disk beside the old one; false, the text abandoned, when anything
    // written since open did not reach it.
    bool finish();
    // Puts the finished file in place of the old one; false, the text
    // abandoned and the old file left, when the system refuses.
    bool commit();
    // Abandons the text: the old file is left as it was.
    void discard();

    // The path given to open.
    const std::string& getPath() const;
    // The file that the path names, links followed, as found by the last
    // open that succeeded: the file replaced or written in place.
    const FileIdentity& getIdentity() const;
    // The system's text for the first failure of opening, writing or closing
    // the file; empty while there was none.
    std::string getErrorText() const;

private:
    // Buffers the text for a file descriptor and notes the error number of
    // the first system call that fails.
    class Buffer : public std::streambuf {
    public:
        Buffer();
        void attach(int descriptor);
        int descriptor() const { return mDescriptor; }
        // Writes out what is buffered; false after any failure.
        bool writeOut();
        // Closes the descriptor, writing nothing more.
        bool closeDescriptor();
        int getError() const { return mError; }
        void noteError(int error);
        void clearError() { mError = 0; }

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        std::vector<char> mText;
        int mDescriptor = -1;
        int mError = 0;
    };

    // Opens the temporary beside the file that the path names, or that file
    // itself when it is written in place; -1 and the error number when that
    // fails.
    int openDescriptor(int& error);
    // Gives the temporary the rights of the file it is to replace, as that
    // is now; false, with the error number, when it is not to replace it.
    bool giveRights(int& error);
    // Renames the temporary to the file's name; 0 or the error number.
    int putInPlace() const;
    // Names, after a rename failed with the error, the entry that stands at
    // the file's name; the error to report.
    int nameWhatStandsInTheWay(int error);
    // Closes the descriptor and removes the temporary, if any.
    void abandon();
    // Abandons the text after a failure.
    bool giveUp(int error);

    Buffer mBuffer;
    std::string mPath;
    // The folder of the file that the path names, held, and its path as the
    // walk named it, and the file's name in it.
    Descriptor mFolder;
    std::string mFolderPath;
    std::string mName;
    FileIdentity mIdentity;
    // The name of the temporary in the folder written in the file's stead
    // (empty for a file written in place).
    std::string mTemporary;
    // Whether the temporary is complete and waits to be put in place.
    bool mFinished = false;
    // Whether an entry stood at the file's name when the temporary got its
    // rights: only such an entry is replaced.
    bool mReplaces = false;
    // What refused the file, when that is not the file itself.
    std::string mErrorPlace;
};

#endif
