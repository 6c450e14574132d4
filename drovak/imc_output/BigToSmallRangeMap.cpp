/*
 * Numbers states on demand, remembering each number in a map.
 */
#include "drovak/imc_output/BigToSmallRangeMap.h"

namespace imc_output {

sevrin::big_int BigToSmallRangeMap::get(const sevrin::big_int& state) {
    // emplace leaves an existing entry alone, so mNext is used up only by a new state.
    const auto inserted = mDenseNumbers.emplace(state, mNext);
    if (inserted.second) ++mNext;
    return inserted.first->second;
}

}  // namespace imc_output
