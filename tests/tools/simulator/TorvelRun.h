#pragma once

// The built torvel run as a process of its own, and what its output says.

#include "RunProgram.h"

#include <cstddef>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace torveltest {

using testsupport::ProgramRun;

inline std::string examples() { return EXAMPLES_DIR; }
inline std::string example(const std::string& name) { return examples() + "/" + name; }

// Runs the built torvel with the arguments, from the directory.
inline ProgramRun runTorvel(const std::vector<std::string>& arguments, const std::string& directory) {
    return testsupport::runProgram(TORVEL_PROGRAM, arguments, directory);
}

// The intervals of the result texts, in order.
inline std::vector<std::pair<double, double>> intervals(const std::string& out) {
    static const std::regex result(R"(Property holds with probability \[([^,\]]*),([^\]]*)\])");
    std::vector<std::pair<double, double>> found;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), result); it != std::sregex_iterator(); ++it) {
        found.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return found;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) {
        result.push_back(text.substr(start));
    }
    return result;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace torveltest
