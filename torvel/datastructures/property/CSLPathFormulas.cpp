/*
 * Decides the until and next formulas of a run from the simulator's current time and trace. Each
 * evaluation looks at the present moment only and answers UNDECIDED while later steps may still
 * settle the formula, so the caller has to ask again after each step. Both time bounds are
 * inclusive, and copies keep them unchanged.
 */
#include "torvel/datastructures/property/CSLPathFormulas.h"

#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/datastructures/property/PropertyVisitor.h"

#include <stdexcept>

namespace torvel {

namespace {

CSLStateFormula* required(CSLStateFormula* operand) {
    if (operand == nullptr) {
        throw std::invalid_argument("A path formula needs its operands");
    }
    return operand;
}

}  // namespace

CSLUntilPathFormula::CSLUntilPathFormula(CSLStateFormula* left, CSLStateFormula* right, double lowerBound,
                                         double upperBound)
    : left(left), right(right), lowerBound(lowerBound), upperBound(upperBound) {
    // Both members already own their operands here, so a throw for one null operand still frees
    // the other.
    required(left);
    required(right);
}

CSLResult CSLUntilPathFormula::evaluate(Simulator* simulator, bool quick) const {
    const double time = simulator->currentTime();
    if (time > upperBound) {
        return CSLResult::FALSE;
    }
    if (time < lowerBound) {
        // Before the window opens the right operand cannot count yet, so only a FALSE left operand
        // decides. With bounds [2,5] at time 1, a TRUE or UNDECIDED left operand gives UNDECIDED.
        return left->evaluate(simulator, quick) == CSLResult::FALSE ? CSLResult::FALSE : CSLResult::UNDECIDED;
    }
    // The left operand matters only while the right one is FALSE: its
    // nested estimates are not made otherwise.
    const CSLResult reached = right->evaluate(simulator, quick);
    if (reached == CSLResult::TRUE) {
        return CSLResult::TRUE;
    }
    // With the right operand UNDECIDED the formula may already be fulfilled, so even a FALSE left
    // operand could not refute it.
    if (reached == CSLResult::FALSE && left->evaluate(simulator, quick) == CSLResult::FALSE) {
        return CSLResult::FALSE;
    }
    return CSLResult::UNDECIDED;
}

CSLUntilPathFormula* CSLUntilPathFormula::clone() const {
    std::unique_ptr<CSLStateFormula> leftCopy(left->clone());
    std::unique_ptr<CSLStateFormula> rightCopy(right->clone());
    return new CSLUntilPathFormula(leftCopy.release(), rightCopy.release(), lowerBound, upperBound);
}

CSLUntilPathFormula* CSLUntilPathFormula::clone(CSLStateFormula* newLeft, CSLStateFormula* newRight) const {
    return new CSLUntilPathFormula(newLeft, newRight, lowerBound, upperBound);
}

std::ostream& CSLUntilPathFormula::printFormula(std::ostream& stream) const {
    left->printFormula(stream) << "U[" << lowerBound << ',' << upperBound << ']';
    return right->printFormula(stream);
}

CSLFormula* CSLUntilPathFormula::accept(PropertyVisitor& visitor) const {
    return visitor.visit(this);
}

CSLNextPathFormula::CSLNextPathFormula(CSLStateFormula* operand, double lowerBound, double upperBound)
    : operand(required(operand)), lowerBound(lowerBound), upperBound(upperBound) {}

CSLResult CSLNextPathFormula::evaluate(Simulator* simulator, bool quick) const {
    const double time = simulator->currentTime();
    const SimulationTrace& trace = simulator->trace;
    // Without a discrete step the formula stays open until the time exceeds the upper bound; at
    // exactly that bound a step could still come in time.
    if (trace.firstDiscreteStep == SimulationTrace::noStep) {
        return time > upperBound ? CSLResult::FALSE : CSLResult::UNDECIDED;
    }
    // The formula is evaluated after every step, so it was decided right
    // after the first discrete one; the state there is gone by now.
    if (trace.firstDiscreteStep + 1 != trace.steps.size()) {
        // With the first discrete step at index 2, the trace has 3 steps right after it; at 4 or
        // more the run has moved on.
        return CSLResult::FALSE;
    }
    // The last step is the first discrete one, so the current time is the time at which it
    // happened and must lie in the window.
    if (time < lowerBound || time > upperBound) {
        return CSLResult::FALSE;
    }
    return operand->evaluate(simulator, quick);
}

CSLNextPathFormula* CSLNextPathFormula::clone() const {
    return new CSLNextPathFormula(operand->clone(), lowerBound, upperBound);
}

CSLNextPathFormula* CSLNextPathFormula::clone(CSLStateFormula* newOperand) const {
    return new CSLNextPathFormula(newOperand, lowerBound, upperBound);
}

std::ostream& CSLNextPathFormula::printFormula(std::ostream& stream) const {
    stream << "X[" << lowerBound << ',' << upperBound << ']';
    return operand->printFormula(stream);
}

CSLFormula* CSLNextPathFormula::accept(PropertyVisitor& visitor) const {
    return visitor.visit(this);
}

}  // namespace torvel
