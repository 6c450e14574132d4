#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/ResultType.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <list>
#include <ostream>
#include <type_traits>

namespace torvel {

// Unary operator node: operator Op over an operand of value type A, giving
// a value of type R. Exists only for the combinations that UnaryResultType
// admits. The node owns its operand.
template <class Op, class R, class A>
class TypedUnaryOperator : public TypedZarnExpressionTree<R>, public UnaryOperator {
    static_assert(UnaryResultType<Op, A>::valid, "the operator does not admit this operand type");
    static_assert(std::is_same_v<R, typename UnaryResultType<Op, A>::type>,
                  "the result type must be the one UnaryResultType gives");

public:
    using AssociatedDataType = typename R::AssociatedDataType;

    // Takes over the tree as it is; null is stored unchanged.
    explicit TypedUnaryOperator(TypedZarnExpressionTree<A>* operand) : subTree(operand) {}
    TypedUnaryOperator(const TypedUnaryOperator&) = delete;
    TypedUnaryOperator& operator=(const TypedUnaryOperator&) = delete;
    ~TypedUnaryOperator() override;

    TypedUnaryOperator* clone() const override;
    // A node over the one given tree, which it takes over. A list that is
    // not one tree of the operand type is refused with
    // std::invalid_argument, after the given trees have been deleted.
    TypedUnaryOperator* clone(const std::list<ZarnExpressionTree*>& children) const override;
    ZarnExpressionTree* accept(ExpressionTreeVisitor* visitor) const override;
    std::ostream& printExpression(std::ostream& stream) const override;
    AssociatedDataType evaluateDirect() const override;

    ZarnExpressionTree* getSubTree() const override { return subTree; }

private:
    TypedZarnExpressionTree<A>* subTree;
};

// The node class of operator Op over an operand of type A.
template <class Op, class A>
using UnaryOperatorNode = TypedUnaryOperator<Op, typename UnaryResultType<Op, A>::type, A>;

#define TORVEL_EXTERN_UNARY_NODE(Op, A) \
    extern template class TypedUnaryOperator<Op, UnaryResultType<Op, A>::type, A>;
TORVEL_FOR_EACH_UNARY_COMBINATION(TORVEL_EXTERN_UNARY_NODE)
#undef TORVEL_EXTERN_UNARY_NODE

}  // namespace torvel
