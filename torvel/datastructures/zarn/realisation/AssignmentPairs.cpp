#include "torvel/datastructures/zarn/realisation/AssignmentPairs.h"

#include <limits>
#include <sstream>
#include <stdexcept>

namespace torvel {

long truncateToInteger(double value) {
    // The bounds are powers of two, exact as doubles; NaN fails both tests.
    constexpr double lowest = static_cast<double>(std::numeric_limits<long>::min());
    if (!(value >= lowest && value < -lowest)) {
        std::ostringstream message;
        message << "Value " << value << " does not fit an integer";
        throw std::domain_error(message.str());
    }
    return static_cast<long>(value);
}

}  // namespace torvel
