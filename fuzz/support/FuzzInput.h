#ifndef FUZZ_SUPPORT_FUZZINPUT_H
#define FUZZ_SUPPORT_FUZZINPUT_H

// What the fuzz targets share: the input cut into pieces, and files and
// folders for readers that take paths.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzsupport {

// The pieces of the input between NUL bytes. At most maxPieces: the last
// one keeps the rest, NULs included.
std::vector<std::string> splitAtNul(const std::uint8_t* data, std::size_t size, std::size_t maxPieces);

// A folder of the process's own under the temporary folder, made on the
// first call and removed with everything in it when the process ends
// normally.
const std::string& scratchFolder();

// Writes the bytes to the file of that name in the scratch folder, replacing
// what it held; returns its path.
std::string writeScratchFile(const std::string& name, const std::string& content);

// Empties the scratch folder.
void clearScratchFolder();

// Raised in place of ending the process with a reader's documented exit
// status (see DocumentedExits.cpp): the fuzz target catches it, so that the
// run goes on with the next input.
struct DocumentedExit {
    int status;
};

}  // namespace fuzzsupport

#endif
