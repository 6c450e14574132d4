/*
 * Passes a variable's text on to its ZarnReference base.
 */
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

namespace torvel {

ZarnVariable::ZarnVariable(const std::string& text) : ZarnReference(text) {}

ZarnVariable::~ZarnVariable() = default;

}  // namespace torvel
