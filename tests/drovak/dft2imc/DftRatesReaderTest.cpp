// The rates file: line syntax, the number that is the rate part, and the
// lines that are refused.

#include "drovak/dft2imc/DftInputError.h"
#include "drovak/dft2imc/DftRatesReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ios>
#include <istream>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>

using drovak::DftInputError;
using drovak::DftRateMap;
using drovak::readDftRates;

namespace {

const double kLargest = std::numeric_limits<double>::max();

DftRateMap read(const std::string& text) {
    std::istringstream in(text);
    DftRateMap rates;
    readDftRates(in, "rates.rates_map", rates);
    return rates;
}

TEST(DftRatesReaderTest, AcceptedLines) {
    const struct {
        const char* text;
        DftRateMap rates;
    } cases[] = {
        {"pump: 0.5\nvalve:2\n", {{"pump", 0.5}, {"valve", 2.0}}},
        // Blanks around both parts, runs of colons, blank lines, CRLF line ends.
        {"  pump   :\t 0.5  \n\n   \t\nvalve:::2\r\n", {{"pump", 0.5}, {"valve", 2.0}}},
        // Names keep their inner blanks.
        {"main pump: 1\n", {{"main pump", 1.0}}},
        {"pump: 3.5\nfan: 2.5e-1\n", {{"pump", 3.5}, {"fan", 0.25}}},
        {"a: .5\nb: 5.\nc: +1E2\nd: 0\ne: -0\n", {{"a", 0.5}, {"b", 5.0}, {"c", 100.0}, {"d", 0.0}, {"e", 0.0}}},
        // Zero in any form, and the smallest rates a double holds.
        {"a: 0e-400\nb: -0.000e-999\nc: 1e-310\nd: 4.9e-324\n",
         {{"a", 0.0}, {"b", 0.0}, {"c", 1e-310}, {"d", 4.9e-324}}},
        {"", {}},
        // A UTF-8 byte order mark at the start of the file; elsewhere it is text.
        {"\xEF\xBB\xBFpump: 0.5\n\xEF\xBB\xBFvalve: 2\n", {{"pump", 0.5}, {"\xEF\xBB\xBFvalve", 2.0}}},
        {"\xEF\xBB\xBF\npump: 0.5\n", {{"pump", 0.5}}},
        // Rates are not added up here: only those of a tree's chain are, by
        // the chain, which refuses a rate past the largest double. Events
        // that the tree does not have are in none of its sums.
        {"A: 1.7976931348623157e308\nB: 1.7976931348623157e308\nC: 1e308\n",
         {{"A", kLargest}, {"B", kLargest}, {"C", 1e308}}},
        {"A: 1e308\nB: 1e308\n", {{"A", 1e308}, {"B", 1e308}}},
        {"A: 1.7976931348623157e308\nB: 1e-300\n", {{"A", kLargest}, {"B", 1e-300}}},
        {"A: 0.5\nB: 2\nC: 1.7976931348623157e308\n", {{"A", 0.5}, {"B", 2.0}, {"C", kLargest}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(c.text), c.rates);
    }
}

TEST(DftRatesReaderTest, RefusedLinesNameTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"pump: 1\n\nvalve 2\n", "Line 3 of the rates-input-file is not of the form 'event: rate': valve 2"},
        {"pump: 1: 2\n", "Line 1 of the rates-input-file is not of the form 'event: rate': pump: 1: 2"},
        {"pump\n", "Line 1 of the rates-input-file is not of the form 'event: rate': pump"},
        {"pump: fast\n", "Line 1 of the rates-input-file gives no number as the rate of event 'pump': fast"},
        {"pump:\n", "Line 1 of the rates-input-file gives no number as the rate of event 'pump': "},
        {"a: 1\npump: .e5\n", "Line 2 of the rates-input-file gives no number as the rate of event 'pump': .e5"},
        {"pump: inf\n", "Line 1 of the rates-input-file gives no number as the rate of event 'pump': inf"},
        {"pump: nan\n", "Line 1 of the rates-input-file gives no number as the rate of event 'pump': nan"},
        {"pump: -0.5\n", "Line 1 of the rates-input-file gives a negative or infinite rate for event 'pump': -0.5"},
        {"pump: 1e999\n", "Line 1 of the rates-input-file gives a negative or infinite rate for event 'pump': 1e999"},
        // Read by their start, these would be other rates than written.
        {"C: 0,3\n", "Line 1 of the rates-input-file gives text after the number in the rate of event 'C': 0,3"},
        {"C: 0x1p-2\n", "Line 1 of the rates-input-file gives text after the number in the rate of event 'C': 0x1p-2"},
        {"pump: 3.5/h\n", "Line 1 of the rates-input-file gives text after the number in the rate of event 'pump': 3.5/h"},
        {"valve: 4e\n", "Line 1 of the rates-input-file gives text after the number in the rate of event 'valve': 4e"},
        {"fan: 2.5 per hour\n",
         "Line 1 of the rates-input-file gives text after the number in the rate of event 'fan': 2.5 per hour"},
        {"pump: -1e-400\n",
         "Line 1 of the rates-input-file gives a negative or infinite rate for event 'pump': -1e-400"},
        // Read as 0, these would be events that never fail.
        {"pump: 1e-400\n",
         "Line 1 of the rates-input-file gives a positive rate below the smallest positive double for event 'pump': "
         "1e-400"},
        {"pump: 0.00002e-320\n",
         "Line 1 of the rates-input-file gives a positive rate below the smallest positive double for event 'pump': "
         "0.00002e-320"},
        // An event has one rate, even when its lines agree.
        {"pump: 1\nvalve: 2\npump: 3\n",
         "Line 3 of the rates-input-file gives a second rate for event 'pump' (line 1 gave the first): pump: 3"},
        {"pump: 1\n\n  pump :: 1\n",
         "Line 3 of the rates-input-file gives a second rate for event 'pump' (line 1 gave the first): pump :: 1"},
        {": 7\n", "Line 1 of the rates-input-file names no event: : 7"},
        {"pump: 1\n  \t: 0.5\n", "Line 2 of the rates-input-file names no event: : 0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const DftInputError& e) {
            EXPECT_EQ(e.what(), std::string(c.message));
            EXPECT_EQ(e.getStatus(), 1);
            EXPECT_EQ(e.getStream(), DftInputError::STANDARD_OUTPUT);
        }
    }
}

// Reading fails as a file's read does: with the system's error number set.
class FailingReadBuffer : public std::streambuf {
protected:
    int_type underflow() override {
        errno = EIO;
        throw std::ios_base::failure("read");
    }
};

TEST(DftRatesReaderTest, StreamThatCannotBeReadNamesTheFileAndTheReason) {
    FailingReadBuffer buffer;
    std::istream in(&buffer);
    DftRateMap rates;
    try {
        readDftRates(in, "job/rates.rates_map", rates);
        ADD_FAILURE() << "read";
    } catch (const DftInputError& e) {
        EXPECT_STREQ(e.what(), "The rates-input-file could not be opened. job/rates.rates_map: Input/output error");
        EXPECT_EQ(e.getStatus(), 102);
        EXPECT_EQ(e.getStream(), DftInputError::STANDARD_ERROR);
    }
}

}  // namespace
