#ifndef SEVRIN_MARKOVIANTRANSITION_H
#define SEVRIN_MARKOVIANTRANSITION_H

#include "sevrin/BigInt.h"

namespace sevrin {

// One Markovian transition of a chain with its rate, as its enumeration
// yields it.
struct MarkovianTransition {
    MarkovianTransition() = default;
    MarkovianTransition(const big_int& source, const big_int& target, double rate)
        : source(source), target(target), rate(rate) {}

    big_int source;
    big_int target;
    double rate = 0;
};

}  // namespace sevrin

#endif
