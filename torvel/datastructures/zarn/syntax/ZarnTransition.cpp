/*
 * Holds and prints one mode transition. The constructor stores the given pointers and the
 * destructor releases them, which is why the class cannot be copied: two copies would delete the
 * same objects. Trigger and guard are optional, so matching and printing test them for null first.
 */
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"

#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"
#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include <algorithm>
#include <string>
#include <utility>

namespace torvel {

ZarnTransition::ZarnTransition(unsigned int id, std::string source, std::string target,
                               ZarnTransitionTrigger* trigger, ZarnLinearExpression* guard,
                               std::vector<ZarnAssignment*> effects)
    : id(id),
      source(std::move(source)),
      target(std::move(target)),
      trigger(trigger),
      guard(guard),
      effects(std::move(effects)) {}

ZarnTransition::~ZarnTransition() {
    delete trigger;
    delete guard;
    deleteEach(effects);
}

bool ZarnTransition::hasTrigger(const std::string& name) const {
    // Without a trigger no name matches, not even an empty one.
    return trigger != nullptr && trigger->rest == name;
}

std::ostream& ZarnTransition::printZarn(std::ostream& stream) const {
    // With no trigger, guard or effects the output is "m1-[ ]->m2; -- 3".
    stream << source << "-[ ";
    if (trigger != nullptr) {
        // The cast makes overload resolution see a ZarnReference rather than the trigger's own
        // class.
        stream << static_cast<const ZarnReference&>(*trigger) << ' ';
    }
    if (guard != nullptr) {
        stream << " when ";
        guard->printZarn(stream);
    }
    if (!effects.empty()) {
        stream << " then ";
        std::copy(effects.begin(), effects.end(), infix_ostream_iterator<ZarnAssignment>(stream, "; "));
    }
    return stream << "]->" << target << "; -- " << std::to_string(id);
}

}  // namespace torvel
