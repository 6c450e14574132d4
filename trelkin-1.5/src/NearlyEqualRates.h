#ifndef TRELKIN_NEARLYEQUALRATES_H
#define TRELKIN_NEARLYEQUALRATES_H

// Rates that differ only in how their sums were rounded. The cumulative
// rate of a state into a block is a sum whose order follows the diagram, so
// two states with the same rates into a block can get sums a rounding step
// apart; compared as constants, those would tell the states apart.

#include "dd/Cudd.h"

namespace trelkin {
namespace internal {

// rates with every run of leaf values in which each value lies within
// relativeTolerance of the next larger one (b - a <= relativeTolerance * b,
// both finite) replaced by the least value of the run. Automatic reordering must be
// off.
ADD mergeNearlyEqualRates(Cudd* manager, const ADD& rates, double relativeTolerance);

}  // namespace internal
}  // namespace trelkin

#endif
