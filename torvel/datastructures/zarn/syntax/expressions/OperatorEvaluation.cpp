/*
 * Computes operators on raw long and double values; the unnamed first parameter is an operator tag
 * that merely selects the overload. Whole-number division and remainder test their operands first,
 * because C++ leaves the bad cases undefined, while real arithmetic runs unchecked. The tolerant
 * comparisons widen <=, >= and equality by comparisonTolerance.
 */
#include "torvel/datastructures/zarn/syntax/expressions/OperatorEvaluation.h"

#include <climits>
#include <cmath>
#include <stdexcept>

namespace torvel {

namespace {

void checkDivisor(long l, long r) {
    if (r == 0) {
        throw std::domain_error("Division by zero");
    }
    // The quotient would be LONG_MAX + 1, which long cannot hold.
    if (l == LONG_MIN && r == -1) {
        throw std::overflow_error("Integer overflow in division");
    }
}

}  // namespace

long applyOperator(ZarnDivide, long l, long r) {
    checkDivisor(l, r);
    return l / r;
}

long applyOperator(ZarnMod, long l, long r) {
    if (r == 0) {
        throw std::domain_error("Division by zero");
    }
    // Every remainder by -1 is 0; computing LONG_MIN % -1 would trap.
    if (r == -1) {
        return 0;
    }
    return l % r;
}

double applyOperator(ZarnPlus, double l, double r) {
    return l + r;
}

double applyOperator(ZarnMinus, double l, double r) {
    return l - r;
}

double applyOperator(ZarnMultiply, double l, double r) {
    return l * r;
}

double applyOperator(ZarnDivide, double l, double r) {
    // A zero divisor gives an infinity or NaN here instead of an exception.
    return l / r;
}

double applyOperator(ZarnInvert, double v) {
    return -v;
}

bool compareExact(ZarnLt, double l, double r) { return l < r; }
bool compareExact(ZarnLEq, double l, double r) { return l <= r; }
bool compareExact(ZarnGt, double l, double r) { return l > r; }
bool compareExact(ZarnGEq, double l, double r) { return l >= r; }
bool compareExact(ZarnEq, double l, double r) { return l == r; }
bool compareExact(ZarnNEq, double l, double r) { return l != r; }

bool compareTolerant(ZarnLt, double l, double r) { return l < r; }
// With r = 1.0, l = 1.0000005 still passes, since l - 1e-6 lies below 1.0.
bool compareTolerant(ZarnLEq, double l, double r) { return r >= l - comparisonTolerance; }
bool compareTolerant(ZarnGt, double l, double r) { return l > r; }
bool compareTolerant(ZarnGEq, double l, double r) { return l + comparisonTolerance >= r; }
// Not transitive: 0 matches 0.0000007 and that matches 0.0000014, but 0 does not match 0.0000014.
bool compareTolerant(ZarnEq, double l, double r) {
    return std::fabs(l - r) < comparisonTolerance;
}
bool compareTolerant(ZarnNEq, double l, double r) {
    return std::fabs(l - r) >= comparisonTolerance;
}

}  // namespace torvel
