/*
 * Cuts a fuzz input at NUL bytes and keeps one temporary folder for readers that open files by
 * path. Writing and clearing both reach the folder through scratchFolder, so whichever runs first
 * creates it. A file stays from one input to the next until it is overwritten or cleared.
 */
#include "FuzzInput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace fuzzsupport {

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string name = (fs::temp_directory_path() / "fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so the name is stored only after it
        // succeeds.
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
        mPath = name;
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace

std::vector<std::string> splitAtNul(const std::uint8_t* data, std::size_t size, std::size_t maxPieces) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    // With maxPieces 2, "a", NUL, "b", NUL, "c" gives "a" and then "b", NUL, "c". Empty input
    // gives one empty piece.
    for (std::string::size_type end; pieces.size() + 1 < maxPieces && (end = input.find('\0', start)) != std::string::npos;
         start = end + 1) {
        pieces.push_back(input.substr(start, end - start));
    }
    pieces.push_back(input.substr(start));
    return pieces;
}

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path();
}

std::string writeScratchFile(const std::string& name, const std::string& content) {
    const std::string path = (fs::path(scratchFolder()) / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    out.close();
    // Tested after close, so a failed open, write or final flush is caught.
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

void clearScratchFolder() {
    for (const fs::directory_entry& entry : fs::directory_iterator(scratchFolder())) fs::remove_all(entry.path());
}

}  // namespace fuzzsupport
