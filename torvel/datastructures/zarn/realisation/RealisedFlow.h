#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedAssignment.h"

#include <vector>

namespace torvel {

class RealisedMode;

// A standing data dependency of a realised component: an assignment that
// data propagation re-applies while the component is in one of the modes
// the flow holds in. Model flows and data connections both become flows.
class RealisedFlow : public virtual RealisedAssignment {
public:
    ~RealisedFlow() override = default;

    // The modes of the declaring component in which the flow holds; empty
    // for every mode.
    virtual const std::vector<const RealisedMode*>& activeIn() const = 0;

protected:
    RealisedFlow() = default;
    RealisedFlow(const RealisedFlow&) = default;
    RealisedFlow& operator=(const RealisedFlow&) = default;
};

}  // namespace torvel
