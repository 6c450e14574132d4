#ifndef SEVRIN_BIGINT_H
#define SEVRIN_BIGINT_H

// Arbitrary-precision integers for state numbers, action numbers and
// counts of the chain library.

#include <gmpxx.h>

namespace sevrin {

typedef mpz_class big_int;

}  // namespace sevrin

#endif
