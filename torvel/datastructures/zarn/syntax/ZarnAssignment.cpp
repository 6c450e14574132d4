/*
 * Owns a target variable and an expression and prints them as an assignment; both must be non-null
 * to print, although the destructor copes with null.
 */
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"

#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

namespace torvel {

ZarnAssignment::ZarnAssignment(ZarnVariable* variable, ZarnExpressionTree* expression)
    : variable(variable), expression(expression) {}

ZarnAssignment::~ZarnAssignment() {
    delete variable;
    delete expression;
}

std::ostream& ZarnAssignment::printZarn(std::ostream& stream) const {
    variable->printZarn(stream);
    stream << " :=  ";
    return expression->printZarn(stream);
}

}  // namespace torvel
