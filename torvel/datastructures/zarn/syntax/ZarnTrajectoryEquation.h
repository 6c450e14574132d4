#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

namespace torvel {

class ZarnValue;
class ZarnVariable;

// Constant rate at which a clock or continuous variable changes while the
// mode holding the equation is active.
class ZarnTrajectoryEquation : public Zarn {
public:
    ~ZarnTrajectoryEquation() override = default;

    // Value type of the rate.
    virtual ZarnDataTypeTag type() const = 0;
    virtual ZarnVariable* variable() const = 0;
    virtual ZarnValue* rhs() const = 0;

protected:
    ZarnTrajectoryEquation() = default;
    ZarnTrajectoryEquation(const ZarnTrajectoryEquation&) = default;
    ZarnTrajectoryEquation& operator=(const ZarnTrajectoryEquation&) = default;
};

}  // namespace torvel
