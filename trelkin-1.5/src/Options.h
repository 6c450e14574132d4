#ifndef TRELKIN_OPTIONS_H
#define TRELKIN_OPTIONS_H

// Process-wide settings of the bisimulation. Nothing in the converter
// changes them; the chain wrapper reads them when it minimises a chain.

#include <cstdint>
#include <string>

namespace trelkin {
namespace options {

// Internal-action closure: 0 linear, 1 quadratic, 2 recursive.
extern std::uint32_t closure_algo;
// Optimised extraction of unstable blocks.
extern bool optimize_cofactors;
extern bool prepartitioning;
// Regroup the variable order before the quotient is built.
extern bool change_varorder;
// Dynamic reordering during the bisimulation.
extern bool reorder;
// Messages of the reordering hooks, only when not 0.
extern std::int32_t verbosity;
// Relative difference up to which two cumulative rates count as one: sums
// of the same rates in different orders differ by rounding.
extern double epsilon;

// Kept with the others; no operation of this system consults them.
extern std::int32_t bisimtype;
extern std::string outfile;
extern std::string infile;
extern std::int32_t divergence;
extern std::int32_t outformat;

}  // namespace options
}  // namespace trelkin

#endif
