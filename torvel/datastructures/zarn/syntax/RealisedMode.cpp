#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"
#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include <algorithm>

namespace torvel {

RealisedMode::RealisedMode(unsigned int id, const std::string& name, const ZarnModeType& type)
    : id(id), name(name), invariant(nullptr), type(type) {}

RealisedMode::~RealisedMode() {
    delete invariant;
    for (RealisedTrajectoryEquation* equation : trajectories) {
        delete equation;
    }
}

std::ostream& RealisedMode::print(std::ostream& stream) const {
    stream << name << ':' << type << " mode";
    return printInvariants(stream);
}

std::ostream& RealisedMode::printInvariants(std::ostream& stream) const {
    if (invariant == nullptr && trajectories.empty()) {
        return stream;
    }
    stream << " while ";
    if (invariant != nullptr) {
        invariant->printZarn(stream);
        if (!trajectories.empty()) {
            stream << " and ";
        }
    }
    std::copy(trajectories.begin(), trajectories.end(),
              infix_ostream_iterator<RealisedTrajectoryEquation>(stream, " and "));
    return stream;
}

}  // namespace torvel
