#pragma once

#include "torvel/datastructures/property/CSLFormula.h"

#include <memory>

namespace torvel {

class FlatCondition;
struct ZarnBool;
template <class T>
class TypedZarnExpressionTree;

class CSLTrue : public CSLStateFormula {
public:
    CSLTrue() = default;

    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    bool quickPassSuffices() const override { return true; }
    CSLTrue* clone() const override;
    // "true"
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;
};

class CSLFalse : public CSLStateFormula {
public:
    CSLFalse() = default;

    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    bool quickPassSuffices() const override { return true; }
    CSLFalse* clone() const override;
    // "false"
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;
};

// A boolean expression over the model's variables, TRUE or FALSE in the
// current valuation and never UNDECIDED. Its variables must be bound to the
// value slots of the simulator's realisation before it is evaluated.
class CSLPropositionStateFormula : public CSLStateFormula {
public:
    // Takes over the expression. A proposition whose expression could not
    // be bound has none; evaluating it throws std::logic_error.
    explicit CSLPropositionStateFormula(TypedZarnExpressionTree<ZarnBool>* expression);
    ~CSLPropositionStateFormula() override;

    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    bool quickPassSuffices() const override { return true; }
    CSLPropositionStateFormula* clone() const override;
    // A proposition over the given expression, which it takes over.
    CSLPropositionStateFormula* clone(TypedZarnExpressionTree<ZarnBool>* newExpression) const;
    // The expression as the model language writes it.
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;

    const std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> expression;

private:
    // The expression's flat form when it reads value slots (a bound
    // proposition); null otherwise.
    const std::unique_ptr<FlatCondition> flat;
};

// P[comparison bound] pathFormula: the probability that the path formula
// holds from the current state on, estimated by the simulator in the full
// pass and compared with the bound. The quick pass leaves it UNDECIDED.
class CSLProbabilityStateFormula : public CSLStateFormula {
public:
    // Comparisons other than these four never hold and print "??".
    enum Operator : int { Less = 0, LessOrEqual = 1, Greater = 2, GreaterOrEqual = 3 };

    // Estimates within this distance of the bound count as lying on it.
    static constexpr double margin = 5e-7;

    // Takes over the path formula; null throws std::invalid_argument.
    CSLProbabilityStateFormula(CSLPathFormula* pathFormula, double bound, Operator comparison);

    CSLResult evaluate(Simulator* simulator, bool quick) const override;
    CSLProbabilityStateFormula* clone() const override;
    // The same bound and comparison over the given path formula, which it
    // takes over.
    CSLProbabilityStateFormula* clone(CSLPathFormula* newPathFormula) const;
    // "P[>=0.95]" and the path formula; the bound with two significant
    // digits.
    std::ostream& printFormula(std::ostream& stream) const override;
    CSLFormula* accept(PropertyVisitor& visitor) const override;

    // Whether an estimate meets the bound: the strict comparisons need it
    // beyond the bound by more than the margin, the others accept it within
    // the margin on the wrong side.
    bool accepts(double estimate) const;

    const std::unique_ptr<CSLPathFormula> pathFormula;
    const double bound;
    const Operator comparison;
};

}  // namespace torvel
