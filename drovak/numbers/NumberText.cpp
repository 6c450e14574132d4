#include "drovak/numbers/NumberText.h"

#include <cctype>

namespace drovak {

bool hasNonZeroDigit(const std::string& number) {
    std::size_t i = 0;
    while (i < number.size() && std::isspace(static_cast<unsigned char>(number[i])) != 0) ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    // In a hexadecimal number "e" is a digit and "p" starts the exponent.
    const bool hexadecimal = number.compare(i, 2, "0x") == 0 || number.compare(i, 2, "0X") == 0;
    if (hexadecimal) i += 2;
    const std::size_t exponent = number.find_first_of(hexadecimal ? "pP" : "eE", i);
    const std::size_t digit = number.find_first_of(hexadecimal ? "123456789abcdefABCDEF" : "123456789", i);
    return digit < exponent;
}

}  // namespace drovak
