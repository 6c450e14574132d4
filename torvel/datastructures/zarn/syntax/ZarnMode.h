#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnModeType.h"

#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class ZarnLinearExpression;
class ZarnTrajectoryEquation;

// A mode of a component implementation, with its optional invariant and the
// rates its trajectory equations give clocks and continuous variables.
class ZarnMode : public Zarn {
public:
    // Takes over the invariant (may be null) and the equations (non-null).
    ZarnMode(unsigned int id, const std::string& name, const ZarnModeType& type,
             ZarnLinearExpression* invariant, const std::vector<ZarnTrajectoryEquation*>& trajectories);
    ~ZarnMode() override;
    ZarnMode(const ZarnMode&) = delete;
    ZarnMode& operator=(const ZarnMode&) = delete;

    // "idle: initial mode while x <= 5 and x' = 1;"
    std::ostream& printZarn(std::ostream& stream) const override;
    // " while ..." when there is an invariant or an equation; always ";".
    std::ostream& printInvariants(std::ostream& stream) const;

    unsigned int id;
    std::string name;
    ZarnLinearExpression* invariant;
    std::vector<ZarnTrajectoryEquation*> trajectories;
    ZarnModeType type;
};

}  // namespace torvel
