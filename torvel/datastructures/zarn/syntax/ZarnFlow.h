#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"

#include <ostream>
#include <string>
#include <vector>

namespace torvel {

// Assignment that data propagation keeps applying while the component is in
// one of the named modes.
class ZarnFlow : public ZarnAssignment {
public:
    ZarnFlow(ZarnVariable* variable, ZarnExpressionTree* expression,
             const std::vector<std::string>& modes);

    // The assignment, " in modes (m1, m2)" when modes are named, then ";".
    std::ostream& printZarn(std::ostream& stream) const override;

    std::vector<std::string> modes;  // empty when the model names none
};

}  // namespace torvel
