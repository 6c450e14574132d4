// Rates in fixed notation: the format's decimals where they read back as the
// same double, more decimals (never an exponent) where they do not.

#include "drovak/imc_output/RateText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using imc_output::rateText;

namespace {

// strtod stops at the first character it cannot use, so an end pointer at the terminator shows
// that the whole text was one number.
double readBack(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    return value;
}

// The decimals asked for are a minimum. With 6, the rate 1.25e-6 would become 0.000001, and seven
// decimals still lose the last digit; eight give 0.00000125, which reads back exactly.
TEST(RateTextTest, FixedDecimalsWhereTheyReadBack) {
    const struct {
        double rate;
        int decimals;
        const char* text;
    } cases[] = {
        {0.5, 16, "0.5000000000000000"},
        {2.0, 16, "2.0000000000000000"},
        {0.5, 6, "0.500000"},
        {3.0, 6, "3.000000"},
        {123456.75, 6, "123456.750000"},
        {0.25, 0, "0.25"},
        // The first decimals that read back.
        {4e-7, 6, "0.0000004"},
        {1.4e-6, 6, "0.0000014"},
        {1.25e-6, 6, "0.00000125"},
        {0.1 + 0.2, 6, "0.30000000000000004"},
        {0.1 + 0.2, 16, "0.30000000000000004"},
        {3e-20, 16, "0.00000000000000000003"},
        {1.0 / 3.0, 6, "0.3333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rateText(c.rate, c.decimals), c.text);
        // Checks the expected text itself, so a mistyped table entry fails even if rateText agrees
        // with it.
        EXPECT_EQ(readBack(c.text), c.rate);
    }
}

TEST(RateTextTest, ExtremeRatesReadBackInPlainNotation) {
    for (const double rate : {1e-300, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                              1e300, std::numeric_limits<double>::max(), 9.999999999999999e-5}) {
        for (const int decimals : {6, 16}) {
            const std::string text = rateText(rate, decimals);
            SCOPED_TRACE(text);
            EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos);
            EXPECT_EQ(readBack(text), rate);
            // No decimal more than needed: one fewer no longer reads back.
            const int written = int(text.size() - text.find('.') - 1);
            // At exactly the requested count a shorter text may still read back, as 0.5 does, so
            // minimality is checked only beyond it.
            if (written > decimals) {
                // The extra 400 characters leave room for the up to 309 digits before the point of
                // a large double, the point and the terminator.
                std::vector<char> shorter(std::size_t(written) + 400);
                std::snprintf(shorter.data(), shorter.size(), "%.*f", written - 1, rate);
                EXPECT_NE(readBack(shorter.data()), rate);
            }
        }
    }
}

TEST(RateTextTest, WritesIntoAStream) {
    std::ostringstream stream;
    // The second number comes out as 0.123 only if writeRate leaves the stream's precision of 3 as
    // it was.
    stream.precision(3);
    imc_output::writeRate(stream, 4e-7, 6);
    stream << ' ' << 0.123456789;
    EXPECT_EQ(stream.str(), "0.0000004 0.123");
}

}  // namespace
