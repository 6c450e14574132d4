#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <list>
#include <ostream>
#include <string>
#include <utility>

namespace testparts {

// Boolean node that stands in for a comparison or logical operator node:
// prints the text such a node would print ("x >= 2") and evaluates to a
// fixed truth value or to a flag the test controls.
class TestCondition : public torvel::TypedZarnExpressionTree<torvel::ZarnBool> {
public:
    TestCondition(std::string text, bool value) : mText(std::move(text)), mValue(value), mFlag(nullptr) {}
    TestCondition(std::string text, const bool* flag) : mText(std::move(text)), mValue(false), mFlag(flag) {}

    bool evaluateDirect() const override { return mFlag != nullptr ? *mFlag : mValue; }
    std::ostream& printExpression(std::ostream& stream) const override { return stream << mText; }
    TestCondition* clone() const override { return new TestCondition(*this); }
    TestCondition* clone(const std::list<torvel::ZarnExpressionTree*>&) const override { return clone(); }
    // No visitor operation takes this kind of node.
    torvel::ZarnExpressionTree* accept(torvel::ExpressionTreeVisitor*) const override { return nullptr; }

private:
    TestCondition(const TestCondition&) = default;

    std::string mText;
    bool mValue;
    const bool* mFlag;
};

// Stands in for a realised variable: reads a value the test owns and
// changes, and prints its name.
template <class T>
class TestSlot : public torvel::RealisedVariable, public torvel::TypedZarnExpressionTree<T> {
public:
    using AssociatedDataType = typename T::AssociatedDataType;

    TestSlot(std::string name, const AssociatedDataType* slot) : mName(std::move(name)), mSlot(slot) {}

    AssociatedDataType evaluateDirect() const override { return *mSlot; }
    std::ostream& printExpression(std::ostream& stream) const override { return stream << mName; }
    TestSlot* clone() const override { return new TestSlot(mName, mSlot); }
    TestSlot* clone(const std::list<torvel::ZarnExpressionTree*>&) const override { return clone(); }
    torvel::ZarnExpressionTree* accept(torvel::ExpressionTreeVisitor* visitor) const override {
        return visitor->visit(static_cast<const torvel::RealisedVariable*>(this));
    }

private:
    std::string mName;
    const AssociatedDataType* mSlot;
};

}  // namespace testparts
