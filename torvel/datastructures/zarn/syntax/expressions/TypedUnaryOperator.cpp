/*
 * Implements operator nodes with a single operand, which the node owns and deletes. Evaluation
 * asks the operand for its raw value and applies the operator to it directly, without building a
 * value object in between. The node is copied either with a deep copy of its operand or, through
 * the list form of clone, over a tree that the caller gives up.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"

#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/OperatorEvaluation.h"
#include "torvel/datastructures/zarn/syntax/expressions/OperatorNodeSupport.h"

#include <memory>

namespace torvel {

template <class Op, class R, class A>
TypedUnaryOperator<Op, R, A>::~TypedUnaryOperator() {
    delete subTree;
}

template <class Op, class R, class A>
TypedUnaryOperator<Op, R, A>* TypedUnaryOperator<Op, R, A>::clone() const {
    auto operand = copyChild(subTree);
    // The operand copy is released only once the node exists, so a failed allocation still frees
    // it.
    auto* copy = new TypedUnaryOperator(operand.get());
    operand.release();
    return copy;
}

template <class Op, class R, class A>
TypedUnaryOperator<Op, R, A>* TypedUnaryOperator<Op, R, A>::clone(
    const std::list<ZarnExpressionTree*>& children) const {
    // Guards the front() call below, which is undefined on an empty list.
    requireChildren(children, 1, Op::token);
    auto* operand = dynamic_cast<TypedZarnExpressionTree<A>*>(children.front());
    if (operand == nullptr) {
        rejectChildType(children, Op::token, "an operand", A::op, children.front());
    }
    return new TypedUnaryOperator(operand);
}

template <class Op, class R, class A>
ZarnExpressionTree* TypedUnaryOperator<Op, R, A>::accept(ExpressionTreeVisitor* visitor) const {
    return visitor->visit(static_cast<const UnaryOperator*>(this));
}

template <class Op, class R, class A>
std::ostream& TypedUnaryOperator<Op, R, A>::printExpression(std::ostream& stream) const {
    return printUnaryNode(stream, Op::token, subTree);
}

template <class Op, class R, class A>
typename R::AssociatedDataType TypedUnaryOperator<Op, R, A>::evaluateDirect() const {
    if (subTree == nullptr) {
        throwMissingOperand(Op::token);
    }
    // Logical not is written out here; for the other operators the empty Op object selects the
    // applyOperator overload at compile time.
    if constexpr (std::is_same_v<Op, ZarnNot>) {
        return !subTree->evaluateDirect();
    } else {
        return applyOperator(Op{}, subTree->evaluateDirect());
    }
}

#define TORVEL_INSTANTIATE_UNARY_NODE(Op, A) \
    template class TypedUnaryOperator<Op, UnaryResultType<Op, A>::type, A>;
TORVEL_FOR_EACH_UNARY_COMBINATION(TORVEL_INSTANTIATE_UNARY_NODE)
#undef TORVEL_INSTANTIATE_UNARY_NODE

}  // namespace torvel
