#ifndef DROVAK_NUMBERS_NUMBERTEXT_H
#define DROVAK_NUMBERS_NUMBERTEXT_H

// What the text of a number says beyond the double read from it.

#include <string>

namespace drovak {

// Whether a number written as strtod reads it (blanks and a sign first,
// decimal or hexadecimal, an optional exponent) has a digit other than 0
// before its exponent. A double read as 0 from such a text stands for a
// number too close to 0 for a double, not for 0.
bool hasNonZeroDigit(const std::string& number);

}  // namespace drovak

#endif
