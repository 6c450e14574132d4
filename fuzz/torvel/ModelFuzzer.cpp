// The simulator's model reader on a model file, through the driver's step
// that reads it (parseModel), with the model printed as the driver does at
// the "trace" level, and the search for its root that follows. A model that
// cannot be read is a null model; every other way out of the reader (an
// exception of another kind, a crash) is a finding.

#include "FuzzInput.h"
#include "ReaderRun.h"

#include "tools/simulator/Driver.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    torvelfuzz::setUpReaderRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        fuzzsupport::writeScratchFile("model.xml", std::string(reinterpret_cast<const char*>(data), size));
    const std::unique_ptr<torvel::ZarnSpecification> specification = parseModel(path);
    if (specification != nullptr) {
        specification->findRootCandidates();
    }
    return 0;
}
