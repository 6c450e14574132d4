#pragma once

#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <type_traits>

namespace torvel {

// Whether an expression of type B may be assigned to a variable of type A
// (and so flow into it): values of the same raw type, and numbers among each
// other. 28 of the 64 pairs.
template <class A, class B>
inline constexpr bool isAssignablePair =
    std::is_same_v<typename A::AssociatedDataType, typename B::AssociatedDataType> ||
    (isNumericType<A> && isNumericType<B>);

// Whether B may be the rate of a trajectory equation of a variable of type A.
template <class A, class B>
inline constexpr bool isTrajectoryPair =
    (std::is_same_v<A, ZarnContinuous> || std::is_same_v<A, ZarnClock>) && isNumericType<B>;

// A real value truncated toward zero; NaN and values beyond the range of
// long (which depends on the platform) throw std::domain_error.
long truncateToInteger(double value);

// The raw value of type B as the raw value of type A, for an assignable pair:
// unchanged for the same raw type, a whole number as a double, a double
// truncated toward zero. Not the language's value conversion, which refuses
// reals for integer targets.
template <class A, class B>
typename A::AssociatedDataType assignedValue(const typename B::AssociatedDataType& value) {
    static_assert(isAssignablePair<A, B>, "no assignment between these types");
    if constexpr (isIntegerValued<A> && isDoubleValued<B>) {
        return truncateToInteger(value);
    } else {
        return static_cast<typename A::AssociatedDataType>(value);
    }
}

// First step of the factories of update rules: the target as the typed
// variable of its type T, handed to make(ZarnType<T>{}, typedTarget). Null,
// without calling make, for a null target or a tag above 7.
template <class Result, class Make>
Result* withTypedTarget(RealisedVariable* target, Make&& make) {
    if (target == nullptr) {
        return nullptr;
    }
    return dispatchOnTag(target->type(), [&](auto type) -> Result* {
        using T = typename decltype(type)::type;
        auto* typed = dynamic_cast<TypedRealisedVariable<T>*>(target);
        return typed != nullptr ? make(type, typed) : nullptr;
    });
}

// isAssignablePair and isTrajectoryPair as class templates, to name the
// pairs a factory accepts.
template <class A, class B>
struct AssignablePair : std::bool_constant<isAssignablePair<A, B>> {};
template <class A, class B>
struct TrajectoryPair : std::bool_constant<isTrajectoryPair<A, B>> {};

// Second step: for a pair (A, B) that Accepted<A, B> admits, the expression
// as the typed tree of its type B, handed to make(ZarnType<B>{},
// typedExpression). Null, without calling make, for a null expression, a tag
// above 7 or a pair that is not admitted.
template <class Result, template <class, class> class Accepted, class A, class Make>
Result* withTypedExpression(ZarnExpressionTree* expression, Make&& make) {
    if (expression == nullptr) {
        return nullptr;
    }
    return dispatchOnTag(expression->type(), [&](auto type) -> Result* {
        using B = typename decltype(type)::type;
        if constexpr (Accepted<A, B>::value) {
            auto* typed = dynamic_cast<TypedZarnExpressionTree<B>*>(expression);
            return typed != nullptr ? make(type, typed) : nullptr;
        } else {
            return nullptr;
        }
    });
}

// The 28 assignable pairs (target, expression) for the explicit instantiations.
#define TORVEL_FOR_EACH_ASSIGNMENT_PAIR(X) \
    X(ZarnBool, ZarnBool)                  \
    X(ZarnEnum, ZarnEnum)                  \
    X(ZarnModeVal, ZarnModeVal)            \
    TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, ZarnReal)       \
    TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, ZarnInt)        \
    TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, ZarnContinuous) \
    TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, ZarnClock)      \
    TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, ZarnInterval)

// The ten trajectory pairs (variable, rate).
#define TORVEL_FOR_EACH_TRAJECTORY_PAIR(X)            \
    TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, ZarnContinuous) \
    TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, ZarnClock)

// X(A, B) for the five numeric expression types B.
#define TORVEL_FOR_EACH_NUMERIC_EXPRESSION(X, A) \
    X(A, ZarnReal)                               \
    X(A, ZarnInt)                                \
    X(A, ZarnContinuous)                         \
    X(A, ZarnClock)                              \
    X(A, ZarnInterval)

}  // namespace torvel
