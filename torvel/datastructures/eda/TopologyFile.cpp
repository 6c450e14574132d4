/*
 * Writes a text over a file's old contents and reports a failure on standard error.
 */
#include "torvel/datastructures/eda/TopologyFile.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <system_error>

namespace torvel {

void saveTopologyText(const std::string& fileName, const std::string& text) {
    // Cleared so that an older error is not reported as the reason.
    errno = 0;
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (file) {
        file << text;
        // Closing writes what the stream still holds.
        file.close();
    }
    if (!file) {
        // Copied before the printing below can change errno.
        const int error = errno;
        std::cerr << "Could not write " << fileName << ": "
                  << (error != 0 ? std::generic_category().message(error) : std::string("unknown error")) << std::endl;
    }
}

}  // namespace torvel
