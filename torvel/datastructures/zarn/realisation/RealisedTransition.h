#pragma once

#include "torvel/datastructures/zarn/syntax/Realisation.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"

#include <ostream>
#include <vector>

namespace torvel {

class RealisedAssignment;
class RealisedEventPort;
class RealisedMode;
class ZarnComponentRealisation;
class ZarnLinearExpression;
class ZarnTransition;

// A transition of one realised component: from `source` to `target` when
// `trigger` fires and the guard holds, applying the effects in order. The
// network and the strategies read its members directly.
class RealisedTransition : public Realisation {
public:
    // Takes over the guard (null: no guard) and the effects, also when it
    // fails.
    RealisedTransition(unsigned int id, const ZarnComponentRealisation* component,
                       const ZarnTransition* transition, const RealisedMode* source,
                       const RealisedMode* target, const RealisedEventPort* trigger,
                       ZarnLinearExpression* guard, const std::vector<RealisedAssignment*>& effects);
    ~RealisedTransition() override;
    RealisedTransition(const RealisedTransition&) = delete;
    RealisedTransition& operator=(const RealisedTransition&) = delete;

    bool isTriggeredBy(const RealisedEventPort* port) const { return trigger == port; }
    // Whether the trigger is a port of a subcomponent rather than an own one.
    bool hasDirectCommunicationTrigger() const;
    // True without a guard.
    bool guardHolds() const;
    // When from now the guard keeps holding while time passes; always
    // without a guard.
    TimeInterval guardHoldsWhile() const;

    // "(source)-[(port)[id] when guard then e1; e2]->target id (target)"
    std::ostream& print(std::ostream& stream) const override;

    unsigned int id;
    const RealisedMode* source;
    const RealisedMode* target;
    const RealisedEventPort* trigger;
    ZarnLinearExpression* guard;               // owned; null when none
    std::vector<RealisedAssignment*> effects;  // owned, in execution order
    const ZarnComponentRealisation* component;
    const ZarnTransition* transition;
    // Some effect writes a clock or continuous variable: only then must the
    // target mode's invariant be checked with the effects applied
    // tentatively, and only then do the cached time windows of the
    // component's guards and invariants go stale.
    bool assignsContinuous;
};

}  // namespace torvel
