#ifndef DROVAK_IMC_OUTPUT_BIGTOSMALLRANGEMAP_H
#define DROVAK_IMC_OUTPUT_BIGTOSMALLRANGEMAP_H

#include "sevrin/BigInt.h"

#include <map>

namespace imc_output {

// Dense numbers 0, 1, 2, ... for the states of one output file, handed out in
// the order in which the writer first meets the states, whatever the chain's
// own state numbers are.
class BigToSmallRangeMap {
public:
    // The state's dense number; a state met for the first time gets the next
    // one.
    sevrin::big_int get(const sevrin::big_int& state);

private:
    std::map<sevrin::big_int, sevrin::big_int> mDenseNumbers;
    sevrin::big_int mNext = 0;
};

}  // namespace imc_output

#endif
