#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"

namespace torvel {

// A temporary layer over the value store for as long as the object lives,
// so that a tentative evaluation leaves the store as it was also when an
// expression throws.
class TemporaryValueLayer {
public:
    explicit TemporaryValueLayer(GlobalValuation& valuation) : valuation(valuation) {
        valuation.pushTemporaryValuation();
    }
    ~TemporaryValueLayer() { valuation.popTemporaryValuation(); }
    TemporaryValueLayer(const TemporaryValueLayer&) = delete;
    TemporaryValueLayer& operator=(const TemporaryValueLayer&) = delete;

private:
    GlobalValuation& valuation;
};

}  // namespace torvel
