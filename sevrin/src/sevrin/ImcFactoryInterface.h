#ifndef SEVRIN_IMCFACTORYINTERFACE_H
#define SEVRIN_IMCFACTORYINTERFACE_H

// Chains that are made to be composed: every chain of one factory shares
// the factory's decision-diagram manager, its action domain and its
// internal action, and gets state variables of its own. A factory may be
// deleted while its chains live on.

#include "sevrin/BigInt.h"
#include "sevrin/ImcInterface.h"

#include <vector>

namespace sevrin {

class ImcFactoryInterface {
public:
    virtual ~ImcFactoryInterface() = default;

    virtual big_int getInternalAction() const = 0;
    // Capacity of the action encoding: the smallest power of two not below
    // the number of actions the factory was made for.
    virtual big_int getNumberOfActions() const = 0;
    // Label ids 0 to this number - 1 have an (empty) state set in every new
    // chain.
    virtual label_type getNumberOfStateLabels() const = 0;
    // A new empty chain for stateSpaceSize (> 0) states, rounded up to a
    // power of two; owned by the caller.
    virtual ImcInterface* createImc(big_int stateSpaceSize) = 0;
};

// Entry points with unmangled names, so that they can be looked up in the
// library by name.
extern "C" {

// Requires numberOfActions > 0 and internalAction < numberOfActions. The
// factory is owned by the caller.
ImcFactoryInterface* createImcFactory(big_int numberOfActions, label_type numberOfStateLabels, big_int internalAction);

// The left-nested parallel composition ((c0 with c1) with c2) ... of a
// non-empty list of chains of one factory, optionally with unreachable
// parts removed and then minimised after every step. The chains of the
// list are not changed; the result (a clone of c0 for a one-element list)
// is owned by the caller.
ImcInterface* composeImcs(const std::vector<ImcInterface*>& imcsToCompose,
                          const std::vector<big_int>* synchronisationActions, bool aggregateEachStep,
                          bool removeUnreachableEachStep);
}

}  // namespace sevrin

#endif
