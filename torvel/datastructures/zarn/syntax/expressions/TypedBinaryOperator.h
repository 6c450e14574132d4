#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/ResultType.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <list>
#include <ostream>
#include <type_traits>

namespace torvel {

// Binary operator node: operator Op over a left operand of value type L and
// a right operand of value type Rt, giving a value of type R. Exists only
// for the combinations that BinaryResultType admits, with its result type.
//
// The node owns both children. BinaryOperator is a private base: other code
// reaches that view only through accept.
template <class Op, class R, class L, class Rt>
class TypedBinaryOperator : public TypedZarnExpressionTree<R>, private BinaryOperator {
    static_assert(BinaryResultType<Op, L, Rt>::valid,
                  "the operator does not admit these operand types");
    static_assert(std::is_same_v<R, typename BinaryResultType<Op, L, Rt>::type>,
                  "the result type must be the one BinaryResultType gives");

public:
    using AssociatedDataType = typename R::AssociatedDataType;

    // Takes over both trees as they are; null is stored unchanged.
    TypedBinaryOperator(TypedZarnExpressionTree<L>* left, TypedZarnExpressionTree<Rt>* right)
        : leftTree(left), rightTree(right) {}
    TypedBinaryOperator(const TypedBinaryOperator&) = delete;
    TypedBinaryOperator& operator=(const TypedBinaryOperator&) = delete;
    ~TypedBinaryOperator() override;

    TypedBinaryOperator* clone() const override;
    // A node over the two given trees, left first, which it takes over. A
    // list that is not two distinct trees of the operand types is refused
    // with std::invalid_argument, after the given trees have been deleted.
    TypedBinaryOperator* clone(const std::list<ZarnExpressionTree*>& children) const override;
    ZarnExpressionTree* accept(ExpressionTreeVisitor* visitor) const override;
    std::ostream& printExpression(std::ostream& stream) const override;
    AssociatedDataType evaluateDirect() const override;

    ZarnExpressionTree* getLeftTree() const override { return leftTree; }
    ZarnExpressionTree* getRightTree() const override { return rightTree; }

private:
    TypedZarnExpressionTree<L>* leftTree;
    TypedZarnExpressionTree<Rt>* rightTree;
};

// The node class of operator Op over operands of types L and Rt.
template <class Op, class L, class Rt>
using BinaryOperatorNode =
    TypedBinaryOperator<Op, typename BinaryResultType<Op, L, Rt>::type, L, Rt>;

// The 264 classes are compiled in three source files.
#define TORVEL_EXTERN_BINARY_NODE(Op, L, Rt) \
    extern template class TypedBinaryOperator<Op, BinaryResultType<Op, L, Rt>::type, L, Rt>;
TORVEL_FOR_EACH_BINARY_COMBINATION(TORVEL_EXTERN_BINARY_NODE)
#undef TORVEL_EXTERN_BINARY_NODE

}  // namespace torvel
