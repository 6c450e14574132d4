/*
 * Adds a list of modes to an assignment and prints both as one statement; ZarnAssignment owns and
 * frees the operands.
 */
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"

#include "torvel/datastructures/zarn/syntax/ModePrinting.h"

namespace torvel {

ZarnFlow::ZarnFlow(ZarnVariable* variable, ZarnExpressionTree* expression,
                   const std::vector<std::string>& modes)
    : ZarnAssignment(variable, expression), modes(modes) {}

std::ostream& ZarnFlow::printZarn(std::ostream& stream) const {
    // The base printer leaves off the ";", so the modes can still follow.
    ZarnAssignment::printZarn(stream);
    return printInModes(stream, modes) << ';';
}

}  // namespace torvel
