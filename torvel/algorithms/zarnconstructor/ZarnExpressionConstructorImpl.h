#pragma once

// Definitions of the operator members of ZarnExpressionConstructor. Only the
// source files of this directory that compile the operators include it.

#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"
#include "torvel/datastructures/zarn/syntax/expressions/ResultType.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <cassert>
#include <type_traits>

namespace torvel {

// The one dispatch of the family: an operand's tag, read once, names the
// value type T it is taken as (dispatchOnTag; null for a tag above 7), and
// typedOperand<T> casts it. Every node of a value type derives from that
// type's typed tree, so the cast succeeds for each tag a node reports.
template <class T>
TypedZarnExpressionTree<T>* ZarnExpressionConstructor::typedOperand(ZarnExpressionTree* tree) {
    auto* typed = dynamic_cast<TypedZarnExpressionTree<T>*>(tree);
    assert(typed != nullptr && "a node derives from the typed tree of the tag it reports");
    return typed;
}

template <class Op>
ZarnExpressionTree* ZarnExpressionConstructor::expressionTree(ZarnExpressionTree* lhs,
                                                              ZarnExpressionTree* rhs) {
    return dispatchOnTag(lhs->type(), [lhs, rhs](auto left) -> ZarnExpressionTree* {
        using L = typename decltype(left)::type;
        return ZarnExpressionConstructor::expressionTree<Op, L>(typedOperand<L>(lhs), rhs);
    });
}

template <class Op, class LhsType>
ZarnExpressionTree* ZarnExpressionConstructor::expressionTree(TypedZarnExpressionTree<LhsType>* lhs,
                                                              ZarnExpressionTree* rhs) {
    return dispatchOnTag(rhs->type(), [lhs, rhs](auto right) -> ZarnExpressionTree* {
        using R = typename decltype(right)::type;
        return ZarnExpressionConstructor::makeOperator<Op, BinaryResultType<Op, LhsType, R>,
                                                       LhsType, R>(lhs, typedOperand<R>(rhs));
    });
}

template <class Op>
ZarnExpressionTree* ZarnExpressionConstructor::expressionTree(ZarnExpressionTree* operand) {
    return dispatchOnTag(operand->type(), [operand](auto valueType) -> ZarnExpressionTree* {
        using T = typename decltype(valueType)::type;
        return ZarnExpressionConstructor::makeOperator<Op, UnaryResultType<Op, T>, T>(
            typedOperand<T>(operand));
    });
}

template <class Op, class ResultType, class LhsType, class RhsType>
std::enable_if_t<ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
ZarnExpressionConstructor::makeOperator(TypedZarnExpressionTree<LhsType>* lhs,
                                        TypedZarnExpressionTree<RhsType>* rhs) {
    return new TypedBinaryOperator<Op, typename ResultType::type, LhsType, RhsType>(lhs, rhs);
}

template <class Op, class ResultType, class LhsType, class RhsType>
std::enable_if_t<!ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
ZarnExpressionConstructor::makeOperator(TypedZarnExpressionTree<LhsType>*,
                                        TypedZarnExpressionTree<RhsType>*) {
    logUnsupportedTypes(LhsType::op, Op::token, RhsType::op);
    return nullptr;
}

template <class Op, class ResultType, class SubType>
std::enable_if_t<ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
ZarnExpressionConstructor::makeOperator(TypedZarnExpressionTree<SubType>* operand) {
    return new TypedUnaryOperator<Op, typename ResultType::type, SubType>(operand);
}

template <class Op, class ResultType, class SubType>
std::enable_if_t<!ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
ZarnExpressionConstructor::makeOperator(TypedZarnExpressionTree<SubType>*) {
    logUnsupportedTypes(SubType::op, Op::token, {});
    return nullptr;
}

}  // namespace torvel
