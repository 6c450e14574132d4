/*
 * Folds the variables into one product, starting from the constant one as neutral element.
 */
#include "trelkin-1.5/src/ComputeCube.h"

namespace trelkin {
namespace internal {

BDD computeCube(Cudd* manager, std::vector<BDD> variables) {
    BDD cube = manager->bddOne();
    for (const BDD& v : variables) cube &= v;
    return cube;
}

}  // namespace internal
}  // namespace trelkin
