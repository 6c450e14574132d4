#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedIdentifier.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <string>

namespace torvel {

class ZarnComponentRealisation;

// A port or data element of a realised component. The value store asks it
// for its value type when it adds its slots.
class RealisedPart : public RealisedIdentifier {
public:
    // The owner is also the parent.
    RealisedPart(unsigned int id, const ZarnComponentRealisation* owner, const std::string& name);

    virtual ZarnDataTypeTag type() const = 0;

    const ZarnComponentRealisation* owner;
};

}  // namespace torvel
