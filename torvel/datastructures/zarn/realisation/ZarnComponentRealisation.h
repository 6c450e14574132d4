#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedIdentifier.h"
#include "torvel/datastructures/zarn/syntax/Realisation.h"

#include <string>
#include <utility>
#include <vector>

namespace torvel {

class RealisedMode;
class ZarnComponentImplementation;

// One instance of a component implementation in a realisation, the parent
// of its ports and data elements. So far only its identity: the elements it
// holds, their per-mode indexes and its printed form come with the model
// constructor.
class ZarnComponentRealisation : public RealisedIdentifier, public Realisation {
public:
    // `parent` is the containing instance, null for the root "main".
    ZarnComponentRealisation(unsigned int id, std::string name,
                             const ZarnComponentImplementation* implementation,
                             const std::vector<const RealisedMode*>& activeInModes,
                             const ZarnComponentRealisation* parent)
        : RealisedIdentifier(id, parent, std::move(name)),
          implementation(implementation),
          activeInModes(activeInModes) {}
    ZarnComponentRealisation(const ZarnComponentRealisation&) = delete;
    ZarnComponentRealisation& operator=(const ZarnComponentRealisation&) = delete;

    const ZarnComponentImplementation* implementation;
    // Modes of the containing instance in which this one is active; empty
    // for the root and for an instance active in every mode.
    std::vector<const RealisedMode*> activeInModes;
};

}  // namespace torvel
