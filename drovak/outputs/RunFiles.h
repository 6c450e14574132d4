#ifndef DROVAK_OUTPUTS_RUNFILES_H
#define DROVAK_OUTPUTS_RUNFILES_H

// The files that one run reads and writes, so that no output is written over
// another of them. A file is recognised by its device and inode, links
// followed, and also by its folder and name, which it keeps when a new file
// takes its place or while it does not exist yet. Only regular files and
// files yet to be made take part: devices and FIFOs, such as /dev/null, may
// take any number of outputs.

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class FileIdentity {
public:
    // The file that the path names, links followed.
    static FileIdentity of(const std::string& path);

    bool isSameFile(const FileIdentity& other) const;

private:
    friend class RunFiles;

    bool mHasFile = false;
    dev_t mDevice = 0;
    ino_t mInode = 0;
    bool mHasFolder = false;
    dev_t mFolderDevice = 0;
    ino_t mFolderInode = 0;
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

    // What writing the path (whose file, links followed, is `target`) would
    // write over: "is the same file as " + what the other file is to the run
    // + " " + its path, or + the path of an output that a format wrote +
    // ", which the run also writes"; empty when nothing.
    std::string clashOf(const std::string& path, const std::string& target) const;

private:
    struct Entry {
        std::string path;
        // Empty for an output of a format, which may be written again under
        // the same path.
        std::string what;
    };
    void add(const FileIdentity& identity, Entry entry);

    std::vector<Entry> mFiles;
    // Indices into mFiles by device and inode, and by folder and name.
    std::multimap<std::pair<dev_t, ino_t>, std::size_t> mByFile;
    std::multimap<std::tuple<dev_t, ino_t, std::string>, std::size_t> mByName;
};

#endif
