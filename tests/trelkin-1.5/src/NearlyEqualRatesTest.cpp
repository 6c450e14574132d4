// Leaf values of rate diagrams that differ only by rounding become one
// value; the diagram stays reduced.

#include "trelkin-1.5/src/NearlyEqualRates.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using trelkin::internal::mergeNearlyEqualRates;

TEST(NearlyEqualRatesTest, RunsOfCloseValuesTakeTheirLeastValue) {
    Cudd mgr(0, 0, 256, 4096, 0);
    const ADD x = mgr.addVar(0), y = mgr.addVar(1);
    const auto rates = [&](double a, double b, double c) {
        // a where x and y, b where x only, c where y only, 0 elsewhere.
        return x * y * mgr.constant(a) + x * ~y * mgr.constant(b) + ~x * y * mgr.constant(c);
    };
    const double third = 0.1 + 0.2;  // 0.30000000000000004
    // 0.3 and its rounded neighbour join; 0.3 (1 + 1e-9) stays apart.
    EXPECT_EQ(mergeNearlyEqualRates(&mgr, rates(third, 0.3, 0.3 * (1 + 1e-9)), 1e-10),
              rates(0.3, 0.3, 0.3 * (1 + 1e-9)));
    // Where the merged values meet, the node goes: x alone decides.
    EXPECT_EQ(mergeNearlyEqualRates(&mgr, rates(third, 0.3, 0.0), 1e-10), x * mgr.constant(0.3));
    // A run of neighbours joins as a whole; zero never joins a positive rate.
    EXPECT_EQ(mergeNearlyEqualRates(&mgr, rates(1.0, 1.0 + 0.8e-10, 1.0 + 1.6e-10), 1e-10), rates(1.0, 1.0, 1.0));
    EXPECT_EQ(mergeNearlyEqualRates(&mgr, rates(1e-300, 0.0, 0.0), 1e-10), rates(1e-300, 0.0, 0.0));
    // Infinity is no neighbour of anything.
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(mergeNearlyEqualRates(&mgr, rates(5.0, infinity, 0.0), 1e-10), rates(5.0, infinity, 0.0));
    // Nothing to merge: the same diagram.
    const ADD distinct = rates(1.0, 2.0, 3.0);
    EXPECT_EQ(mergeNearlyEqualRates(&mgr, distinct, 1e-10).getNode(), distinct.getNode());
}

}  // namespace
