#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <list>
#include <ostream>
#include <string>
#include <utility>

namespace testparts {

// Stands in for a realised variable, which this library cannot make: reads
// a value the test owns and changes, and prints its name. It has no slot,
// no store and no part of its own.
template <class T>
class TestSlot : public torvel::RealisedVariable, public torvel::TypedZarnExpressionTree<T> {
public:
    using AssociatedDataType = typename T::AssociatedDataType;

    TestSlot(std::string name, const AssociatedDataType* slot)
        : RealisedVariable(nullptr, 0, nullptr), mName(std::move(name)), mSlot(slot) {}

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
