#ifndef FUZZ_SUPPORT_CHAINRATES_H
#define FUZZ_SUPPORT_CHAINRATES_H

// A check of the chains that the converter's fuzz targets build: a chain
// refuses a rate, or rates out of one state, that would add up past the
// largest double, as an error of the model's file, so no rate of a chain
// that is not refused is infinite or NaN, and no state's rates out add up
// to much more than the largest double.

#include "sevrin/ImcInterface.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace fuzzsupport {

inline void abortOnRateThatIsNotFinite(const sevrin::ImcInterface& chain) {
    // Summed in another order than the chain's, with a margin for rounding.
    std::map<sevrin::big_int, long double> exitRates;
    for (auto it = chain.getMarkovianTransitionsIteratorBegin(); it != chain.getMarkovianTransitionsIteratorEnd();
         ++it) {
        if (!std::isfinite(it->rate)) {
            std::fprintf(stderr, "A rate of the chain is not a finite number: %g\n", it->rate);
            std::abort();
        }
        exitRates[it->source] += it->rate;
    }
    for (const auto& exitRate : exitRates) {
        if (exitRate.second > DBL_MAX * (1.0L + 1e-12L)) {
            std::fprintf(stderr, "The rates out of a state of the chain add up to %Lg\n", exitRate.second);
            std::abort();
        }
    }
}

}  // namespace fuzzsupport

#endif
