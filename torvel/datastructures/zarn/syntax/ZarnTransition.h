#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class ZarnAssignment;
class ZarnLinearExpression;
class ZarnTransitionTrigger;

// Moves a component from its source to its target mode when the trigger's
// event occurs and the guard holds; the effects are applied on the way.
class ZarnTransition : public Zarn {
public:
    // Takes over trigger, guard and effects; trigger and guard may be null.
    ZarnTransition(unsigned int id, std::string source, std::string target,
                   ZarnTransitionTrigger* trigger, ZarnLinearExpression* guard,
                   std::vector<ZarnAssignment*> effects);
    ~ZarnTransition() override;
    ZarnTransition(const ZarnTransition&) = delete;
    ZarnTransition& operator=(const ZarnTransition&) = delete;

    // Whether the trigger names a port `name`, of the component itself or of
    // a subcomponent ("sub.name" matches too).
    bool hasTrigger(const std::string& name) const;

    // "m1-[ p  when x >= 2 then y :=  0]->m2; -- 3"
    std::ostream& printZarn(std::ostream& stream) const override;

    unsigned int id;
    std::string source;
    std::string target;
    ZarnTransitionTrigger* trigger;
    ZarnLinearExpression* guard;
    std::vector<ZarnAssignment*> effects;
};

}  // namespace torvel
