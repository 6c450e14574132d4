#pragma once

#include "torvel/datastructures/property/CSLFormula.h"

#include <memory>

namespace torvel {

// The connectives, as tags with their printed text.
struct CSLAnd {
    static constexpr const char* op = "&&";
};
struct CSLOr {
    static constexpr const char* op = "||";
};
struct CSLImp {
    static constexpr const char* op = "->";
};
struct CSLIff {
    static constexpr const char* op = "<->";
};
struct CSLNot {
    static constexpr const char* op = "!";
};

// A connective of two state formulas. Both operands are always evaluated,
// the left one first, so that the full pass estimates every probability
// operator below it.
class CSLAbstractBinaryStateFormula : public CSLStateFormula {
public:
    // Takes over both operands; null throws std::invalid_argument.
    CSLAbstractBinaryStateFormula(CSLStateFormula* left, CSLStateFormula* right);

    using CSLStateFormula::clone;
    // A formula of the same connective over the given operands, which it
    // takes over.
    virtual CSLAbstractBinaryStateFormula* clone(CSLStateFormula* left, CSLStateFormula* right) const = 0;

    const std::unique_ptr<CSLStateFormula> left;
    const std::unique_ptr<CSLStateFormula> right;
};

class CSLAbstractUnaryStateFormula : public CSLStateFormula {
public:
    // Takes over the operand; null throws std::invalid_argument.
    explicit CSLAbstractUnaryStateFormula(CSLStateFormula* operand);

    using CSLStateFormula::clone;
    virtual CSLAbstractUnaryStateFormula* clone(CSLStateFormula* operand) const = 0;

    const std::unique_ptr<CSLStateFormula> operand;
};

// Conjunction, disjunction and implication in the strong three-valued
// logic; equivalence is UNDECIDED as soon as one side is.
template <class Op>
class CSLBinaryStateFormula : public CSLAbstractBinaryStateFormula {
public:
    using CSLAbstractBinaryStateFormula::CSLAbstractBinaryStateFormula;

    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    CSLBinaryStateFormula* clone() const override;
    CSLBinaryStateFormula* clone(CSLStateFormula* left, CSLStateFormula* right) const override;
    // "(left op right)"
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;
};

// Negation: TRUE and FALSE swap, UNDECIDED stays.
template <class Op>
class CSLUnaryStateFormula : public CSLAbstractUnaryStateFormula {
public:
    using CSLAbstractUnaryStateFormula::CSLAbstractUnaryStateFormula;

    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    CSLUnaryStateFormula* clone() const override;
    CSLUnaryStateFormula* clone(CSLStateFormula* operand) const override;
    // "(! operand)"
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;
};

extern template class CSLBinaryStateFormula<CSLAnd>;
extern template class CSLBinaryStateFormula<CSLOr>;
extern template class CSLBinaryStateFormula<CSLImp>;
extern template class CSLBinaryStateFormula<CSLIff>;
extern template class CSLUnaryStateFormula<CSLNot>;

}  // namespace torvel
