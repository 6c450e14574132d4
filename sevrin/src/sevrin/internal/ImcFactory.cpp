/*
 * Makes chains that share one diagram manager and one action domain. The constructor sets up both,
 * and createImc hands them to every new chain with the label count and the internal action.
 */
#include "sevrin/internal/ImcFactory.h"

#include "sevrin/internal/NiceImc.h"

#include <cassert>
#include <memory>

namespace sevrin {
namespace internal {

ImcFactory::ImcFactory(big_int numberOfActions, label_type numberOfStateLabels, big_int internalAction)
    : cuddManager(new Cudd(0, 0, 256, 262144, 0)),
      bddDomainManager(cuddManager.get()),
      actionDomain(bddDomainManager.createBddDomain(numberOfActions, -1)),
      numberOfStateLabels(numberOfStateLabels),
      internalAction(std::move(internalAction)) {}

big_int ImcFactory::getInternalAction() const { return internalAction; }

big_int ImcFactory::getNumberOfActions() const { return bddDomainManager.getDomainCapacity(actionDomain); }

label_type ImcFactory::getNumberOfStateLabels() const { return numberOfStateLabels; }

ImcInterface* ImcFactory::createImc(big_int stateSpaceSize) {
    assert(stateSpaceSize > 0);
    // The caller owns the chain, whose shared pointer keeps the manager alive even after the
    // factory is gone.
    return std::make_unique<NiceImc>(cuddManager, actionDomain, std::move(stateSpaceSize), numberOfStateLabels,
                                     internalAction)
        .release();
}

}  // namespace internal
}  // namespace sevrin
