#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"

#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include <algorithm>

namespace torvel {

ZarnFlow::ZarnFlow(ZarnVariable* variable, ZarnExpressionTree* expression,
                   const std::vector<std::string>& modes)
    : ZarnAssignment(variable, expression), modes(modes) {}

std::ostream& ZarnFlow::printZarn(std::ostream& stream) const {
    ZarnAssignment::printZarn(stream);
    if (!modes.empty()) {
        stream << " in modes (";
        std::copy(modes.begin(), modes.end(), infix_ostream_iterator<std::string>(stream, ", "));
        stream << ')';
    }
    return stream << ';';
}

}  // namespace torvel
