/*
 * Holds a mode change of a component instance with its optional trigger, guard and effects, and
 * answers when the guard holds. It owns the guard and the effects; modes, ports and the syntax
 * transition are only pointed to. Whether an effect writes a clock or continuous variable is
 * worked out once, at construction, so the effects must have their targets by then.
 */
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"

#include "torvel/datastructures/zarn/realisation/RealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"
#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include <algorithm>

namespace torvel {

namespace {

bool writesClockOrContinuous(const RealisedAssignment* effect) {
    const ZarnDataTypeTag type = effect->target()->type();
    return type == ZarnClockTag || type == ZarnContinuousTag;
}

}  // namespace

RealisedTransition::RealisedTransition(unsigned int id, const ZarnComponentRealisation* component,
                                       const ZarnTransition* transition, const RealisedMode* source,
                                       const RealisedMode* target, const RealisedEventPort* trigger,
                                       ZarnLinearExpression* guard,
                                       const std::vector<RealisedAssignment*>& effects) try
    : id(id),
      source(source),
      target(target),
      trigger(trigger),
      guard(guard),
      effects(effects),
      component(component),
      transition(transition),
      assignsContinuous(std::any_of(effects.begin(), effects.end(), writesClockOrContinuous)) {
} catch (...) {
    // The destructor does not run after a failed construction, so the parts taken over are freed
    // here and the caller must not delete them again. Both names mean the parameters, and the
    // exception is rethrown when the handler ends.
    delete guard;
    deleteEach(effects);
}

RealisedTransition::~RealisedTransition() {
    delete guard;
    deleteEach(effects);
}

// Needs a trigger, though print allows for none. Owners are compared by address, so a port of
// another instance of the same implementation counts as direct.
bool RealisedTransition::hasDirectCommunicationTrigger() const {
    return trigger->owner != component;
}

bool RealisedTransition::guardHolds() const {
    return guard == nullptr || guard->holds();
}

TimeInterval RealisedTransition::guardHoldsWhile() const {
    // No guard means no restriction, in keeping with guardHolds: the interval starts at 0.0 and
    // has no finite end.
    if (guard == nullptr) {
        return TimeInterval(0.0, TimeInterval::INF_TIME);
    }
    return guard->holdsWhile();
}

std::ostream& RealisedTransition::print(std::ostream& stream) const {
    stream << '(' << source->name << ")-[";
    if (trigger != nullptr) {
        trigger->print(stream);
    }
    if (guard != nullptr) {
        stream << " when ";
        guard->printZarn(stream);
    }
    if (!effects.empty()) {
        stream << " then ";
        std::copy(effects.begin(), effects.end(), infix_ostream_iterator<RealisedAssignment>(stream, "; "));
    }
    return stream << "]->" << target->id << " (" << target->name << ')';
}

}  // namespace torvel
