/*
 * Sums the distributions after k steps of a discrete chain, each weighted by the Poisson
 * probability of k steps by time t, until the weights add up to almost 1 or 10000 terms are done.
 */
#include "Uniformisation.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

std::vector<double> transientDistribution(const std::vector<std::vector<double>>& rates, std::vector<double> p,
                                          double t) {
    const std::size_t n = p.size();
    std::vector<double> exit(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (i != j) exit[i] += rates[i][j];
        }
    }
    // The added 1 keeps q positive even without transitions, and above each exit rate, so the
    // chance of staying stays positive.
    const double q = (n == 0 ? 0.0 : *std::max_element(exit.begin(), exit.end())) + 1.0;
    std::vector<double> result(n, 0.0);
    // Poisson weights of the number of uniformised steps by time t.
    double weight = std::exp(-q * t);
    double total = 0.0;
    for (unsigned k = 0; total < 1.0 - 1e-16 && k < 10000; ++k) {
        if (k > 0) {
            std::vector<double> next(n, 0.0);
            for (std::size_t i = 0; i < n; ++i) {
                next[i] += p[i] * (1.0 - exit[i] / q);
                for (std::size_t j = 0; j < n; ++j) {
                    if (i != j) next[j] += p[i] * rates[i][j] / q;
                }
            }
            p = next;
            // With q * t = 2 the weights run e^-2, 2e^-2, 2e^-2.
            weight *= q * t / k;
        }
        for (std::size_t i = 0; i < n; ++i) result[i] += weight * p[i];
        total += weight;
    }
    return result;
}

}  // namespace testsupport
