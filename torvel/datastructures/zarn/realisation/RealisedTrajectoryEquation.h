#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedAssignment.h"

namespace torvel {

class RealisedVariable;

// Realised rate rule of a clock or continuous variable, held by the realised
// mode in which it applies (the mode prints the equations and deletes them
// through this class). As an assignment it writes the rate into the
// variable's derivative slot when the mode is entered; applyTime advances
// the variable itself while time passes.
class RealisedTrajectoryEquation : public virtual RealisedAssignment {
public:
    ~RealisedTrajectoryEquation() override = default;

    // The variable that evolves with time (not transferred).
    virtual const RealisedVariable* variable() const = 0;
    // Adds rate times `elapsed` to the variable, in the store's top layer.
    virtual void applyTime(double elapsed) const = 0;

protected:
    RealisedTrajectoryEquation() = default;
    RealisedTrajectoryEquation(const RealisedTrajectoryEquation&) = default;
    RealisedTrajectoryEquation& operator=(const RealisedTrajectoryEquation&) = default;
};

}  // namespace torvel
