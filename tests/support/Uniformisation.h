#pragma once

#include <vector>

namespace testsupport {

// The distribution p(t) of a continuous-time Markov chain that starts with
// the distribution p, worked out by uniformisation. rates[i][j] is the rate
// from i to j; the diagonal is not read.
std::vector<double> transientDistribution(const std::vector<std::vector<double>>& rates, std::vector<double> p,
                                          double t);

}  // namespace testsupport
