/*
 * Compiles the TypedBinaryOperator nodes of the equality and logic combinations, with each result
 * type taken from BinaryResultType.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperatorImpl.h"

namespace torvel {

#define TORVEL_INSTANTIATE_BINARY_NODE(Op, L, Rt) \
    template class TypedBinaryOperator<Op, BinaryResultType<Op, L, Rt>::type, L, Rt>;
TORVEL_FOR_EACH_EQUALITY_AND_LOGIC_COMBINATION(TORVEL_INSTANTIATE_BINARY_NODE)
#undef TORVEL_INSTANTIATE_BINARY_NODE

}  // namespace torvel
