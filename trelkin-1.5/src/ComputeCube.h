#ifndef TRELKIN_COMPUTECUBE_H
#define TRELKIN_COMPUTECUBE_H

#include "dd/Cudd.h"

#include <vector>

namespace trelkin {
namespace internal {

// Conjunction of the variables (true for none): the set of variables to
// abstract.
BDD computeCube(Cudd* manager, std::vector<BDD> variables);

}  // namespace internal
}  // namespace trelkin

#endif
