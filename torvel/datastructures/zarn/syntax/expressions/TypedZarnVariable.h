#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <list>
#include <ostream>
#include <string>

namespace torvel {

// Syntax variable of value type T. Evaluating it throws IdentifierEvaluation.
template <class T>
class TypedZarnVariable : public virtual ZarnVariable, public virtual TypedZarnExpressionTree<T> {
public:
    using AssociatedDataType = typename T::AssociatedDataType;

    explicit TypedZarnVariable(const std::string& text);
    ~TypedZarnVariable() override;

    AssociatedDataType evaluateDirect() const override;
    ZarnExpressionTree* accept(ExpressionTreeVisitor* visitor) const override;
    // Writes the reference as it was written ("sub.x" or "x").
    std::ostream& printExpression(std::ostream& stream) const override;
    TypedZarnVariable* clone() const override;
    // Ignores the list: a leaf has no children to take over.
    TypedZarnVariable* clone(const std::list<ZarnExpressionTree*>& children) const override;

protected:
    TypedZarnVariable(const TypedZarnVariable&) = default;
    TypedZarnVariable& operator=(const TypedZarnVariable&) = delete;
};

#define TORVEL_EXTERN_TYPED_VARIABLE(T) extern template class TypedZarnVariable<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_TYPED_VARIABLE)
#undef TORVEL_EXTERN_TYPED_VARIABLE

}  // namespace torvel
