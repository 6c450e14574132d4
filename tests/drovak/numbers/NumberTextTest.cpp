// Telling a number that reads as 0 from one that is 0.

#include "drovak/numbers/NumberText.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberTextTest, NonZeroDigitBeforeTheExponent) {
    const struct {
        const char* number;
        bool nonZero;
    } cases[] = {
        {"0", false},
        {"-0.000e-999", false},
        {" \t+00.00E+5", false},
        // The exponent's digits say nothing of zero.
        {"0e-400", false},
        {"0E1", false},
        {"1e-400", true},
        {"-1e-400", true},
        {"0.00002e-320", true},
        {".5", true},
        {"  10", true},
        {"0x0p-99", false},
        {"0X0.0P5", false},
        {"0x1p-2000", true},
        // Hexadecimal digits include "e".
        {"0x0e1p-2000", true},
        {"-0X.Ap-3000", true},
        {"inf", false},
        {"nan", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(drovak::hasNonZeroDigit(c.number), c.nonZero);
    }
}

}  // namespace
