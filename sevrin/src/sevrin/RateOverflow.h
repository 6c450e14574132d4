#ifndef SEVRIN_RATEOVERFLOW_H
#define SEVRIN_RATEOVERFLOW_H

// Raised by an operation of a chain that would give it a rate that is not a
// finite number: rates added up past the largest double (about 1.8e308), or
// an infinite rate given. Written, such a rate would read "inf". So would the
// exit rate of a state whose rates out add up past it, for the tools that
// read the chain: such rates are refused too. The chain keeps the rates it
// had before the operation.

#include <stdexcept>

namespace sevrin {

class RateOverflow : public std::overflow_error {
public:
    RateOverflow() : std::overflow_error("A rate of the chain passes the largest double (about 1.8e308)") {}
};

}  // namespace sevrin

#endif
