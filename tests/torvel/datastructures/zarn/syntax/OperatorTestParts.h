#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testparts {

// What probes report: "eval x" when evaluated, "delete x" when destroyed.
using Journal = std::vector<std::string>;

// Leaf of value type T that records its evaluations and destruction in a
// journal and can be told to throw when evaluated. It visits as a realised
// variable, the leaf kind that evaluates, but has no slot, store or part.
template <class T>
class Probe : public torvel::RealisedVariable, public torvel::TypedZarnExpressionTree<T> {
public:
    using Raw = typename T::AssociatedDataType;

    Probe(std::string name, Raw value, Journal* journal = nullptr, bool throws = false)
        : RealisedVariable(nullptr, 0, nullptr),
          mName(std::move(name)),
          mValue(std::move(value)),
          mJournal(journal),
          mThrows(throws) {}
    ~Probe() override { note("delete "); }

    Raw evaluateDirect() const override {
        note("eval ");
        if (mThrows) {
            throw std::runtime_error("probe " + mName);
        }
        return mValue;
    }
    Probe* clone() const override { return new Probe(mName + "'", mValue, mJournal, mThrows); }
    Probe* clone(const std::list<torvel::ZarnExpressionTree*>&) const override { return clone(); }
    torvel::ZarnExpressionTree* accept(torvel::ExpressionTreeVisitor* visitor) const override {
        return visitor->visit(static_cast<const torvel::RealisedVariable*>(this));
    }
    std::ostream& printExpression(std::ostream& stream) const override { return stream << mName; }

private:
    void note(const char* what) const {
        if (mJournal != nullptr) {
            mJournal->push_back(what + mName);
        }
    }

    std::string mName;
    Raw mValue;
    Journal* mJournal;
    bool mThrows;
};

// A leaf that throws when evaluated.
template <class T>
Probe<T>* failing(const std::string& name, Journal* journal = nullptr) {
    return new Probe<T>(name, typename T::AssociatedDataType(T::DefaultValue), journal, true);
}

template <class T>
torvel::TypedZarnValue<T>* constant(typename T::AssociatedDataType value) {
    return new torvel::TypedZarnValue<T>(std::move(value));
}

// Raw value of a tree, through the typed interface.
template <class T>
typename T::AssociatedDataType valueOf(const torvel::TypedZarnExpressionTree<T>& tree) {
    return tree.evaluateDirect();
}

template <class Tree>
std::string printed(const Tree& tree) {
    std::ostringstream text;
    tree.printExpression(text);
    return text.str();
}

// Rebuilds a tree from the leaves upwards the way the realisation does:
// leaves are copied (a probe's copy carries a "'"), operator nodes visit
// their children in order and are rebuilt over the results with clone(list).
class RebuildingVisitor : public torvel::ExpressionTreeVisitor {
public:
    using Tree = torvel::ZarnExpressionTree;

    Tree* visit(const torvel::ZarnVariable* node) override { return node->clone(); }
    Tree* visit(const torvel::ZarnValue* node) override { return node->clone(); }
    Tree* visit(const torvel::RealisedVariable* node) override { return node->clone(); }
    Tree* visit(const torvel::BinaryOperator* node) override {
        std::list<Tree*> children;
        children.push_back(node->getLeftTree()->accept(this));
        children.push_back(node->getRightTree()->accept(this));
        return node->clone(children);
    }
    Tree* visit(const torvel::UnaryOperator* node) override {
        return node->clone(std::list<Tree*>{node->getSubTree()->accept(this)});
    }
    Tree* visit(const torvel::CaseOperator* node) override {
        std::list<Tree*> children;
        for (const auto& [condition, value] : node->getCases()) {
            children.push_back(condition->accept(this));
            children.push_back(value->accept(this));
        }
        children.push_back(node->getDefaultTree()->accept(this));
        return node->clone(children);
    }
};

// Rebuilds `node` over `children`, which must be refused with
// std::invalid_argument; gives the sorted journal (the given trees are
// deleted) and the message.
template <class Node>
std::pair<Journal, std::string> refusedRebuild(
    const Node& node, const std::list<torvel::ZarnExpressionTree*>& children, Journal& journal) {
    journal.clear();
    std::string message;
    try {
        std::unique_ptr<torvel::ZarnExpressionTree>(node.clone(children));
        ADD_FAILURE() << "rebuild accepted the list";
    } catch (const std::invalid_argument& error) {
        message = error.what();
    }
    std::sort(journal.begin(), journal.end());
    return {journal, message};
}

}  // namespace testparts
