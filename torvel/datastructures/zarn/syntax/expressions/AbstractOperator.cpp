/*
 * Defines the operator views' destructors out of line, so common ABIs emit their vtables once,
 * here.
 */
#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"

namespace torvel {

AbstractOperator::~AbstractOperator() = default;
BinaryOperator::~BinaryOperator() = default;
UnaryOperator::~UnaryOperator() = default;
CaseOperator::~CaseOperator() = default;

}  // namespace torvel
