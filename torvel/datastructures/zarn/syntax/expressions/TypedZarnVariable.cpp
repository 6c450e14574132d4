/*
 * Implements variable leaves, which carry a reference but no value. They can be copied, printed
 * and visited, while evaluating one throws, and that exception passes up through the operator
 * nodes above it, which do not catch it.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/IdentifierEvaluation.h"

namespace torvel {

// ZarnVariable is a virtual base, so a class derived from this one has to initialise it itself;
// the text passed here would then be ignored.
template <class T>
TypedZarnVariable<T>::TypedZarnVariable(const std::string& text) : ZarnVariable(text) {}

template <class T>
TypedZarnVariable<T>::~TypedZarnVariable() = default;

template <class T>
typename TypedZarnVariable<T>::AssociatedDataType TypedZarnVariable<T>::evaluateDirect() const {
    throw IdentifierEvaluation();
}

template <class T>
ZarnExpressionTree* TypedZarnVariable<T>::accept(ExpressionTreeVisitor* visitor) const {
    return visitor->visit(static_cast<const ZarnVariable*>(this));
}

template <class T>
std::ostream& TypedZarnVariable<T>::printExpression(std::ostream& stream) const {
    // The cast selects the output operator for the reference part of the variable.
    return stream << static_cast<const ZarnReference&>(*this);
}

template <class T>
TypedZarnVariable<T>* TypedZarnVariable<T>::clone() const {
    return new TypedZarnVariable(*this);
}

template <class T>
TypedZarnVariable<T>* TypedZarnVariable<T>::clone(const std::list<ZarnExpressionTree*>&) const {
    return clone();
}

#define TORVEL_INSTANTIATE_TYPED_VARIABLE(T) template class TypedZarnVariable<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_TYPED_VARIABLE)
#undef TORVEL_INSTANTIATE_TYPED_VARIABLE

}  // namespace torvel
