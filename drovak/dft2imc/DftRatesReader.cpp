#include "drovak/dft2imc/DftRatesReader.h"

#include "drovak/numbers/NumberText.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <map>
#include <vector>

namespace drovak {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(const std::string& text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

// Length of the longest prefix of text that is a decimal floating-point
// number (sign, digits with an optional point, optional exponent); 0 when
// there is none. Hexadecimal numbers, "inf" and "nan" are not rates.
std::size_t decimalPrefixLength(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t integerEnd = skipDigits(text, i);
    bool anyDigit = integerEnd > i;
    i = integerEnd;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionEnd = skipDigits(text, i + 1);
        anyDigit = anyDigit || fractionEnd > i + 1;
        i = fractionEnd;
    }
    if (!anyDigit) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentEnd = skipDigits(text, j);
        if (exponentEnd > j) i = exponentEnd;
    }
    return i;
}

DftInputError lineError(unsigned lineNumber, const std::string& what) {
    return DftInputError(1, "Line " + std::to_string(lineNumber) + " of the rates-input-file " + what,
                         DftInputError::STANDARD_OUTPUT);
}

double readRate(const std::string& name, const std::string& text, unsigned lineNumber) {
    const std::size_t length = decimalPrefixLength(text);
    if (length == 0) {
        throw lineError(lineNumber, "gives no number as the rate of event '" + name + "': " + text);
    }
    // Read by its start alone, "0,3" or "0x1p-2" would be the rate 0: the
    // event would never fail. The text is trimmed, so nothing may follow.
    if (length != text.size()) {
        throw lineError(lineNumber, "gives text after the number in the rate of event '" + name + "': " + text);
    }
    // The prefix is plain decimal, so strtod reads exactly it; an overflow
    // gives infinity, an underflow 0 (or -0).
    const double rate = std::strtod(text.c_str(), nullptr);
    const bool nonZero = hasNonZeroDigit(text);
    if (!(rate >= 0) || std::isinf(rate) || (nonZero && text[0] == '-')) {
        throw lineError(lineNumber, "gives a negative or infinite rate for event '" + name + "': " + text);
    }
    // Read as 0, the event would never fail.
    if (rate == 0 && nonZero) {
        throw lineError(lineNumber,
                        "gives a positive rate below the smallest positive double for event '" + name + "': " + text);
    }
    return rate + 0.0;  // no negative zero
}

}  // namespace

void readDftRates(std::istream& in, const std::string& path, DftRateMap& rates) {
    std::string line;
    unsigned lineNumber = 0;
    std::map<std::string, unsigned> lineOfName;  // of this file
    while (std::getline(in, line)) {
        ++lineNumber;
        // Editors may start a UTF-8 file with a byte order mark, which is no
        // part of the first event's name.
        static const std::string byteOrderMark = "\xEF\xBB\xBF";
        if (lineNumber == 1 && line.compare(0, byteOrderMark.size(), byteOrderMark) == 0) {
            line.erase(0, byteOrderMark.size());
        }
        boost::algorithm::trim(line);
        if (line.empty()) continue;
        std::vector<std::string> parts;
        boost::algorithm::split(parts, line, boost::algorithm::is_any_of(":"), boost::algorithm::token_compress_on);
        if (parts.size() != 2) throw lineError(lineNumber, "is not of the form 'event: rate': " + line);
        boost::algorithm::trim(parts[0]);
        boost::algorithm::trim(parts[1]);
        if (parts[0].empty()) throw lineError(lineNumber, "names no event: " + line);
        const auto first = lineOfName.emplace(parts[0], lineNumber);
        if (!first.second) {
            throw lineError(lineNumber, "gives a second rate for event '" + parts[0] + "' (line " +
                                            std::to_string(first.first->second) + " gave the first): " + line);
        }
        rates[parts[0]] = readRate(parts[0], parts[1], lineNumber);
    }
    // The failed read has just set errno.
    if (in.bad()) throw unreadableRatesFile(path, errno);
}

DftInputError unreadableRatesFile(const std::string& path, int error) {
    const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
    // The sentence that scripts know, period and all, comes first.
    return DftInputError(102, "The rates-input-file could not be opened. " + path + reason,
                         DftInputError::STANDARD_ERROR);
}

DftInputError ratesPastTheLargestDouble(const std::string& path) {
    return DftInputError(1, "The rates in the rates-input-file add up past the largest double (about 1.8e308): " + path,
                         DftInputError::STANDARD_OUTPUT);
}

}  // namespace drovak
