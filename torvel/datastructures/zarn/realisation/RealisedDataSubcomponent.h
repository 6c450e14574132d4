#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedPart.h"
#include "torvel/datastructures/zarn/syntax/Realisation.h"

#include <ostream>
#include <vector>

namespace torvel {

class RealisedMode;
class ZarnDataSubcomponent;

// A data element of a realised component; its value lives in the value
// store.
class RealisedDataSubcomponent : public RealisedPart, public Realisation {
public:
    RealisedDataSubcomponent(unsigned int id, const ZarnDataSubcomponent* element,
                             const ZarnComponentRealisation* owner,
                             const std::vector<const RealisedMode*>& modes);

    ZarnDataTypeTag type() const override;
    // "[id] (name)"
    std::ostream& print(std::ostream& stream) const override;

    const ZarnDataSubcomponent* dataSubcomponent;
    // The owner's modes in which the element exists; empty for every mode.
    std::vector<const RealisedMode*> activeInModes;
};

}  // namespace torvel
