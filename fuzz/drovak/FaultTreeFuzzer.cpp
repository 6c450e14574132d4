// The fault-tree reader on a fault tree and its rates file, through the
// reader's entry point (DftInput::parse), and the translation of a small
// tree into its chain. The input is the tree, a NUL byte and the rates file.
// The reader ends the process on bad input by design; here those ends are
// DocumentedExits (see DocumentedExits.cpp). No rate of the chain is
// infinite.

#include "ChainRates.h"
#include "FuzzInput.h"

#include "drovak/dft2imc/Dft2Imc.h"
#include "drovak/dft2imc/DftInput.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The translation composes a chain per element: beyond a few elements the
// size of the chain, not the reader, decides the time.
const std::size_t kMaxTranslatedElements = 8;

// The elements reachable from top, up to one more than the limit.
std::size_t countElements(const drovak::DftElement& top) {
    std::set<const drovak::DftElement*> seen{&top};
    std::vector<const drovak::DftElement*> pending{&top};
    while (!pending.empty() && seen.size() <= kMaxTranslatedElements) {
        const drovak::DftElement* element = pending.back();
        pending.pop_back();
        for (const drovak::DftElement* input : element->getChildren()) {
            if (seen.insert(input).second) pending.push_back(input);
        }
    }
    return seen.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> pieces = fuzzsupport::splitAtNul(data, size, 2);
    const std::string treePath = fuzzsupport::writeScratchFile("tree.xml", pieces[0]);
    const std::string ratesPath =
        fuzzsupport::writeScratchFile("tree.rates_map", pieces.size() > 1 ? pieces[1] : std::string());
    drovak::DftInput input(0);
    try {
        input.parse(ratesPath, treePath);
    } catch (const fuzzsupport::DocumentedExit&) {
        return 0;
    }
    const drovak::DftElement& top = *input.getDftRootElement();
    if (countElements(top) > kMaxTranslatedElements) return 0;
    // The top element labels its failed state, as a property on it would.
    drovak::Dft2Imc translation({{top.getName(), 0}});
    const std::unique_ptr<sevrin::ImcInterface> chain(translation.computeImcForDft(top));
    fuzzsupport::abortOnRateThatIsNotFinite(*chain);
    return 0;
}
