/*
 * Builds expression trees and linear guards from C++ operators. An Expr owns one tree and copies
 * it deeply; the operators hand their operands to ZarnExpressionConstructor, which makes the typed
 * node or refuses, and a refusal becomes std::invalid_argument. LinearGuard gathers clauses of
 * constraints and conditions, and build() writes the same guard twice into a ZarnLinearExpression:
 * as one boolean tree and as a list of clauses. Since build() works on copies, a guard can be
 * built repeatedly.
 */
#include "TestExpressions.h"

#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedCaseOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <boost/spirit/home/support/detail/hold_any.hpp>

#include <stdexcept>

namespace testmodel {

using namespace torvel;

namespace {

using Tree = std::unique_ptr<ZarnExpressionTree>;

// Turns the null node of a refused operation into an exception at the operator that caused it,
// before it can end up inside a larger tree.
Expr require(Expr expression, const char* what) {
    if (expression.empty()) {
        throw std::invalid_argument(std::string("The operand types do not admit ") + what);
    }
    return expression;
}

// A node of the constructor family; a refusal leaves the operands here.
template <class Op>
Expr binary(Expr left, Expr right) {
    // The operands stay owned here until a node exists. If the constructor returns null, l and r
    // are freed when require() throws.
    Tree l(left.release());
    Tree r(right.release());
    ZarnExpressionTree* node = ZarnExpressionConstructor::expressionTree<Op>(l.get(), r.get());
    if (node != nullptr) {
        l.release();
        r.release();
    }
    return require(Expr(node), Op::token.data());
}

template <class Op>
Expr unary(Expr operand) {
    Tree o(operand.release());
    ZarnExpressionTree* node = ZarnExpressionConstructor::expressionTree<Op>(o.get());
    if (node != nullptr) {
        o.release();
    }
    return require(Expr(node), Op::token.data());
}

template <class Raw>
Expr constant(ZarnDataTypeTag type, const Raw& value) {
    // The tag and the C++ type stored in hold_any must fit together, because hold_any keeps the
    // exact type it was given: long for int constants, double for real ones.
    return Expr(ZarnExpressionConstructor::expressionTree(type, boost::spirit::hold_any(value)));
}

// Equality is written "=", so "==" is rejected like any unknown text.
parser::OperatorType operatorCode(const std::string& op) {
    static const std::pair<const char*, parser::OperatorType> kCodes[] = {
        {"<", parser::LessThan},   {"<=", parser::LessOrEqual}, {">", parser::GreaterThan},
        {">=", parser::GreaterOrEqual}, {"=", parser::Equal},   {"!=", parser::NotEqual}};
    for (const auto& [text, code] : kCodes) {
        if (op == text) {
            return code;
        }
    }
    throw std::invalid_argument("Not a comparison: " + op);
}

}  // namespace

Expr::Expr() = default;
// Widened so that int and long literals both reach constant() as long.
Expr::Expr(int value) : Expr(static_cast<long>(value)) {}
Expr::Expr(long value) : Expr(constant(ZarnIntTag, value)) {}
Expr::Expr(double value) : Expr(constant(ZarnRealTag, value)) {}
// Takes ownership of the tree; null gives an empty Expr.
Expr::Expr(ZarnExpressionTree* tree) : tree(tree) {}
Expr::Expr(const Expr& other) : tree(other.copy()) {}
Expr& Expr::operator=(const Expr& other) {
    if (this != &other) {
        // The clone is complete before reset() frees the old tree, so a clone that throws leaves
        // this Expr as it was.
        tree.reset(other.copy());
    }
    return *this;
}
Expr::Expr(Expr&&) noexcept = default;
Expr& Expr::operator=(Expr&&) noexcept = default;
Expr::~Expr() = default;

// The expression must not be empty, unlike for copy(), which returns null then.
ZarnDataTypeTag Expr::type() const {
    return tree->type();
}

ZarnExpressionTree* Expr::copy() const {
    return tree != nullptr ? tree->clone() : nullptr;
}

Expr var(ZarnDataTypeTag type, const std::string& name) {
    return Expr(ZarnExpressionConstructor::expressionVariable(type, name));
}
Expr boolVar(const std::string& name) { return var(ZarnBoolTag, name); }
Expr intVar(const std::string& name) { return var(ZarnIntTag, name); }
Expr realVar(const std::string& name) { return var(ZarnRealTag, name); }
Expr continuousVar(const std::string& name) { return var(ZarnContinuousTag, name); }
Expr clockVar(const std::string& name) { return var(ZarnClockTag, name); }
Expr enumVar(const std::string& name) { return var(ZarnEnumTag, name); }
Expr intervalVar(const std::string& name) { return var(ZarnIntervalTag, name); }
Expr modeVar(const std::string& name) { return var(ZarnModeValTag, name); }

// A separate function, because a bool passed where a number is expected would be promoted to int.
Expr lit(bool value) {
    return constant(ZarnBoolTag, value);
}

Expr num(ZarnDataTypeTag type, double value) {
    if (hasDoubleAsAssociatedDataType(type)) {
        return constant(type, value);
    }
    // The fraction is cut off: num(ZarnIntTag, 2.7) gives 2, and -2.7 gives -2.
    return constant(type, static_cast<long>(value));
}

Expr enumLit(const std::string& text) {
    return constant(ZarnEnumTag, text);
}

Expr modeLit(const std::string& text) {
    // Makes a new mode for each call. All of them carry DUMMY_ID, so the name is what tells two
    // literals apart.
    return Expr(new TypedZarnValue<ZarnModeVal>(new RealisedMode(RealisedMode::DUMMY_ID, text, NORMAL)));
}

Expr operator+(Expr left, Expr right) { return binary<ZarnPlus>(std::move(left), std::move(right)); }
Expr operator-(Expr left, Expr right) { return binary<ZarnMinus>(std::move(left), std::move(right)); }
Expr operator*(Expr left, Expr right) { return binary<ZarnMultiply>(std::move(left), std::move(right)); }
Expr operator/(Expr left, Expr right) { return binary<ZarnDivide>(std::move(left), std::move(right)); }
Expr mod(Expr left, Expr right) { return binary<ZarnMod>(std::move(left), std::move(right)); }
Expr operator-(Expr operand) { return unary<ZarnInvert>(std::move(operand)); }
Expr operator<(Expr left, Expr right) { return binary<ZarnLt>(std::move(left), std::move(right)); }
Expr operator<=(Expr left, Expr right) { return binary<ZarnLEq>(std::move(left), std::move(right)); }
Expr operator>(Expr left, Expr right) { return binary<ZarnGt>(std::move(left), std::move(right)); }
Expr operator>=(Expr left, Expr right) { return binary<ZarnGEq>(std::move(left), std::move(right)); }
// The comparison operators build a node instead of comparing, so the result is an Expr and cannot
// serve as a C++ condition.
Expr operator==(Expr left, Expr right) { return binary<ZarnEq>(std::move(left), std::move(right)); }
Expr operator!=(Expr left, Expr right) { return binary<ZarnNEq>(std::move(left), std::move(right)); }
// As overloads, && and || evaluate both operands; there is no short circuit.
Expr operator&&(Expr left, Expr right) { return binary<ZarnAnd>(std::move(left), std::move(right)); }
Expr operator||(Expr left, Expr right) { return binary<ZarnOr>(std::move(left), std::move(right)); }
Expr imp(Expr left, Expr right) { return binary<ZarnImp>(std::move(left), std::move(right)); }
Expr iff(Expr left, Expr right) { return binary<ZarnIff>(std::move(left), std::move(right)); }
Expr operator!(Expr operand) { return unary<ZarnNot>(std::move(operand)); }

Expr compare(Expr left, const std::string& op, Expr right) {
    switch (operatorCode(op)) {
        case parser::LessThan: return std::move(left) < std::move(right);
        case parser::LessOrEqual: return std::move(left) <= std::move(right);
        case parser::GreaterThan: return std::move(left) > std::move(right);
        case parser::GreaterOrEqual: return std::move(left) >= std::move(right);
        case parser::Equal: return std::move(left) == std::move(right);
        // Only NotEqual is left here, since operatorCode() throws for anything but its six
        // operators.
        default: return std::move(left) != std::move(right);
    }
}

Expr caseOf(ZarnDataTypeTag type, std::vector<std::pair<Expr, Expr>> cases, Expr fallback) {
    return dispatchOnTag(type, [&](auto valueType) {
        using T = typename decltype(valueType)::type;
        // Owned here until the node takes them over.
        std::vector<Tree> owned;
        CaseOperator::CaseList list;
        for (auto& [condition, value] : cases) {
            auto* typedCondition = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(condition.copy());
            owned.emplace_back(typedCondition);
            if (typedCondition == nullptr) {
                throw std::invalid_argument("A case condition must be boolean");
            }
            // Stored before the list entry is made, which reads the value back through
            // owned.back(). Growth of the vector moves the unique_ptrs but not the trees, so the
            // plain pointers in the list stay valid.
            owned.emplace_back(value.copy());
            list.emplace_back(typedCondition, owned.back().get());
        }
        owned.emplace_back(fallback.copy());
        ZarnExpressionTree* fallbackTree = owned.back().get();
        auto node = std::make_unique<TypedCaseOperator<T>>(list, fallbackTree);
        // Released only once the node exists; until then an exception frees all copies. Two cases
        // and the fallback make five trees.
        for (auto& tree : owned) {
            tree.release();
        }
        return Expr(node.release());
    });
}

// Opens the first clause on demand, so a guard needs no explicit start and one that was never
// filled has no clauses.
LinearGuard::ClauseSpec& LinearGuard::current() {
    if (clauses.empty()) {
        clauses.emplace_back();
    }
    return clauses.back();
}

LinearGuard& LinearGuard::require(Expr variable, const std::string& op, Expr bound) {
    return require({{1L, std::move(variable)}}, op, std::move(bound));
}

LinearGuard& LinearGuard::require(std::vector<std::pair<long, Expr>> terms, const std::string& op, Expr bound) {
    // The operator text is resolved at once, so a wrong one throws here and not later in build().
    current().constraints.push_back(Constraint{std::move(terms), operatorCode(op), std::move(bound)});
    return *this;
}

// A clause has one condition: a second call before orElse() replaces the first.
LinearGuard& LinearGuard::condition(Expr condition) {
    current().condition = std::move(condition);
    return *this;
}

// Later constraints and conditions go into the new clause. Leaving it empty makes build() throw.
LinearGuard& LinearGuard::orElse() {
    clauses.emplace_back();
    return *this;
}

ZarnLinearExpression* LinearGuard::build() const {
    if (clauses.empty()) {
        return nullptr;
    }
    // Turns an operator code back into text for compare(). Each text must stand at the index of
    // its enumerator, because constraint.op is used as the subscript.
    static const char* const kOperators[] = {"<", "<=", ">", ">=", "=", "!="};
    Expr whole;
    std::vector<std::unique_ptr<Clause>> built;
    for (const ClauseSpec& spec : clauses) {
        Expr conjunction;
        // Joins the parts of one clause with the overloaded &&. The first part is taken as it is,
        // so a single constraint gets no surrounding node.
        const auto conjoin = [&conjunction](Expr part) {
            conjunction = conjunction.empty() ? std::move(part) : std::move(conjunction) && std::move(part);
        };
        auto* condition = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(spec.condition.copy());
        auto clause = std::make_unique<Clause>(condition);
        for (const Constraint& constraint : spec.constraints) {
            Expr sum;
            auto linear = std::make_unique<LinExp>(constraint.bound.copy(), constraint.op);
            for (const auto& [factor, variable] : constraint.terms) {
                // The tree leaves out a factor of 1, while the linear form below stores it. Terms
                // (2, x) and (1, y) with "<=" and 7 become 2 * x + y <= 7 in the tree, and factors
                // 2 and 1 in the LinExp.
                Expr term = factor == 1 ? variable : Expr(factor) * variable;
                sum = sum.empty() ? std::move(term) : std::move(sum) + std::move(term);
                linear->addTerm(variable.copy(), variable.copy(), Expr(factor).release());
            }
            clause->addExpr(linear.release());
            conjoin(compare(std::move(sum), kOperators[constraint.op], constraint.bound));
        }
        if (!spec.condition.empty()) {
            // The condition follows the constraints in the tree, whatever order the calls had.
            conjoin(spec.condition);
        }
        // An empty clause has no tree to join to the others with ||.
        if (conjunction.empty()) {
            throw std::logic_error("A clause of a guard needs a constraint or a condition");
        }
        built.push_back(std::move(clause));
        whole = whole.empty() ? std::move(conjunction) : std::move(whole) || std::move(conjunction);
    }
    auto* tree = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(whole.release());
    std::vector<Clause*> raw;
    // Ownership of the clauses is given up only here, after every operator that may refuse its
    // operands has run.
    for (auto& clause : built) {
        raw.push_back(clause.release());
    }
    return new ZarnLinearExpression(tree, raw);
}

LinearGuard guard(Expr variable, const std::string& op, Expr bound) {
    return LinearGuard().require(std::move(variable), op, std::move(bound));
}

LinearGuard guard(Expr condition) {
    return LinearGuard().condition(std::move(condition));
}

}  // namespace testmodel
