#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "TestNodes.h"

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

private:
    std::string mText;
    int* mDestroyed;
};

// Invariant over a fixed-text condition that counts its destructions.
class FakeInvariant : public torvel::ZarnLinearExpression {
public:
    FakeInvariant(std::string text, int* destroyed = nullptr)
        : ZarnLinearExpression(new TestCondition(std::move(text), true), {}), mDestroyed(destroyed) {}
    ~FakeInvariant() override {
        if (mDestroyed != nullptr) {
            ++*mDestroyed;
        }
    }

private:
    int* mDestroyed;
};

}  // namespace testparts
