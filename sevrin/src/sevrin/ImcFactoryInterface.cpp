/*
 * Creates chain factories and folds a list of chains into one composition. Callers receive raw
 * pointers they own; until the return a unique_ptr holds the running result, so an exception frees
 * it.
 */
#include "sevrin/ImcFactoryInterface.h"

#include "sevrin/internal/ImcFactory.h"

#include <cassert>
#include <memory>

namespace sevrin {

ImcFactoryInterface* createImcFactory(big_int numberOfActions, label_type numberOfStateLabels, big_int internalAction) {
    assert(numberOfActions > 0);
    // With 4 actions, internal action 3 passes and 4 fails.
    assert(numberOfActions > internalAction);
    return std::make_unique<internal::ImcFactory>(std::move(numberOfActions), numberOfStateLabels,
                                                  std::move(internalAction))
        .release();
}

ImcInterface* composeImcs(const std::vector<ImcInterface*>& imcsToCompose,
                          const std::vector<big_int>* synchronisationActions, bool aggregateEachStep,
                          bool removeUnreachableEachStep) {
    assert(imcsToCompose.size() > 0);
    // Starting from a clone leaves the first chain untouched by the in-place steps below.
    std::unique_ptr<ImcInterface> result(imcsToCompose.front()->clone());
    for (std::size_t i = 1; i < imcsToCompose.size(); ++i) {
        // The previous result goes as soon as the next one exists.
        result.reset(result->composeWith(*imcsToCompose[i], synchronisationActions));
        // Runs before aggregate, so minimisation works on the reduced chain.
        if (removeUnreachableEachStep) result->removeUnreachableParts();
        if (aggregateEachStep) result->aggregate();
    }
    return result.release();
}

}  // namespace sevrin
