// The converter's whole run (runConverter) on an argument vector: the
// arguments are the pieces of the input between NUL bytes. The run takes
// place in the scratch folder, laid anew for every input with the record
// files of the two examples and their models: "property_checking_record.txt"
// (the decision-diagram dump) and "cooling_record.txt" (the fault tree).
//
// Paths on the command line are the user's to choose; so that a run cannot
// reach beyond the scratch folder, arguments with "/" or ".." are left out
// of the corpus.

#include "FuzzInput.h"

#include "drovak/Converter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::size_t kMaxArguments = 64;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "Cannot read the fixture %s\n", path.c_str());
        std::abort();
    }
    return content.str();
}

// File name in the scratch folder, content.
std::vector<std::pair<std::string, std::string>> loadFixtures() {
    const std::string examples = PROJECT_SOURCE_DIR "/examples/drovak/";
    return {
        {"property_checking_record.txt", readFile(examples + "degrading-unit/property_checking_record.txt")},
        {"degrading-unit.xml", readFile(examples + "degrading-unit/degrading-unit.xml")},
        {"cooling_record.txt", readFile(examples + "cooling/property_checking_record.txt")},
        {"cooling.xml", readFile(examples + "cooling/cooling.xml")},
        {"cooling.rates_map", readFile(examples + "cooling/cooling.rates_map")},
    };
}

bool staysInScratchFolder(const std::string& argument) {
    return argument.find('/') == std::string::npos && argument.find("..") == std::string::npos;
}

// The scratch folder is the working directory while the object lives; the
// fuzzer's own paths stay relative to the directory it was started in.
class InScratchFolder {
public:
    InScratchFolder() : mPrevious(std::filesystem::current_path()) {
        std::filesystem::current_path(fuzzsupport::scratchFolder());
    }
    ~InScratchFolder() { std::filesystem::current_path(mPrevious); }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    std::filesystem::path mPrevious;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::pair<std::string, std::string>> kFixtures = loadFixtures();
    std::vector<std::string> arguments;
    if (size > 0) arguments = fuzzsupport::splitAtNul(data, size, kMaxArguments);
    for (const std::string& argument : arguments) {
        if (!staysInScratchFolder(argument)) return -1;
    }

    const InScratchFolder inScratchFolder;
    fuzzsupport::clearScratchFolder();
    for (const auto& fixture : kFixtures) fuzzsupport::writeScratchFile(fixture.first, fixture.second);
    std::vector<const char*> argv{"drovak"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());

    // 2 is an unexpected error during a conversion: the fixtures are sound.
    const int status = drovak::runConverter(int(argv.size()), argv.data());
    if (status != 0 && status != 1 && status != 102 && status != 103) {
        std::fprintf(stderr, "The converter ended with status %d\n", status);
        std::abort();
    }
    return 0;
}
