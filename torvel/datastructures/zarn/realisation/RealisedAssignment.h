#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"
#include "torvel/datastructures/zarn/syntax/Realisation.h"

namespace torvel {

class RealisedVariable;
class ZarnExpressionTree;

// An update rule of a realised component: a variable bound to a value slot
// is given the value of an expression over other slots. Transition effects
// are assignments; flows and trajectory equations are assignments too, and
// have this class as a virtual base so that each has one such part.
class RealisedAssignment : public Realisation {
public:
    ~RealisedAssignment() override = default;

    // The variable written (not transferred).
    virtual const RealisedVariable* target() const = 0;
    // The expression (not transferred).
    virtual const ZarnExpressionTree* assignment() const = 0;
    // The slots the expression reads.
    virtual const ValueReferenceSet& refsInAssignment() const = 0;
    // Evaluates the expression and writes the value, converted to the
    // target's type, into the target's slot of the store's top layer.
    virtual void applyAssignment() const = 0;

protected:
    RealisedAssignment() = default;
    RealisedAssignment(const RealisedAssignment&) = default;
    RealisedAssignment& operator=(const RealisedAssignment&) = default;
};

}  // namespace torvel
