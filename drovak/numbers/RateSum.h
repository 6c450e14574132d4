#ifndef DROVAK_NUMBERS_RATESUM_H
#define DROVAK_NUMBERS_RATESUM_H

// Whether rates can be added up without passing the largest double, in
// whatever order and grouping the chain's steps add them.

namespace drovak {

// sum is one sum of non-negative terms; any other sum of those terms (or of
// some of them) takes at most `additions` rounded additions on the way from
// each term to the result. False when one of them may pass the largest
// double, where it would be infinite: the orders round differently, so a
// sum that is the largest double in one order can pass it in another, and a
// sum that close to it is refused as well. NaN is not finite.
bool sumStaysFinite(double sum, unsigned additions);

}  // namespace drovak

#endif
