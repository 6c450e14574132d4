#include "drovak/imc_output/RateText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace imc_output {

namespace {

// Every finite double is a multiple of 2^-1074, so its exact decimal
// expansion ends at the latest 1074 digits after the point; the integral part
// has at most 309 digits.
constexpr int kMaxDecimals = 1074;
constexpr int kMaxIntegralDigits = 310;

std::string fixedText(double value, int decimals) {
    std::string text(std::size_t(kMaxIntegralDigits + 2 + decimals), '\0');
    const auto result = std::to_chars(&text[0], &text[0] + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(std::size_t(result.ptr - text.data()));
    return text;
}

bool readsBackAs(const std::string& text, double value) {
    double back = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    return result.ec == std::errc() && back == value;
}

// Decimals of the shortest text that reads back as the value: its significant
// digits after the point in fixed notation.
int shortestDecimals(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const std::string shortest(text, result.ptr);
    const std::size_t e = shortest.find('e');
    const std::string mantissa = shortest.substr(0, e);
    const int exponent = std::stoi(shortest.substr(e + 1));
    const std::size_t point = mantissa.find('.');
    const int fractionDigits = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
    return std::max(0, fractionDigits - exponent);
}

}  // namespace

std::string rateText(double rate, int decimals) {
    std::string text = fixedText(rate, decimals);
    if (!std::isfinite(rate) || readsBackAs(text, rate)) return text;
    for (int more = std::max(decimals + 1, shortestDecimals(rate)); more <= kMaxDecimals; ++more) {
        text = fixedText(rate, more);
        if (readsBackAs(text, rate)) break;
    }
    return text;
}

void writeRate(std::ostream& stream, double rate, int decimals) { stream << rateText(rate, decimals); }

}  // namespace imc_output
