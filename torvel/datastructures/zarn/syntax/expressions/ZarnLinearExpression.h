#pragma once

#include "torvel/algorithms/parser/OperatorType.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"
#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <ostream>
#include <vector>

namespace torvel {

// The value of an expression as a real number: reals as they are, other
// types converted to real (a refused conversion throws std::invalid_argument).
double getDoubleValue(const ZarnExpressionTree* tree);

// Reads a tree as getDoubleValue does, with the tree's typed form looked up
// once instead of at every read. The tree is not owned.
class RealReader {
public:
    explicit RealReader(const ZarnExpressionTree* tree);

    double operator()() const { return read(tree, typed); }

private:
    const ZarnExpressionTree* tree;
    const void* typed;  // the tree as TypedZarnExpressionTree of its type; null when not
    double (*read)(const ZarnExpressionTree* tree, const void* typed);
};

// One summand `factor * variable` of a linear constraint. The trees belong to
// the constraint holding the term.
class Term {
public:
    Term(ZarnExpressionTree* value, ZarnExpressionTree* rate, ZarnExpressionTree* factor)
        : value(value), rate(rate), factor(factor), readValue(value), readRate(rate), readFactor(factor) {}

    // "value * factor"; the rate is not shown.
    std::ostream& print(std::ostream& stream) const;

    ZarnExpressionTree* value;   // the variable's current value
    ZarnExpressionTree* rate;    // the variable's current derivative
    ZarnExpressionTree* factor;  // the constant factor
    RealReader readValue;
    RealReader readRate;
    RealReader readFactor;
};

// Linear constraint `sum of terms  op  constant` with op one of the six
// comparisons.
class LinExp {
public:
    // Takes over `constant`. An operator that is not a comparison throws
    // std::invalid_argument (the constant is deleted then).
    LinExp(ZarnExpressionTree* constant, parser::OperatorType operatorType);
    ~LinExp();
    LinExp(const LinExp&) = delete;
    LinExp& operator=(const LinExp&) = delete;

    // Appends a term and takes over its three trees.
    void addTerm(ZarnExpressionTree* value, ZarnExpressionTree* rate, ZarnExpressionTree* factor);
    // "t1 + t2 <= constant"
    std::ostream& print(std::ostream& stream) const;

    std::vector<Term> terms;
    ZarnExpressionTree* constant;
    RealReader readConstant;
    parser::OperatorType operatorType;
};

// One disjunct of a guard: an optional boolean condition and a conjunction of
// linear constraints. The time interval of the constraints is cached until
// the cache is invalidated; the condition is evaluated on every request.
class Clause {
public:
    // Takes over `condition`; null counts as true.
    explicit Clause(TypedZarnExpressionTree<ZarnBool>* condition);
    ~Clause();
    Clause(const Clause&) = delete;
    Clause& operator=(const Clause&) = delete;

    // Appends a constraint and takes it over.
    void addExpr(LinExp* expression);
    // The moments from now at which the clause holds while only time passes.
    TimeInterval holdsWhile() const;
    // "c1 and c2 and condition"
    std::ostream& print(std::ostream& stream) const;

    TypedZarnExpressionTree<ZarnBool>* condition;
    std::vector<LinExp*> expressions;
    mutable TimeInterval cache;
    mutable bool cacheValid;
};

// Guard of a transition or invariant of a mode. It holds the condition twice:
// as a boolean tree that says whether it holds now, and as a disjunction of
// clauses from which the time intervals from now during which it keeps
// holding are computed. Realised guards and invariants are evaluated by the
// worker that owns them; the caches change inside const operations.
class ZarnLinearExpression : public Zarn {
public:
    // Takes over the tree and the clauses.
    ZarnLinearExpression(TypedZarnExpressionTree<ZarnBool>* expression,
                         const std::vector<Clause*>& clauses);
    ~ZarnLinearExpression() override;
    ZarnLinearExpression(const ZarnLinearExpression&) = delete;
    ZarnLinearExpression& operator=(const ZarnLinearExpression&) = delete;

    bool holds() const;
    TimeInterval holdsWhile() const;
    bool isSimple() const { return simple; }
    // Clause caches are recomputed on their next request.
    void invalidateCache() const;
    // Moves the valid clause caches along by the time that has passed.
    void offsetCache(double elapsed) const;
    // The boolean expression.
    std::ostream& printZarn(std::ostream& stream) const override;

    TypedZarnExpressionTree<ZarnBool>* expression;
    std::vector<Clause*> clauses;
    // No clause has a linear constraint: the answer follows from holds().
    const bool simple;
};

}  // namespace torvel
