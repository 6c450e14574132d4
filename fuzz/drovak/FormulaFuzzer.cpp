// The converter's formula parser on the text of a property, as the record
// file hands it over, and what the converter asks of a formula it keeps: its
// labels, bounds and operands, its printed form, and its states in a chain.
// A rejected text is the empty formula.

#include "drovak/parsers/SMVParser.h"

#include "sevrin/Formula.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

// Input labels; "up" and "down" label states of the chain, " up " none.
const std::map<std::string, unsigned> kLabels{{"up", 0}, {"down", 1}, {" up ", 2}};

const sevrin::ImcInterface& chain() {
    static const std::unique_ptr<sevrin::ImcInterface> chain = [] {
        drovak::SMVParser parser(0);
        return std::unique_ptr<sevrin::ImcInterface>(
            parser.parse(PROJECT_SOURCE_DIR "/examples/drovak/degrading-unit/degrading-unit.xml",
                         {{"degraded", 0}, {"failed", 1}}));
    }();
    return *chain;
}

void use(const sevrin::Formula& formula) {
    formula.getLabelsOccurring(unsigned(kLabels.size()));
    formula.hasNestedPUNode();
    formula.print();
    chain().getStatesSatisfyingFormula(formula);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sevrin::Formula formula(std::string(reinterpret_cast<const char*>(data), size), kLabels);
    if (formula.empty()) return 0;
    use(formula);
    formula.getType();
    formula.getLowerBound();
    formula.getUpperBound();
    if (formula.nrRootNodeChildren() > 0) {
        formula.lhsType();
        use(formula.lhs());
    }
    if (formula.nrRootNodeChildren() > 1) use(formula.rhs());
    sevrin::Formula copy;
    copy = formula;
    return 0;
}
