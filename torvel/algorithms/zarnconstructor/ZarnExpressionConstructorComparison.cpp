/*
 * Compiles the binary constructor templates for the six comparison operators, which the header
 * declares as extern.
 */
#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructorImpl.h"

namespace torvel {

#define TORVEL_INSTANTIATE_BINARY_CONSTRUCTOR(Op) TORVEL_ZARN_BINARY_CONSTRUCTOR(template, Op)
TORVEL_FOR_EACH_COMPARISON_OPERATOR(TORVEL_INSTANTIATE_BINARY_CONSTRUCTOR)
#undef TORVEL_INSTANTIATE_BINARY_CONSTRUCTOR

}  // namespace torvel
