/*
 * Copies an expression tree while replacing its variables and values by what the binder makes of
 * them. Leaves are bound directly, operators are rebuilt from their rebound children, and the
 * result is a new tree, or null if some part could not be bound. Along the way the bound variables
 * gather in references and the error texts in problems. No visit clears these lists, so a second
 * expression adds to them.
 */
#include "torvel/datastructures/zarn/realisation/VariableSubstitutionExpressionVisitor.h"

#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/VariablesToValueReferences.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <log4cplus/logger.h>

#include <list>
#include <memory>

namespace torvel {

namespace {

log4cplus::Logger& substitutionLogger() {
    // A static local is looked up once, at first use, and not during static initialisation.
    static log4cplus::Logger logger = log4cplus::Logger::getInstance("root.constructors.subst");
    return logger;
}

}  // namespace

VariableSubstitutionExpressionVisitor::VariableSubstitutionExpressionVisitor(
    const VariablesToValueReferences* binder)
    : binder(binder) {}

VariableSubstitutionExpressionVisitor::~VariableSubstitutionExpressionVisitor() = default;

ZarnExpressionTree* VariableSubstitutionExpressionVisitor::visit(const ZarnVariable* variable) {
    std::string problem;
    RealisedVariable* bound = binder->substituteVariable(variable, &problem);
    // A failed binding is recorded as null too; an enclosing operator cuts it off again, a lone
    // variable leaves it in the list.
    references.push_back(bound);
    if (bound == nullptr) {
        problems.push_back(problem);
    }
    return bound;
}

ZarnExpressionTree* VariableSubstitutionExpressionVisitor::visit(const ZarnValue* value) {
    std::string problem;
    ZarnValue* bound = binder->substituteValue(value, &problem);
    if (bound == nullptr) {
        problems.push_back(problem);
    }
    return bound;
}

ZarnExpressionTree* VariableSubstitutionExpressionVisitor::visit(const BinaryOperator* node) {
    return rebuild(node, {node->getLeftTree(), node->getRightTree()});
}

ZarnExpressionTree* VariableSubstitutionExpressionVisitor::visit(const UnaryOperator* node) {
    return rebuild(node, {node->getSubTree()});
}

ZarnExpressionTree* VariableSubstitutionExpressionVisitor::visit(const CaseOperator* node) {
    std::vector<const ZarnExpressionTree*> children;
    // Conditions and values alternate and the default comes last, so two cases give five children.
    // The clone of the node receives them in this order, so it must read them the same way.
    for (const auto& [condition, value] : node->getCases()) {
        children.push_back(condition);
        children.push_back(value);
    }
    children.push_back(node->getDefaultTree());
    return rebuild(node, children);
}

ZarnExpressionTree* VariableSubstitutionExpressionVisitor::visit(const RealisedVariable* variable) {
    logMessage(substitutionLogger(), log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__, [](std::ostream& message) {
        message << "This is strange, we want to replace variables with value references, why is there "
                   "already a value reference here?";
    });
    return variable->clone();
}

template <class Node>
ZarnExpressionTree* VariableSubstitutionExpressionVisitor::rebuild(
    const Node* node, const std::vector<const ZarnExpressionTree*>& children) {
    // Marks where this node's leaves begin. In x + (y + z) with z unbound, the inner node starts
    // at 1 and cuts the list from 3 back to 1, then the outer one cuts it to 0, leaving one
    // problem.
    const std::size_t referencesBefore = references.size();
    std::vector<std::unique_ptr<ZarnExpressionTree>> rebound;
    bool complete = true;
    try {
        for (const ZarnExpressionTree* child : children) {
            if (child == nullptr) {
                problems.push_back("An operator lacks an operand");
            }
            rebound.emplace_back(child != nullptr ? child->accept(this) : nullptr);
            // Children after a failed one are still visited, so a + b with both unbound reports
            // two problems in one pass.
            complete = complete && rebound.back() != nullptr;
        }
        if (complete) {
            // The node takes the children over, and deletes them should it
            // refuse them.
            const std::list<ZarnExpressionTree*> adopted = [&] {
                std::list<ZarnExpressionTree*> list;
                for (const auto& tree : rebound) {
                    list.push_back(tree.get());
                }
                return list;
            }();
            // Released only once the list is complete: should building it throw, the unique_ptrs
            // still free the children.
            for (auto& tree : rebound) {
                tree.release();
            }
            return node->clone(adopted);
        }
    } catch (...) {
        // The children still held in rebound are freed during unwinding, so their leaves must not
        // stay in references. The problems found so far are kept.
        references.resize(referencesBefore);
        throw;
    }
    // The leaves made for this node die with its subtrees.
    references.resize(referencesBefore);
    return nullptr;
}

}  // namespace torvel
