/*
 * Gives binary nodes their behaviour: ownership of two operand trees, copying, printing and
 * evaluation. Evaluation first checks that both operands are present and settles the logic
 * operators itself. Operands of the other operators are evaluated to raw values and go to
 * combineOperands, which picks exact or tolerant treatment at compile time from the two value
 * types. Of the two clone methods, one copies this node's operands and the other takes over trees
 * supplied by the caller.
 */
#pragma once

// Member definitions of TypedBinaryOperator, for the source files that
// compile its instances; everyone else includes TypedBinaryOperator.h.

#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/OperatorEvaluation.h"
#include "torvel/datastructures/zarn/syntax/expressions/OperatorNodeSupport.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"

#include <memory>
#include <type_traits>

namespace torvel {

// Int compares with reals within the tolerance, interval does not.
template <class T>
inline constexpr bool comparesWithTolerance = isDoubleValued<T> || std::is_same_v<T, ZarnInt>;

// The raw result of Op over raw operand values, chosen by the value types:
// whole numbers in long, anything with a real in double.
template <class Op, class L, class Rt>
auto combineOperands(const typename L::AssociatedDataType& l,
                     const typename Rt::AssociatedDataType& r) {
    constexpr bool wholeNumbers = isIntegerValued<L> && isIntegerValued<Rt>;
    if constexpr (isInGroup<Op, OperatorGroup::Arithmetic> ||
                  isInGroup<Op, OperatorGroup::IntegerArithmetic>) {
        if constexpr (wholeNumbers) {
            return applyOperator(Op{}, l, r);
        } else {
            return applyOperator(Op{}, static_cast<double>(l), static_cast<double>(r));
        }
    } else if constexpr (isNumericType<L> && isNumericType<Rt>) {
        // Two whole numbers must be caught first, since a pair of ints would pass the tolerance
        // test below as well. Compared as 64-bit integers, 9007199254740993 and 9007199254740992
        // differ; as doubles they would be equal.
        if constexpr (wholeNumbers) {
            return compareExact(Op{}, l, r);
        } else if constexpr (comparesWithTolerance<L> && comparesWithTolerance<Rt>) {
            return compareTolerant(Op{}, static_cast<double>(l), static_cast<double>(r));
        } else {
            return compareExact(Op{}, static_cast<double>(l), static_cast<double>(r));
        }
    } else {
        // bool, enum or mode: exact equality (modes by identity).
        static_assert(isInGroup<Op, OperatorGroup::Equality>);
        return std::is_same_v<Op, ZarnEq> ? l == r : l != r;
    }
}

template <class Op, class R, class L, class Rt>
TypedBinaryOperator<Op, R, L, Rt>::~TypedBinaryOperator() {
    delete leftTree;
    delete rightTree;
}

template <class Op, class R, class L, class Rt>
TypedBinaryOperator<Op, R, L, Rt>* TypedBinaryOperator<Op, R, L, Rt>::clone() const {
    // Each copy stays with a smart pointer until the new node holds it, so a throw while the right
    // copy or the node is being made leaks nothing.
    auto left = copyChild(leftTree);
    auto right = copyChild(rightTree);
    auto* copy = new TypedBinaryOperator(left.get(), right.get());
    left.release();
    right.release();
    return copy;
}

template <class Op, class R, class L, class Rt>
TypedBinaryOperator<Op, R, L, Rt>* TypedBinaryOperator<Op, R, L, Rt>::clone(
    const std::list<ZarnExpressionTree*>& children) const {
    // Has to run first: front() and back() are undefined on an empty list, and they cover all the
    // children only when there are two.
    requireChildren(children, 2, Op::token);
    auto* left = dynamic_cast<TypedZarnExpressionTree<L>*>(children.front());
    if (left == nullptr) {
        rejectChildType(children, Op::token, "a left operand", L::op, children.front());
    }
    auto* right = dynamic_cast<TypedZarnExpressionTree<Rt>*>(children.back());
    if (right == nullptr) {
        rejectChildType(children, Op::token, "a right operand", Rt::op, children.back());
    }
    return new TypedBinaryOperator(left, right);
}

template <class Op, class R, class L, class Rt>
ZarnExpressionTree* TypedBinaryOperator<Op, R, L, Rt>::accept(
    ExpressionTreeVisitor* visitor) const {
    return visitor->visit(static_cast<const BinaryOperator*>(this));
}

template <class Op, class R, class L, class Rt>
std::ostream& TypedBinaryOperator<Op, R, L, Rt>::printExpression(std::ostream& stream) const {
    return printBinaryNode(stream, leftTree, Op::token, rightTree);
}

template <class Op, class R, class L, class Rt>
typename R::AssociatedDataType TypedBinaryOperator<Op, R, L, Rt>::evaluateDirect() const {
    // Tested before any short-circuit, so a missing right operand is reported even when the left
    // value alone would settle the result.
    if (leftTree == nullptr || rightTree == nullptr) {
        throwMissingOperand(Op::token);
    }
    if constexpr (std::is_same_v<Op, ZarnAnd>) {
        // A false left operand ends the evaluation: "false and x" gives false, although evaluating
        // a variable x would throw IdentifierEvaluation.
        return leftTree->evaluateDirect() && rightTree->evaluateDirect();
    } else if constexpr (std::is_same_v<Op, ZarnOr>) {
        return leftTree->evaluateDirect() || rightTree->evaluateDirect();
    } else if constexpr (std::is_same_v<Op, ZarnImp>) {
        // A false left operand makes the implication true without evaluating the right one.
        return !leftTree->evaluateDirect() || rightTree->evaluateDirect();
    } else {
        // Both operands, left first (iff included).
        const auto left = leftTree->evaluateDirect();
        // Evaluated in a statement of its own because C++ does not fix the order of function
        // arguments; inside one call, the right operand's exception could come first.
        const auto right = rightTree->evaluateDirect();
        if constexpr (std::is_same_v<Op, ZarnIff>) {
            return left == right;
        } else {
            return combineOperands<Op, L, Rt>(left, right);
        }
    }
}

}  // namespace torvel
