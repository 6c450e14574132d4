#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"

namespace torvel {

// Expression node bound to a value slot of one realisation. Visitors receive
// realised variables as this kind; the typed forms read the slot.
class RealisedVariable : public virtual ZarnExpressionTree {
public:
    ~RealisedVariable() override = default;

protected:
    RealisedVariable() = default;
    RealisedVariable(const RealisedVariable&) = default;
    RealisedVariable& operator=(const RealisedVariable&) = default;
};

}  // namespace torvel
