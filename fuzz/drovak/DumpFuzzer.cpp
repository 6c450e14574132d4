// The decision-diagram dump reader on a file, through the converter's model
// source (SMVFiles), and the converter's first steps on the chain it gives:
// the restriction to the labels of a property and its minimisation. Every
// fault of a dump, rates that the minimisation adds up past the largest
// double among them, is a trelkin::ParseError; no rate of a chain that is
// not refused is infinite.

#include "ChainRates.h"
#include "FuzzInput.h"

#include "drovak/InputFiles.h"
#include "drovak/outputs/LabelMap.h"

#include "sevrin/Formula.h"

#include "trelkin-1.5/src/ParseError.h"

#include <boost/dynamic_bitset.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// The simple labels are the names of the "atomic_prop" diagrams of the seeds.
LabelMap labels() {
    LabelMap map;
    map.add("worn", "degraded");
    map.add("broken", "failed");
    map.add("down", "down");
    map.add("up", "up");
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const LabelMap kLabels = labels();
    static const sevrin::Formula kProperty("((PU [0, 10]) (! (broken)) (|| (down) (worn)))",
                                           kLabels.getLabelToIdMap());
    drovak::SMVFiles files;
    files.setFiles(fuzzsupport::writeScratchFile("dump.xml", std::string(reinterpret_cast<const char*>(data), size)));
    std::unique_ptr<sevrin::ImcInterface> chain;
    try {
        chain.reset(files.parse(kLabels));
    } catch (const trelkin::ParseError&) {
        return 0;
    }
    fuzzsupport::abortOnRateThatIsNotFinite(*chain);
    try {
        chain->labelsetBasedSimplification(kProperty.getLabelsOccurring(kLabels.size()));
    } catch (const trelkin::ParseError&) {
        return 0;
    }
    chain->formulaBasedSimplification(kProperty);
    fuzzsupport::abortOnRateThatIsNotFinite(*chain);
    return 0;
}
