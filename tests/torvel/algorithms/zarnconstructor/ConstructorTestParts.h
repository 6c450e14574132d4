/*
 * Helpers shared by tests of the expression constructors: they turn numbers into type tags, make
 * variable leaves, print trees and list the operands of an operator. The operands are found by
 * sending a small visitor through accept(), so no node has to be cast. UntypedNode stands for an
 * operand whose type is not a real value type.
 */
#pragma once

#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"
#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <array>
#include <list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace testparts {

using TreePtr = std::unique_ptr<torvel::ZarnExpressionTree>;

// The keywords of the value types by tag, as the language writes them.
inline const std::array<std::string, 8> kTypeKeywords = {"bool",  "real", "int",      "continuous",
                                                         "clock", "enum", "interval", "mode"};

// Nothing checks the range, which is what lets UntypedNode carry a number that is no value type.
inline torvel::ZarnDataTypeTag tagOf(unsigned int number) {
    return static_cast<torvel::ZarnDataTypeTag>(number);
}

// A variable leaf of the tag's value type, made by the constructor family.
inline TreePtr operand(unsigned int tag, const std::string& name) {
    return TreePtr(torvel::ZarnExpressionConstructor::expressionVariable(tagOf(tag), name));
}

inline std::string printed(const torvel::ZarnExpressionTree& tree) {
    std::ostringstream text;
    tree.printExpression(text);
    return text.str();
}

// The children an operator node lends to visitors, in order; empty for
// other nodes.
inline std::vector<const torvel::ZarnExpressionTree*> childrenOf(
    const torvel::ZarnExpressionTree& tree) {
    // Collects the operands as a side effect. The visit methods return null because the caller
    // ignores the result of accept().
    class Children : public torvel::ExpressionTreeVisitor {
    public:
        using Tree = torvel::ZarnExpressionTree;
        Tree* visit(const torvel::ZarnVariable*) override { return nullptr; }
        Tree* visit(const torvel::ZarnValue*) override { return nullptr; }
        Tree* visit(const torvel::BinaryOperator* node) override {
            // Left comes before right, so callers can compare positions. The pointers are borrowed
            // from the tree and are valid only as long as it lives.
            found = {node->getLeftTree(), node->getRightTree()};
            return nullptr;
        }
        Tree* visit(const torvel::UnaryOperator* node) override {
            found = {node->getSubTree()};
            return nullptr;
        }
        // A case operator gives an empty list, just as variables and values do.
        Tree* visit(const torvel::CaseOperator*) override { return nullptr; }
        Tree* visit(const torvel::RealisedVariable*) override { return nullptr; }
        std::vector<const Tree*> found;
    } children;
    tree.accept(&children);
    return children.found;
}

// A node that reports a number outside the value-type tags.
class UntypedNode : public torvel::ZarnExpressionTree {
public:
    explicit UntypedNode(unsigned int tag) : mTag(tagOf(tag)) {}
    UntypedNode* clone() const override { return new UntypedNode(mTag); }
    // The given operands are ignored, since this node has no place for any; the copy keeps only
    // the tag.
    UntypedNode* clone(const std::list<ZarnExpressionTree*>&) const override { return clone(); }
    torvel::ZarnValue* evaluationResult() const override { return nullptr; }
    // Does not call the visitor, so childrenOf() gives an empty list for this node.
    ZarnExpressionTree* accept(torvel::ExpressionTreeVisitor*) const override { return nullptr; }
    torvel::ZarnDataTypeTag type() const override { return mTag; }
    std::ostream& printExpression(std::ostream& stream) const override {
        return stream << "untyped";
    }

private:
    torvel::ZarnDataTypeTag mTag;
};

}  // namespace testparts
