#ifndef DROVAK_OUTPUTS_TEXTSPLIT_H
#define DROVAK_OUTPUTS_TEXTSPLIT_H

#include <string>
#include <vector>

namespace drovak {

// The pieces of the text between delimiters, in order. Adjacent delimiters
// give an empty piece; a delimiter at the very end gives none after it, and
// the empty text gives no piece at all.
std::vector<std::string> split(const std::string& text, char delimiter);
// Appends the pieces to `pieces` and returns it.
std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& pieces);

}  // namespace drovak

#endif
