// The fault-tree reader on a fault tree and its rates file, through the
// reader's entry point (DftInput::parse), the translation of a small tree
// into its chain as the converter makes it (translateFaultTree), and the
// chain's minimisation without the labels of its events, which adds up the
// rates of the events that lead to one state. The input is the tree, a NUL
// byte and the rates file. The reader ends the process on bad input by
// design, and so does a translation whose rates add up past the largest
// double; here those ends are DocumentedExits (see DocumentedExits.cpp). A
// later minimisation raises such rates as a DftInputError. No rate of a
// chain that is not refused is infinite.

#include "ChainRates.h"
#include "FuzzInput.h"

#include "drovak/dft2imc/Dft2Imc.h"
#include "drovak/dft2imc/DftInput.h"
#include "drovak/dft2imc/DftInputError.h"

#include <boost/dynamic_bitset.hpp>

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
std::set<const drovak::DftElement*> elements(const drovak::DftElement& top) {
    std::set<const drovak::DftElement*> seen{&top};
    std::vector<const drovak::DftElement*> pending{&top};
    while (!pending.empty() && seen.size() <= kMaxTranslatedElements) {
        const drovak::DftElement* element = pending.back();
        pending.pop_back();
        for (const drovak::DftElement* input : element->getChildren()) {
            if (seen.insert(input).second) pending.push_back(input);
        }
    }
    return seen;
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
    const std::set<const drovak::DftElement*> reachable = elements(top);
    if (reachable.size() > kMaxTranslatedElements) return 0;
    // The top element labels its failed state, as a property on it would;
    // every other element labels its own (by id), which the minimisation
    // forgets.
    std::map<unsigned, std::string> byId;
    for (const drovak::DftElement* element : reachable) byId.emplace(element->getId(), element->getName());
    std::map<std::string, unsigned> labels{{top.getName(), 0}};
    for (const auto& element : byId) labels.emplace(element.second, unsigned(labels.size()));
    try {
        const std::unique_ptr<sevrin::ImcInterface> chain = drovak::translateFaultTree(top, labels, ratesPath);
        fuzzsupport::abortOnRateThatIsNotFinite(*chain);
        boost::dynamic_bitset<> topOnly(labels.size());
        topOnly.set(0);
        chain->labelsetBasedSimplification(topOnly);
        fuzzsupport::abortOnRateThatIsNotFinite(*chain);
    } catch (const fuzzsupport::DocumentedExit&) {
        return 0;
    } catch (const drovak::DftInputError&) {
        return 0;
    }
    return 0;
}
