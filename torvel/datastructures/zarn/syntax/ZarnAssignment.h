#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <ostream>

namespace torvel {

class ZarnExpressionTree;
class ZarnVariable;

// Sets a variable to the value of an expression (an effect of a transition).
class ZarnAssignment : public Zarn {
public:
    // Takes over both.
    ZarnAssignment(ZarnVariable* variable, ZarnExpressionTree* expression);
    ~ZarnAssignment() override;
    ZarnAssignment(const ZarnAssignment&) = delete;
    ZarnAssignment& operator=(const ZarnAssignment&) = delete;

    // "y :=  0" (two blanks after the sign), without ";".
    std::ostream& printZarn(std::ostream& stream) const override;

    ZarnVariable* variable;
    ZarnExpressionTree* expression;
};

}  // namespace torvel
