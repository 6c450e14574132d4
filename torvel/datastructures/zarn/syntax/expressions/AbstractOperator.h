#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"

#include <utility>
#include <vector>

namespace torvel {

struct ZarnBool;
template <class T>
class TypedZarnExpressionTree;

// Abstract views of the operator nodes. Visitors receive them through
// accept and reach the children through the getters, which lend the trees:
// the node keeps owning them.
class AbstractOperator : public virtual ZarnExpressionTree {
public:
    ~AbstractOperator() override;

protected:
    AbstractOperator() = default;
    AbstractOperator(const AbstractOperator&) = default;
    AbstractOperator& operator=(const AbstractOperator&) = default;
};

class BinaryOperator : public AbstractOperator {
public:
    ~BinaryOperator() override;

    virtual ZarnExpressionTree* getLeftTree() const = 0;
    virtual ZarnExpressionTree* getRightTree() const = 0;

protected:
    BinaryOperator() = default;
    BinaryOperator(const BinaryOperator&) = default;
    BinaryOperator& operator=(const BinaryOperator&) = default;
};

class UnaryOperator : public AbstractOperator {
public:
    ~UnaryOperator() override;

    virtual ZarnExpressionTree* getSubTree() const = 0;

protected:
    UnaryOperator() = default;
    UnaryOperator(const UnaryOperator&) = default;
    UnaryOperator& operator=(const UnaryOperator&) = default;
};

class CaseOperator : public AbstractOperator {
public:
    // (condition, value) pairs in the order of the model text.
    using CaseList =
        std::vector<std::pair<TypedZarnExpressionTree<ZarnBool>*, ZarnExpressionTree*>>;

    ~CaseOperator() override;

    // A copy of the pairs; the trees are not copied.
    virtual CaseList getCases() const = 0;
    virtual ZarnExpressionTree* getDefaultTree() const = 0;

protected:
    CaseOperator() = default;
    CaseOperator(const CaseOperator&) = default;
    CaseOperator& operator=(const CaseOperator&) = default;
};

}  // namespace torvel
