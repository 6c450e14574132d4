#ifndef DROVAK_OUTPUTS_RUNFILES_H
#define DROVAK_OUTPUTS_RUNFILES_H

// The files that one run reads and writes, so that no output is written over
// another of them. A file is recognised by its device and inode, links
// followed, and also by its folder and name, which it keeps when a new file
// takes its place or while it does not exist yet. Both count as they stand
// when an output is checked: the system hands the number of a file that is
// gone or replaced to the next new file, so a file of the run is what its
// path leads to now, and a number that none of them holds any more matches
// nothing. Only regular files and
// files yet to be made take part: devices and FIFOs, such as /dev/null, may
// take any number of outputs. Paths are walked as PathWalk walks them: a path
// that leads through an entry that may not be used is no file of the run.

#include "drovak/outputs/PathWalk.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

class FileIdentity {
public:
    // The file that the path names, links followed.
    static FileIdentity of(const std::string& path);
    // The file where a walk led.
    static FileIdentity of(const WalkedPath& path);

    bool isSameFile(const FileIdentity& other) const;

private:
    friend class RunFiles;

    bool mHasFile = false;
    FileNumber mFile;
    bool mHasFolder = false;
    FileNumber mFolder;
    std::string mName;
};

class RunFiles {
public:
    // A file that the run reads, or writes besides the outputs of its
    // formats, and what it is to the run, such as "the records file".
    void add(const std::string& path, const std::string& what);
    // A file that a format wrote, under the path by which it names it: the
    // same path may be written again.
    void addWritten(const std::string& path);

    // What writing the path (whose file is `identity`) would write over: "is
    // the same file as " + what the other file is to the run + " " + its
    // path, or + the path of an output that a format wrote + ", which the
    // run also writes"; empty when nothing. A file of the run counts by what
    // its path leads to now.
    std::string clashOf(const std::string& path, const FileIdentity& identity) const;

private:
    struct Entry {
        std::string path;
        // Empty for an output of a format, which may be written again under
        // the same path.
        std::string what;
    };
    void add(const FileIdentity& identity, Entry entry);

    std::vector<Entry> mFiles;
    // Indices into mFiles by file, and by folder and name.
    std::multimap<FileNumber, std::size_t> mByFile;
    std::multimap<std::pair<FileNumber, std::string>, std::size_t> mByName;
};

#endif
