#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"

#include <cstddef>
#include <string>
#include <vector>

namespace torvel {

class RealisedVariable;
class VariablesToValueReferences;

// Rebuilds a syntax expression tree with its variables bound by the binder:
// a tree is rebound by letting it accept the visitor, and each visit returns
// a new tree owned by the caller. The syntax nodes are only read.
//
// A leaf that does not bind yields null, and so does every node above it:
// such a node is not rebuilt, the subtrees already made for it are deleted
// and their variables leave the reference list. The other children of the
// node are still visited, so every name of the tree that does not bind is
// reported. Callers refuse a null result.
class VariableSubstitutionExpressionVisitor : public ExpressionTreeVisitor {
public:
    explicit VariableSubstitutionExpressionVisitor(const VariablesToValueReferences* binder);
    ~VariableSubstitutionExpressionVisitor() override;

    ZarnExpressionTree* visit(const ZarnVariable* variable) override;
    ZarnExpressionTree* visit(const ZarnValue* value) override;
    // Left tree first, then the right one.
    ZarnExpressionTree* visit(const BinaryOperator* node) override;
    ZarnExpressionTree* visit(const UnaryOperator* node) override;
    // Condition and value of each case in order, then the default.
    ZarnExpressionTree* visit(const CaseOperator* node) override;
    // A syntax tree holds no realised variables; a copy, with a WARN.
    ZarnExpressionTree* visit(const RealisedVariable* variable) override;

    // The realised variables made for the variable leaves of the trees
    // rebuilt so far, in visiting order; null for a leaf that did not bind.
    // They belong to the rebuilt trees.
    std::vector<RealisedVariable*> getReferences() const { return references; }
    // Why each leaf that did not bind did not, in visiting order.
    const std::vector<std::string>& getProblems() const { return problems; }

    const VariablesToValueReferences* binder;
    std::vector<RealisedVariable*> references;

private:
    // Rebuilds `node` over its rebound children, or gives null when one of
    // them did not bind.
    template <class Node>
    ZarnExpressionTree* rebuild(const Node* node, const std::vector<const ZarnExpressionTree*>& children);

    std::vector<std::string> problems;
};

}  // namespace torvel
