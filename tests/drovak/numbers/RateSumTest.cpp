// Sums of rates that stay finite whatever the order of their additions.

#include "drovak/numbers/RateSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kLargest = std::numeric_limits<double>::max();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(RateSumTest, SumsThatStayFinite) {
    const struct {
        double sum;
        unsigned additions;
        bool finite;
    } cases[] = {
        {0.0, 0, true},
        {1.5, 3, true},
        // A single rate is not added to anything.
        {kLargest, 0, true},
        {kInfinity, 0, false},
        {std::nan(""), 0, false},
        {std::nan(""), 2, false},
        {kInfinity, 2, false},
        {1e308, 1, true},
        {1.7e308, 5, true},
        {kLargest * (1 - std::ldexp(1.0, -40)), 100, true},
        // Another order may round up past it.
        {kLargest, 1, false},
        {kLargest * (1 - std::ldexp(1.0, -52)), 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sum << " after " << c.additions << " additions");
        EXPECT_EQ(drovak::sumStaysFinite(c.sum, c.additions), c.finite);
    }
}

TEST(RateSumTest, ASumThatIsTheLargestDoubleInOneOrderMayPassItInAnother) {
    // Stored, so that every addition is rounded to a double.
    const volatile double a = std::ldexp(1.0, 1023) + std::ldexp(1.0, 971);
    const volatile double b = std::ldexp(1.0, 970);
    const volatile double c = std::ldexp(1.0, 1023) - std::ldexp(1.0, 972) - std::ldexp(1.0, 970);
    const volatile double bc = b + c;
    const volatile double ab = a + b;  // a tie, rounded up to the even neighbour
    const volatile double inOneOrder = a + bc;
    const volatile double inAnother = ab + c;
    EXPECT_EQ(inOneOrder, kLargest);
    EXPECT_TRUE(std::isinf(inAnother));
    EXPECT_FALSE(drovak::sumStaysFinite(inOneOrder, 2));
}

}  // namespace
