#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"

#include <list>

namespace torvel {

template <class T>
class TypedZarnValue;

// Expression node whose value has the value type T. A ZarnExpressionTree*
// converts to the right instance with dynamic_cast; a wrong T gives null.
template <class T>
class TypedZarnExpressionTree : public virtual ZarnExpressionTree {
public:
    using ValueType = T;
    using AssociatedDataType = typename T::AssociatedDataType;

    // evaluationResultTyped() seen as its ZarnValue part.
    ZarnValue* evaluationResult() const final;
    ZarnDataTypeTag type() const final { return T::tag; }

    // A new value holding evaluateDirect(), allocated only after evaluation
    // succeeded. A mode result never owns the mode it points to.
    virtual TypedZarnValue<T>* evaluationResultTyped() const;
    // The raw value now, without allocating a value object.
    virtual AssociatedDataType evaluateDirect() const = 0;
    TypedZarnExpressionTree* clone() const override = 0;
    TypedZarnExpressionTree* clone(const std::list<ZarnExpressionTree*>& children) const override = 0;

protected:
    TypedZarnExpressionTree() = default;
    TypedZarnExpressionTree(const TypedZarnExpressionTree&) = default;
    TypedZarnExpressionTree& operator=(const TypedZarnExpressionTree&) = default;
};

#define TORVEL_EXTERN_TYPED_TREE(T) extern template class TypedZarnExpressionTree<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_TYPED_TREE)
#undef TORVEL_EXTERN_TYPED_TREE

}  // namespace torvel
