#pragma once

#include "torvel/algorithms/parser/OperatorType.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "TestSlot.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace testparts {

// The model file's operator code of a comparison operator.
template <class Op>
constexpr torvel::parser::OperatorType comparisonCode() {
    using namespace torvel;
    if constexpr (std::is_same_v<Op, ZarnLt>) {
        return parser::LessThan;
    } else if constexpr (std::is_same_v<Op, ZarnLEq>) {
        return parser::LessOrEqual;
    } else if constexpr (std::is_same_v<Op, ZarnGt>) {
        return parser::GreaterThan;
    } else if constexpr (std::is_same_v<Op, ZarnGEq>) {
        return parser::GreaterOrEqual;
    } else if constexpr (std::is_same_v<Op, ZarnEq>) {
        return parser::Equal;
    } else {
        static_assert(std::is_same_v<Op, ZarnNEq>, "not a comparison operator");
        return parser::NotEqual;
    }
}

// A clock or continuous variable as a realisation holds it, a value slot and
// a derivative slot, here kept by the test.
struct SlotVariable {
    std::string name;
    double value;
    double rate;
};

// Appends the term `factor * variable`, read from the variable's slots.
inline void addSlotTerm(torvel::LinExp& constraint, const SlotVariable& variable, long factor) {
    using namespace torvel;
    constraint.addTerm(new TestSlot<ZarnContinuous>(variable.name, &variable.value),
                       new TestSlot<ZarnReal>(variable.name + "'", &variable.rate),
                       new TypedZarnValue<ZarnInt>(factor));
}

// `left op bound` as both forms of a guard or invariant: the comparison node
// over `left`, and `constraint` as the one clause.
template <class Op, class T>
torvel::ZarnLinearExpression* comparisonGuard(torvel::TypedZarnExpressionTree<T>* left, long bound,
                                              std::unique_ptr<torvel::LinExp> constraint) {
    using namespace torvel;
    std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> condition(
        new BinaryOperatorNode<Op, T, ZarnInt>(left, new TypedZarnValue<ZarnInt>(bound)));
    auto clause = std::make_unique<Clause>(nullptr);
    clause->addExpr(constraint.release());
    std::vector<Clause*> clauses{clause.get()};
    clause.release();
    return new ZarnLinearExpression(condition.release(), clauses);
}

// `clock op bound` as the model reader builds it: over syntax variables,
// the rate tree of the constraint being a second reference to the clock.
template <class Op>
torvel::ZarnLinearExpression* clockGuard(const std::string& clock, long bound) {
    using namespace torvel;
    auto constraint = std::make_unique<LinExp>(new TypedZarnValue<ZarnInt>(bound), comparisonCode<Op>());
    constraint->addTerm(new TypedZarnVariable<ZarnClock>(clock), new TypedZarnVariable<ZarnClock>(clock),
                        new TypedZarnValue<ZarnInt>(1));
    return comparisonGuard<Op>(new TypedZarnVariable<ZarnClock>(clock), bound, std::move(constraint));
}

// `variable op bound` as a realisation builds it, over the variable's slots.
template <class Op>
torvel::ZarnLinearExpression* slotGuard(const SlotVariable& variable, long bound) {
    using namespace torvel;
    auto constraint = std::make_unique<LinExp>(new TypedZarnValue<ZarnInt>(bound), comparisonCode<Op>());
    addSlotTerm(*constraint, variable, 1);
    return comparisonGuard<Op>(new TestSlot<ZarnContinuous>(variable.name, &variable.value), bound,
                               std::move(constraint));
}

}  // namespace testparts
