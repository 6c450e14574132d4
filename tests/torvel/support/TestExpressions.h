#pragma once

// Expressions, guards and invariants of test models, built the way the model
// reader builds them: leaves and operator nodes come from the expression
// constructor family, mode literals are placeholders named by their text.
//
//   using namespace testmodel;
//   Expr e = intVar("n") + 1;                  // int n + 1
//   Expr c = clockVar("c") >= 3 && !boolVar("busy");
//   Expr m = modeVar("mode") == modeLit("pump.state:on");
//   LinearGuard g = guard(clockVar("c"), ">=", 3);   // tree c >= 3 and the clause c * 1 >= 3
//   g.require(continuousVar("x"), "<", 2.5).orElse().condition(boolVar("stop"));

#include "torvel/algorithms/parser/OperatorType.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torvel {
class ZarnExpressionTree;
class ZarnLinearExpression;
}  // namespace torvel

namespace testmodel {

// One expression tree, owned; copies are deep. An empty Expr stands for "no
// expression" (a data element without default, say).
class Expr {
public:
    Expr();
    // Constants: an int, an int from a long, a real.
    Expr(int value);     // NOLINT: constants read best without a wrapper
    Expr(long value);    // NOLINT
    Expr(double value);  // NOLINT
    // Takes over the tree.
    explicit Expr(torvel::ZarnExpressionTree* tree);
    Expr(const Expr& other);
    Expr& operator=(const Expr& other);
    Expr(Expr&&) noexcept;
    Expr& operator=(Expr&&) noexcept;
    ~Expr();

    bool empty() const { return tree == nullptr; }
    torvel::ZarnDataTypeTag type() const;
    const torvel::ZarnExpressionTree* get() const { return tree.get(); }
    // Hands the tree over; the Expr is empty afterwards.
    torvel::ZarnExpressionTree* release() { return tree.release(); }
    // A deep copy of the tree, owned by the caller; null when empty.
    torvel::ZarnExpressionTree* copy() const;

private:
    std::unique_ptr<torvel::ZarnExpressionTree> tree;
};

// Variables of each type, named as written ("x", "sub.x").
Expr var(torvel::ZarnDataTypeTag type, const std::string& name);
Expr boolVar(const std::string& name);
Expr intVar(const std::string& name);
Expr realVar(const std::string& name);
Expr continuousVar(const std::string& name);
Expr clockVar(const std::string& name);
Expr enumVar(const std::string& name);
Expr intervalVar(const std::string& name);
Expr modeVar(const std::string& name);

// Constants of each type.
Expr lit(bool value);
// A number of any numeric type (an int or interval one is truncated).
Expr num(torvel::ZarnDataTypeTag type, double value);
Expr enumLit(const std::string& text);
// A mode literal as the reader leaves it: "pump.state:on", "mode:on", "on".
Expr modeLit(const std::string& text);

// Operators; operand types the language refuses throw std::invalid_argument.
Expr operator+(Expr left, Expr right);
Expr operator-(Expr left, Expr right);
Expr operator*(Expr left, Expr right);
Expr operator/(Expr left, Expr right);
Expr mod(Expr left, Expr right);
Expr operator-(Expr operand);
Expr operator<(Expr left, Expr right);
Expr operator<=(Expr left, Expr right);
Expr operator>(Expr left, Expr right);
Expr operator>=(Expr left, Expr right);
Expr operator==(Expr left, Expr right);
Expr operator!=(Expr left, Expr right);
Expr operator&&(Expr left, Expr right);
Expr operator||(Expr left, Expr right);
Expr imp(Expr left, Expr right);
Expr iff(Expr left, Expr right);
Expr operator!(Expr operand);
// The comparison of a model-file code ("<", "<=", ">", ">=", "=", "!=").
Expr compare(Expr left, const std::string& op, Expr right);
// case c1 : v1; ... otherwise fallback end, of the given result type.
Expr caseOf(torvel::ZarnDataTypeTag type, std::vector<std::pair<Expr, Expr>> cases, Expr fallback);

// A guard or invariant in both of its forms: the boolean tree, and clauses
// of linear constraints over clocks and continuous variables, each term
// naming its variable twice (value and rate), as the model reader makes
// them. The guard holds when one clause holds, a clause when all its
// constraints and its condition hold.
class LinearGuard {
public:
    // Adds `variable op bound` to the current clause.
    LinearGuard& require(Expr variable, const std::string& op, Expr bound);
    // Adds `f1 * v1 + f2 * v2 + ... op bound`.
    LinearGuard& require(std::vector<std::pair<long, Expr>> terms, const std::string& op, Expr bound);
    // Adds a boolean condition to the current clause (one per clause).
    LinearGuard& condition(Expr condition);
    // Starts the next clause.
    LinearGuard& orElse();

    bool empty() const { return clauses.empty(); }
    // A new guard, owned by the caller; null when empty.
    torvel::ZarnLinearExpression* build() const;

private:
    struct Constraint {
        std::vector<std::pair<long, Expr>> terms;
        torvel::parser::OperatorType op;
        Expr bound;
    };
    struct ClauseSpec {
        std::vector<Constraint> constraints;
        Expr condition;
    };
    ClauseSpec& current();

    std::vector<ClauseSpec> clauses;
};

// A guard of one constraint, or of one condition.
LinearGuard guard(Expr variable, const std::string& op, Expr bound);
LinearGuard guard(Expr condition);

}  // namespace testmodel
