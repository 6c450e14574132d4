#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <list>
#include <ostream>

namespace torvel {

class ExpressionTreeVisitor;
class ZarnValue;

// Untyped root of every expression node. Every node kind derives from it
// virtually, so a node has exactly one ZarnExpressionTree part whichever
// path it is reached by. Nodes are heap objects that own their children and
// never change after construction.
class ZarnExpressionTree : public Zarn {
public:
    ~ZarnExpressionTree() override;

    // Prints the node through printExpression; nodes do not override it.
    std::ostream& printZarn(std::ostream& stream) const final;

    // Deep copy, owned by the caller.
    virtual ZarnExpressionTree* clone() const = 0;
    // A node of the same class over the given children, which it takes over;
    // leaves ignore the list and copy themselves.
    virtual ZarnExpressionTree* clone(const std::list<ZarnExpressionTree*>& children) const = 0;
    // The node's value as a new heap object owned by the caller.
    virtual ZarnValue* evaluationResult() const = 0;
    // Calls the visitor's visit operation for this node's kind and returns
    // its result unchanged.
    virtual ZarnExpressionTree* accept(ExpressionTreeVisitor* visitor) const = 0;
    virtual ZarnDataTypeTag type() const = 0;
    virtual std::ostream& printExpression(std::ostream& stream) const = 0;

protected:
    ZarnExpressionTree() = default;
    ZarnExpressionTree(const ZarnExpressionTree&) = default;
    ZarnExpressionTree& operator=(const ZarnExpressionTree&) = default;
};

}  // namespace torvel
