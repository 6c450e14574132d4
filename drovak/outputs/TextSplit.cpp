/*
 * Cuts a text at a delimiter character; the overload that returns a new vector hands an empty one
 * to the appending overload.
 */
#include "drovak/outputs/TextSplit.h"

namespace drovak {

std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    return split(text, delimiter, pieces);
}

std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& pieces) {
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find(delimiter, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        // For "a,,b" start goes 0, 2, 3; for "a," it becomes 2, the size, and the loop ends.
        start = end + 1;
    }
    return pieces;
}

}  // namespace drovak
