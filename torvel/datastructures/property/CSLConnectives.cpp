/*
 * Implements the logical connectives of state formulas over three-valued answers. A formula
 * evaluates its operands with the same simulator and `quick` flag, then passes the answers to the
 * `combine` specialisation of its tag, which alone holds the truth table. Copying and printing
 * recurse through the operands in the same way, while visiting hands over only the formula itself.
 */
#include "torvel/datastructures/property/CSLConnectives.h"

#include "torvel/datastructures/property/PropertyVisitor.h"

#include <stdexcept>

namespace torvel {

namespace {

CSLStateFormula* required(CSLStateFormula* operand) {
    if (operand == nullptr) {
        throw std::invalid_argument("A connective needs its operands");
    }
    return operand;
}

constexpr CSLResult T = CSLResult::TRUE;
constexpr CSLResult F = CSLResult::FALSE;
constexpr CSLResult U = CSLResult::UNDECIDED;

// Declared without a body, so a connective that lacks its own specialisation cannot be built.
template <class Op>
CSLResult combine(CSLResult left, CSLResult right);

template <>
CSLResult combine<CSLAnd>(CSLResult left, CSLResult right) {
    // One FALSE decides the conjunction even beside UNDECIDED; TRUE with UNDECIDED stays
    // UNDECIDED.
    if (left == F || right == F) {
        return F;
    }
    return left == U || right == U ? U : T;
}

template <>
CSLResult combine<CSLOr>(CSLResult left, CSLResult right) {
    if (left == T || right == T) {
        return T;
    }
    return left == U || right == U ? U : F;
}

template <>
CSLResult combine<CSLImp>(CSLResult left, CSLResult right) {
    // A FALSE premise or a TRUE conclusion settles the implication whatever the other side says.
    // UNDECIDED -> TRUE is thus TRUE, but UNDECIDED -> FALSE stays UNDECIDED.
    if (left == F || right == T) {
        return T;
    }
    return left == U || right == U ? U : F;
}

template <>
CSLResult combine<CSLIff>(CSLResult left, CSLResult right) {
    // Tested before the comparison, since two UNDECIDED sides are equal as values but need not
    // agree once decided.
    if (left == U || right == U) {
        return U;
    }
    return left == right ? T : F;
}

template <class Op>
CSLResult combine(CSLResult operand);

template <>
CSLResult combine<CSLNot>(CSLResult operand) {
    if (operand == U) {
        return U;
    }
    return operand == T ? F : T;
}

}  // namespace

CSLAbstractBinaryStateFormula::CSLAbstractBinaryStateFormula(CSLStateFormula* left, CSLStateFormula* right)
    : left(left), right(right) {
    // Owned from here on, also when one of them is missing.
    required(left);
    required(right);
}

CSLAbstractUnaryStateFormula::CSLAbstractUnaryStateFormula(CSLStateFormula* operand) : operand(operand) {
    required(operand);
}

template <class Op>
CSLResult CSLBinaryStateFormula<Op>::evaluate(Simulator* simulator, bool quick) const {
    // Kept in a variable because C++ leaves the order of function arguments open; the left operand
    // must run first. The right one runs even if this answer already decides the result.
    const CSLResult first = left->evaluate(simulator, quick);
    return combine<Op>(first, right->evaluate(simulator, quick));
}

template <class Op>
CSLBinaryStateFormula<Op>* CSLBinaryStateFormula<Op>::clone() const {
    // The copies have owners until both exist, so the left one is freed if cloning the right one
    // throws.
    std::unique_ptr<CSLStateFormula> leftCopy(left->clone());
    std::unique_ptr<CSLStateFormula> rightCopy(right->clone());
    return new CSLBinaryStateFormula(leftCopy.release(), rightCopy.release());
}

template <class Op>
CSLBinaryStateFormula<Op>* CSLBinaryStateFormula<Op>::clone(CSLStateFormula* newLeft,
                                                            CSLStateFormula* newRight) const {
    return new CSLBinaryStateFormula(newLeft, newRight);
}

template <class Op>
std::ostream& CSLBinaryStateFormula<Op>::printFormula(std::ostream& stream) const {
    stream << '(';
    left->printFormula(stream) << ' ' << Op::op << ' ';
    return right->printFormula(stream) << ')';
}

template <class Op>
CSLFormula* CSLBinaryStateFormula<Op>::accept(PropertyVisitor& visitor) const {
    // The cast picks the visit overload of the abstract class, so a visitor handles the binary
    // connectives in one place.
    return visitor.visit(static_cast<const CSLAbstractBinaryStateFormula*>(this));
}

template <class Op>
CSLResult CSLUnaryStateFormula<Op>::evaluate(Simulator* simulator, bool quick) const {
    return combine<Op>(operand->evaluate(simulator, quick));
}

template <class Op>
CSLUnaryStateFormula<Op>* CSLUnaryStateFormula<Op>::clone() const {
    return new CSLUnaryStateFormula(operand->clone());
}

template <class Op>
CSLUnaryStateFormula<Op>* CSLUnaryStateFormula<Op>::clone(CSLStateFormula* newOperand) const {
    return new CSLUnaryStateFormula(newOperand);
}

template <class Op>
std::ostream& CSLUnaryStateFormula<Op>::printFormula(std::ostream& stream) const {
    stream << '(' << Op::op << ' ';
    return operand->printFormula(stream) << ')';
}

template <class Op>
CSLFormula* CSLUnaryStateFormula<Op>::accept(PropertyVisitor& visitor) const {
    return visitor.visit(static_cast<const CSLAbstractUnaryStateFormula*>(this));
}

// The member bodies are visible only here, so other sources link against these instantiations. A
// new connective needs a line here, its extern line in the header and a `combine` specialisation.
template class CSLBinaryStateFormula<CSLAnd>;
template class CSLBinaryStateFormula<CSLOr>;
template class CSLBinaryStateFormula<CSLImp>;
template class CSLBinaryStateFormula<CSLIff>;
template class CSLUnaryStateFormula<CSLNot>;

}  // namespace torvel
