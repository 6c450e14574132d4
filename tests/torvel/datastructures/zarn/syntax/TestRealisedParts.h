#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include <ostream>
#include <string>
#include <utility>

namespace testparts {

// Realised equation that prints a fixed text and counts its destructions.
class FakeEquation : public torvel::RealisedTrajectoryEquation {
public:
    FakeEquation(std::string text, int* destroyed = nullptr)
        : mText(std::move(text)), mDestroyed(destroyed) {}
    ~FakeEquation() override {
        if (mDestroyed != nullptr) {
            ++*mDestroyed;
        }
    }
    std::ostream& print(std::ostream& stream) const override { return stream << mText; }
    // Nothing to apply: the modes only print and delete their equations.
    const torvel::RealisedVariable* target() const override { return nullptr; }
    const torvel::ZarnExpressionTree* assignment() const override { return nullptr; }
    const torvel::ValueReferenceSet& refsInAssignment() const override { return mReferences; }
    void applyAssignment() const override {}
    const torvel::RealisedVariable* variable() const override { return nullptr; }
    void applyTime(double) const override {}

private:
    std::string mText;
    int* mDestroyed;
    torvel::ValueReferenceSet mReferences;
};

// Invariant that counts its destructions; it always holds.
class CountedInvariant : public torvel::ZarnLinearExpression {
public:
    explicit CountedInvariant(int* destroyed)
        : ZarnLinearExpression(new torvel::TypedZarnValue<torvel::ZarnBool>(true), {}), mDestroyed(destroyed) {}
    ~CountedInvariant() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

}  // namespace testparts
