#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"

#include <memory>
#include <utility>

namespace torvel {

class GlobalValuation;
class RealisedIdentifier;

// Expression leaf bound to one value slot of one realisation: the slot's
// index within its value type (the type is the leaf's type()), a share of
// the value store, and the part whose slot it is. Visitors receive realised
// variables as this kind; the typed forms read the slot. A realised variable
// only reads; writers go through the store with its index.
class RealisedVariable : public virtual ZarnExpressionTree {
public:
    ~RealisedVariable() override = default;

    ValueRef index;
    std::shared_ptr<GlobalValuation> valuation;
    const RealisedIdentifier* part;  // for its name; not owned

protected:
    RealisedVariable(std::shared_ptr<GlobalValuation> valuation, ValueRef index,
                     const RealisedIdentifier* part)
        : index(index), valuation(std::move(valuation)), part(part) {}
    RealisedVariable(const RealisedVariable&) = default;
    RealisedVariable& operator=(const RealisedVariable&) = default;
};

}  // namespace torvel
