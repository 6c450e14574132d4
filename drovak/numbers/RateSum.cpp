#include "drovak/numbers/RateSum.h"

#include <cmath>
#include <limits>

namespace drovak {

bool sumStaysFinite(double sum, unsigned additions) {
    if (additions == 0) return std::isfinite(sum);
    // Each rounded addition changes a partial sum by a factor of at most
    // 1 + 2^-53, up in another sum and down in this one; twice that leaves
    // room for the products of those factors and for the double rounding of
    // an x87 unit.
    const double margin = 1.0 + double(additions + 1) * std::ldexp(1.0, -51);
    return sum * margin <= std::numeric_limits<double>::max();
}

}  // namespace drovak
