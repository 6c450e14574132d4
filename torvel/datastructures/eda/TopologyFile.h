#pragma once

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace torvel {

// Replaces `fileName` in the working directory with the text `write`
// produces. The text is made first, so a file is never left half written by
// a failing printer; a file that cannot be opened is silently skipped (the
// dumps are a debugging aid of the interactive strategy).
template <class Write>
void writeTopologyFile(const std::string& fileName, const Write& write) {
    std::ostringstream text;
    write(static_cast<std::ostream&>(text));
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (file) {
        file << text.str();
    }
}

}  // namespace torvel
