/*
 * Defines the expression root's destructor and forwards printing to each node's own
 * printExpression.
 */
#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"

namespace torvel {

ZarnExpressionTree::~ZarnExpressionTree() = default;

std::ostream& ZarnExpressionTree::printZarn(std::ostream& stream) const {
    return printExpression(stream);
}

}  // namespace torvel
