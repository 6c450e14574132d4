#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

namespace torvel {

// Guard of a transition or invariant of a mode. Realised modes own one and
// delete it through this class; the evaluable form and its clauses come with
// the guard machinery.
class ZarnLinearExpression : public Zarn {
public:
    ~ZarnLinearExpression() override = default;

protected:
    ZarnLinearExpression() = default;
};

}  // namespace torvel
