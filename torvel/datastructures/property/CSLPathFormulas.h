#pragma once

#include "torvel/datastructures/property/CSLFormula.h"

#include <memory>

namespace torvel {

// left U[lowerBound, upperBound] right, in model time from the start of the
// run, both ends included: right holds at an evaluation inside the window,
// and left holds at every evaluation before it. Operands are only seen at
// the instants the simulator evaluates the formula.
class CSLUntilPathFormula : public CSLPathFormula {
public:
    // Takes over both operands; null throws std::invalid_argument.
    CSLUntilPathFormula(CSLStateFormula* left, CSLStateFormula* right, double lowerBound, double upperBound);

    // Beyond the window FALSE. Before it, FALSE as soon as left is FALSE.
    // Inside it, TRUE when right is TRUE, otherwise FALSE when left is
    // FALSE; UNDECIDED otherwise.
    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    CSLUntilPathFormula* clone() const override;
    // The same window over the given operands, which it takes over.
    CSLUntilPathFormula* clone(CSLStateFormula* newLeft, CSLStateFormula* newRight) const;
    // "leftU[lower,upper]right"
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;

    const std::unique_ptr<CSLStateFormula> left;
    const std::unique_ptr<CSLStateFormula> right;
    const double lowerBound;
    const double upperBound;
};

// X[lowerBound, upperBound] operand: the first step of the run that changes
// the discrete state (an event or reactivation step) ends inside the window,
// and the operand holds after it.
class CSLNextPathFormula : public CSLPathFormula {
public:
    // Takes over the operand; null throws std::invalid_argument.
    CSLNextPathFormula(CSLStateFormula* operand, double lowerBound, double upperBound);

    // Before the first discrete step UNDECIDED up to the end of the window
    // and FALSE beyond it; right after that step the operand's answer when
    // the step ended inside the window, FALSE otherwise.
    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    CSLNextPathFormula* clone() const override;
    CSLNextPathFormula* clone(CSLStateFormula* newOperand) const;
    // "X[lower,upper]operand"
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;

    const std::unique_ptr<CSLStateFormula> operand;
    const double lowerBound;
    const double upperBound;
};

}  // namespace torvel
