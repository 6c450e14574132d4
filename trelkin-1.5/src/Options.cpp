/*
 * Default values of the global settings. epsilon is read anew at each merging of rates, so a
 * change affects later signatures only.
 */
#include "trelkin-1.5/src/Options.h"

namespace trelkin {
namespace options {

std::uint32_t closure_algo = 0;
bool optimize_cofactors = true;
bool prepartitioning = false;
bool change_varorder = false;
bool reorder = false;
std::int32_t verbosity = 0;
double epsilon = 1e-10;

std::int32_t bisimtype = 3;
std::string outfile = "/dev/null";
std::string infile;
std::int32_t divergence = 0;
std::int32_t outformat = 0;

}  // namespace options
}  // namespace trelkin
