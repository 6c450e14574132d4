// The simulator's property reader on a property file, through the driver's
// step that reads it (parseProperty), with every formula printed as the
// driver logs it before its estimation. A file that cannot be read gives no
// formulas; every other way out of the reader is a finding.

#include "FuzzInput.h"
#include "ReaderRun.h"

#include "tools/simulator/Driver.h"
#include "torvel/datastructures/property/CSLStateFormulas.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    torvelfuzz::setUpReaderRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        fuzzsupport::writeScratchFile("properties.xml", std::string(reinterpret_cast<const char*>(data), size));
    const std::optional<PropertyList> formulas = parseProperty(path);
    if (formulas) {
        std::ostringstream text;
        for (const auto& formula : *formulas) {
            text << *formula << "\n";
        }
    }
    return 0;
}
