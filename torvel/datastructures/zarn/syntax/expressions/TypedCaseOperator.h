#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <list>
#include <ostream>

namespace torvel {

// Case expression of value type T: the value of the first case whose
// condition holds, else the default. Value and default trees may have any
// value type; the selected one is converted to T when it is evaluated. The
// node owns all its trees.
template <class T>
class TypedCaseOperator : public TypedZarnExpressionTree<T>, public CaseOperator {
public:
    using AssociatedDataType = typename T::AssociatedDataType;

    // Takes over every tree; nothing is checked.
    TypedCaseOperator(CaseList cases, ZarnExpressionTree* defaultTree);
    TypedCaseOperator(const TypedCaseOperator&) = delete;
    TypedCaseOperator& operator=(const TypedCaseOperator&) = delete;
    ~TypedCaseOperator() override;

    TypedCaseOperator* clone() const override;
    // A node over c1, x1, ..., cn, xn, d, which it takes over. A list of
    // even length, with a missing tree, a tree given twice or a condition
    // that is not a bool tree is refused with std::invalid_argument, after
    // the given trees have been deleted.
    TypedCaseOperator* clone(const std::list<ZarnExpressionTree*>& children) const override;
    ZarnExpressionTree* accept(ExpressionTreeVisitor* visitor) const override;
    // "case c1 : x1; c2 : x2 otherwise d end"
    std::ostream& printExpression(std::ostream& stream) const override;
    // Throws std::invalid_argument when the selected value does not
    // convert to T.
    AssociatedDataType evaluateDirect() const override;

    CaseList getCases() const override { return cases; }
    ZarnExpressionTree* getDefaultTree() const override { return defaultTree; }

private:
    CaseList cases;
    ZarnExpressionTree* defaultTree;
};

#define TORVEL_EXTERN_CASE_NODE(T) extern template class TypedCaseOperator<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_CASE_NODE)
#undef TORVEL_EXTERN_CASE_NODE

}  // namespace torvel
