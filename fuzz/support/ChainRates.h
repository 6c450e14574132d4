#ifndef FUZZ_SUPPORT_CHAINRATES_H
#define FUZZ_SUPPORT_CHAINRATES_H

// A check of the chains that the converter's fuzz targets build: a chain
// refuses a rate that would add up past the largest double, as an error of
// the model's file, so no rate of a chain that is not refused is infinite
// or NaN.

#include "sevrin/ImcInterface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

inline void abortOnRateThatIsNotFinite(const sevrin::ImcInterface& chain) {
    for (auto it = chain.getMarkovianTransitionsIteratorBegin(); it != chain.getMarkovianTransitionsIteratorEnd();
         ++it) {
        if (!std::isfinite(it->rate)) {
            std::fprintf(stderr, "A rate of the chain is not a finite number: %g\n", it->rate);
            std::abort();
        }
    }
}

}  // namespace fuzzsupport

#endif
