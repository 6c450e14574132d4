#pragma once

namespace torvel {

class ZarnExpressionTree;
class ZarnVariable;
class ZarnValue;
class BinaryOperator;
class UnaryOperator;
class CaseOperator;
class RealisedVariable;

// Double dispatch over the node kinds of expression trees. A visitor may keep
// state, so visit is not const; the nodes are only read.
class ExpressionTreeVisitor {
public:
    virtual ~ExpressionTreeVisitor() = default;
    virtual ZarnExpressionTree* visit(const ZarnVariable* variable) = 0;
    virtual ZarnExpressionTree* visit(const ZarnValue* value) = 0;
    virtual ZarnExpressionTree* visit(const BinaryOperator* node) = 0;
    virtual ZarnExpressionTree* visit(const UnaryOperator* node) = 0;
    virtual ZarnExpressionTree* visit(const CaseOperator* node) = 0;
    virtual ZarnExpressionTree* visit(const RealisedVariable* variable) = 0;

protected:
    ExpressionTreeVisitor() = default;
    ExpressionTreeVisitor(const ExpressionTreeVisitor&) = default;
    ExpressionTreeVisitor& operator=(const ExpressionTreeVisitor&) = default;
};

}  // namespace torvel
