// Dense state numbers in the order of first meeting.

#include "drovak/imc_output/BigToSmallRangeMap.h"

#include <gtest/gtest.h>

namespace {

TEST(BigToSmallRangeMapTest, NumbersStatesInTheOrderTheyAreMet) {
    imc_output::BigToSmallRangeMap numbers;
    const sevrin::big_int huge("123456789012345678901234567890");
    EXPECT_EQ(numbers.get(7), 0);
    EXPECT_EQ(numbers.get(huge), 1);
    EXPECT_EQ(numbers.get(7), 0);
    EXPECT_EQ(numbers.get(0), 2);
    EXPECT_EQ(numbers.get(huge), 1);
    EXPECT_EQ(numbers.get(3), 3);
}

}  // namespace
