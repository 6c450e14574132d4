#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnOperators.h"

namespace torvel {

// Raw-value computations of the operator nodes. The node classes pick one
// of these by the value types of their operands, so the many node classes
// share a few small functions.

// Absolute tolerance of the non-strict comparisons and equalities of reals.
inline constexpr double comparisonTolerance = 1e-6;

// Whole numbers: + - * and negation wrap around in two's complement at the
// width of long (64 or 32 bits, by platform); / is truncated toward zero and
// mod takes the sign of the left operand. A zero divisor throws
// std::domain_error("Division by zero"); the one quotient that does not fit
// (the most negative long by -1) throws std::overflow_error.
// Signed overflow is undefined; unsigned arithmetic wraps, and converting
// back is modular on every platform we build for. Inline, as propositions
// and effects add and compare on every step.
inline long applyOperator(ZarnPlus, long l, long r) {
    return static_cast<long>(static_cast<unsigned long>(l) + static_cast<unsigned long>(r));
}
inline long applyOperator(ZarnMinus, long l, long r) {
    return static_cast<long>(static_cast<unsigned long>(l) - static_cast<unsigned long>(r));
}
inline long applyOperator(ZarnMultiply, long l, long r) {
    return static_cast<long>(static_cast<unsigned long>(l) * static_cast<unsigned long>(r));
}
long applyOperator(ZarnDivide, long l, long r);
long applyOperator(ZarnMod, long l, long r);
inline long applyOperator(ZarnInvert, long v) {
    return static_cast<long>(0UL - static_cast<unsigned long>(v));
}

// IEEE double arithmetic, without checks.
double applyOperator(ZarnPlus, double l, double r);
double applyOperator(ZarnMinus, double l, double r);
double applyOperator(ZarnMultiply, double l, double r);
double applyOperator(ZarnDivide, double l, double r);
double applyOperator(ZarnInvert, double v);

// Exact comparisons.
inline bool compareExact(ZarnLt, long l, long r) { return l < r; }
inline bool compareExact(ZarnLEq, long l, long r) { return l <= r; }
inline bool compareExact(ZarnGt, long l, long r) { return l > r; }
inline bool compareExact(ZarnGEq, long l, long r) { return l >= r; }
inline bool compareExact(ZarnEq, long l, long r) { return l == r; }
inline bool compareExact(ZarnNEq, long l, long r) { return l != r; }
bool compareExact(ZarnLt, double l, double r);
bool compareExact(ZarnLEq, double l, double r);
bool compareExact(ZarnGt, double l, double r);
bool compareExact(ZarnGEq, double l, double r);
bool compareExact(ZarnEq, double l, double r);
bool compareExact(ZarnNEq, double l, double r);

// Comparisons with comparisonTolerance for <=, >=, = and !=; < and > stay
// exact, so near equality they are not the negations of >= and <=.
bool compareTolerant(ZarnLt, double l, double r);
bool compareTolerant(ZarnLEq, double l, double r);
bool compareTolerant(ZarnGt, double l, double r);
bool compareTolerant(ZarnGEq, double l, double r);
bool compareTolerant(ZarnEq, double l, double r);
bool compareTolerant(ZarnNEq, double l, double r);

}  // namespace torvel
