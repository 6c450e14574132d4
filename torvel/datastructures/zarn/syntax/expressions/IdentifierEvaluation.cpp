/*
 * Supplies the message as a string literal, so what() neither allocates nor returns a dangling
 * pointer.
 */
#include "torvel/datastructures/zarn/syntax/expressions/IdentifierEvaluation.h"

namespace torvel {

IdentifierEvaluation::~IdentifierEvaluation() = default;

const char* IdentifierEvaluation::what() const noexcept {
    return "Identifiers cannot be evaluated";
}

}  // namespace torvel
