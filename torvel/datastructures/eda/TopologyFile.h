#pragma once

#include <ostream>
#include <sstream>
#include <string>

namespace torvel {

// Replaces `fileName` in the working directory with `text`. A file that
// cannot be written is said on standard error, with the reason, and the run
// goes on: the dumps are a debugging aid of the interactive strategy.
void saveTopologyText(const std::string& fileName, const std::string& text);

// The same with the text `write` produces. The text is made first, so a file
// is never left half written by a failing printer.
template <class Write>
void writeTopologyFile(const std::string& fileName, const Write& write) {
    std::ostringstream text;
    write(static_cast<std::ostream&>(text));
    saveTopologyText(fileName, text.str());
}

}  // namespace torvel
