#include "torvel/datastructures/zarn/syntax/ZarnMode.h"

#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/ModePrinting.h"
#include "torvel/datastructures/zarn/syntax/ZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

namespace torvel {

// The handler runs when copying the name or the list fails: the mode was
// handed the invariant and the equations, so they must not leak.
ZarnMode::ZarnMode(unsigned int id, const std::string& name, const ZarnModeType& type,
                   ZarnLinearExpression* invariant,
                   const std::vector<ZarnTrajectoryEquation*>& trajectories) try
    : id(id), name(name), invariant(invariant), trajectories(trajectories), type(type) {
} catch (...) {
    delete invariant;
    deleteEach(trajectories);
}

ZarnMode::~ZarnMode() {
    delete invariant;
    deleteEach(trajectories);
}

std::ostream& ZarnMode::printZarn(std::ostream& stream) const {
    stream << name << ':' << type << " mode";
    return printInvariants(stream);
}

std::ostream& ZarnMode::printInvariants(std::ostream& stream) const {
    return printModeConditions(stream, invariant, trajectories) << ';';
}

}  // namespace torvel
