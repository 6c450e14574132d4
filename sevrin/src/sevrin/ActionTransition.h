#ifndef SEVRIN_ACTIONTRANSITION_H
#define SEVRIN_ACTIONTRANSITION_H

#include "sevrin/BigInt.h"

namespace sevrin {

// One action transition of a chain, as its enumeration yields it.
struct ActionTransition {
    ActionTransition() = default;
    ActionTransition(const big_int& source, const big_int& target, const big_int& action)
        : source(source), target(target), action(action) {}

    big_int source;
    big_int target;
    big_int action;
};

}  // namespace sevrin

#endif
