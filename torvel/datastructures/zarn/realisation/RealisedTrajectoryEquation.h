#pragma once

#include "torvel/datastructures/zarn/syntax/Realisation.h"

namespace torvel {

// Realised rate rule of a clock or continuous variable, held by the realised
// mode in which it applies. The mode prints the equations and deletes them
// through this class.
class RealisedTrajectoryEquation : public Realisation {
public:
    ~RealisedTrajectoryEquation() override = default;

protected:
    RealisedTrajectoryEquation() = default;
};

}  // namespace torvel
