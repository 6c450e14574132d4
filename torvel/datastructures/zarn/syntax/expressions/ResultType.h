#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnOperators.h"

#include <type_traits>

namespace torvel {

// Rank in the numeric promotion order (continuous, clock, real, int,
// interval, highest first); -1 for the non-numeric types.
template <class T>
inline constexpr int promotionRank = std::is_same_v<T, ZarnContinuous> ? 4
                                     : std::is_same_v<T, ZarnClock>    ? 3
                                     : std::is_same_v<T, ZarnReal>     ? 2
                                     : std::is_same_v<T, ZarnInt>      ? 1
                                     : std::is_same_v<T, ZarnInterval> ? 0
                                                                       : -1;

// The higher-ranked of two numeric types.
template <class A, class B>
using PromotedType = std::conditional_t<(promotionRank<A> >= promotionRank<B>), A, B>;

// Whether an operator tag belongs to a group; false for types without one.
template <class Op, OperatorGroup g, class = void>
inline constexpr bool isInGroup = false;
template <class Op, OperatorGroup g>
inline constexpr bool isInGroup<Op, g, std::void_t<decltype(Op::group)>> = Op::group == g;

// BinaryResultType<Op, L, R>: whether operator Op admits a left operand of
// value type L and a right operand of value type R (`valid`), and the value
// type of the result (`type`). `type` exists for every combination so that
// code instantiated over all pairs compiles; for a refused pair it names
// the promoted type (arithmetic over two numeric types), bool (comparisons
// and logic) or L.
template <class Op, class L, class R, class Enable = void>
struct BinaryResultType {
    static constexpr bool valid = false;
    using type = L;
};

template <class Op, class L, class R>
struct BinaryResultType<Op, L, R,
                        std::enable_if_t<isInGroup<Op, OperatorGroup::Arithmetic> ||
                                         isInGroup<Op, OperatorGroup::IntegerArithmetic>>> {
    static constexpr bool valid = isInGroup<Op, OperatorGroup::Arithmetic>
                                      ? isNumericType<L> && isNumericType<R>
                                      : isIntegerValued<L> && isIntegerValued<R>;
    using type = std::conditional_t<isNumericType<L> && isNumericType<R>, PromotedType<L, R>, L>;
};

template <class Op, class L, class R>
struct BinaryResultType<Op, L, R, std::enable_if_t<isInGroup<Op, OperatorGroup::Ordering>>> {
    static constexpr bool valid = isNumericType<L> && isNumericType<R>;
    using type = ZarnBool;
};

template <class Op, class L, class R>
struct BinaryResultType<Op, L, R, std::enable_if_t<isInGroup<Op, OperatorGroup::Equality>>> {
    static constexpr bool valid =
        (isNumericType<L> && isNumericType<R>) ||
        (std::is_same_v<L, R> && (std::is_same_v<L, ZarnBool> || std::is_same_v<L, ZarnEnum> ||
                                  std::is_same_v<L, ZarnModeVal>));
    using type = ZarnBool;
};

template <class Op, class L, class R>
struct BinaryResultType<Op, L, R, std::enable_if_t<isInGroup<Op, OperatorGroup::Logic>>> {
    static constexpr bool valid = std::is_same_v<L, ZarnBool> && std::is_same_v<R, ZarnBool>;
    using type = ZarnBool;
};

// UnaryResultType<Op, T>: the same for the two unary operators.
template <class Op, class T, class Enable = void>
struct UnaryResultType {
    static constexpr bool valid = false;
    using type = T;
};

template <class Op, class T>
struct UnaryResultType<Op, T, std::enable_if_t<isInGroup<Op, OperatorGroup::LogicNegation>>> {
    static constexpr bool valid = std::is_same_v<T, ZarnBool>;
    using type = ZarnBool;
};

template <class Op, class T>
struct UnaryResultType<Op, T, std::enable_if_t<isInGroup<Op, OperatorGroup::ArithmeticNegation>>> {
    static constexpr bool valid = isNumericType<T>;
    using type = T;
};

// The admitted combinations, as X(Op, L, R) for binary and X(Op, T) for
// unary operators; used for the explicit instantiations of the node classes
// and their extern declarations.
#define TORVEL_NUMERIC_ROW(X, Op, L) \
    X(Op, L, ZarnReal)               \
    X(Op, L, ZarnInt)                \
    X(Op, L, ZarnContinuous)         \
    X(Op, L, ZarnClock)              \
    X(Op, L, ZarnInterval)

#define TORVEL_NUMERIC_PAIRS(X, Op)           \
    TORVEL_NUMERIC_ROW(X, Op, ZarnReal)       \
    TORVEL_NUMERIC_ROW(X, Op, ZarnInt)        \
    TORVEL_NUMERIC_ROW(X, Op, ZarnContinuous) \
    TORVEL_NUMERIC_ROW(X, Op, ZarnClock)      \
    TORVEL_NUMERIC_ROW(X, Op, ZarnInterval)

// + - * / mod: 104 combinations.
#define TORVEL_FOR_EACH_ARITHMETIC_COMBINATION(X) \
    TORVEL_NUMERIC_PAIRS(X, ZarnPlus)             \
    TORVEL_NUMERIC_PAIRS(X, ZarnMinus)            \
    TORVEL_NUMERIC_PAIRS(X, ZarnMultiply)         \
    TORVEL_NUMERIC_PAIRS(X, ZarnDivide)           \
    X(ZarnMod, ZarnInt, ZarnInt)                  \
    X(ZarnMod, ZarnInt, ZarnInterval)             \
    X(ZarnMod, ZarnInterval, ZarnInt)             \
    X(ZarnMod, ZarnInterval, ZarnInterval)

// < <= > >=: 100 combinations.
#define TORVEL_FOR_EACH_ORDERING_COMBINATION(X) \
    TORVEL_NUMERIC_PAIRS(X, ZarnLt)             \
    TORVEL_NUMERIC_PAIRS(X, ZarnLEq)            \
    TORVEL_NUMERIC_PAIRS(X, ZarnGt)             \
    TORVEL_NUMERIC_PAIRS(X, ZarnGEq)

// = != and the logical operators: 60 combinations.
#define TORVEL_FOR_EACH_EQUALITY_AND_LOGIC_COMBINATION(X) \
    TORVEL_NUMERIC_PAIRS(X, ZarnEq)                       \
    X(ZarnEq, ZarnBool, ZarnBool)                         \
    X(ZarnEq, ZarnEnum, ZarnEnum)                         \
    X(ZarnEq, ZarnModeVal, ZarnModeVal)                   \
    TORVEL_NUMERIC_PAIRS(X, ZarnNEq)                      \
    X(ZarnNEq, ZarnBool, ZarnBool)                        \
    X(ZarnNEq, ZarnEnum, ZarnEnum)                        \
    X(ZarnNEq, ZarnModeVal, ZarnModeVal)                  \
    X(ZarnAnd, ZarnBool, ZarnBool)                        \
    X(ZarnOr, ZarnBool, ZarnBool)                         \
    X(ZarnImp, ZarnBool, ZarnBool)                        \
    X(ZarnIff, ZarnBool, ZarnBool)

// All 264 binary combinations.
#define TORVEL_FOR_EACH_BINARY_COMBINATION(X) \
    TORVEL_FOR_EACH_ARITHMETIC_COMBINATION(X) \
    TORVEL_FOR_EACH_ORDERING_COMBINATION(X)   \
    TORVEL_FOR_EACH_EQUALITY_AND_LOGIC_COMBINATION(X)

// All 6 unary combinations.
#define TORVEL_FOR_EACH_UNARY_COMBINATION(X) \
    X(ZarnInvert, ZarnReal)                  \
    X(ZarnInvert, ZarnInt)                   \
    X(ZarnInvert, ZarnContinuous)            \
    X(ZarnInvert, ZarnClock)                 \
    X(ZarnInvert, ZarnInterval)              \
    X(ZarnNot, ZarnBool)

}  // namespace torvel
