/*
 * Answers whether, and for how long, a mode's invariant lets time pass, and prints the mode. Both
 * questions go to the invariant expression, and a null invariant counts as one that is satisfied
 * forever.
 */
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/ModePrinting.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

namespace torvel {

RealisedMode::RealisedMode(unsigned int id, const std::string& name, const ZarnModeType& type)
    : id(id), name(name), invariant(nullptr), type(type) {}

RealisedMode::~RealisedMode() {
    // Deleting null does nothing, so a mode without an invariant needs no test here. The deletions
    // need the complete element types, which the header only forward-declares.
    delete invariant;
    deleteEach(trajectories);
}

std::ostream& RealisedMode::print(std::ostream& stream) const {
    stream << name << ':' << type << " mode";
    return printInvariants(stream);
}

std::ostream& RealisedMode::printInvariants(std::ostream& stream) const {
    return printModeConditions(stream, invariant, trajectories);
}

bool RealisedMode::invariantHolds() const {
    return invariant == nullptr || invariant->holds();
}

TimeInterval RealisedMode::invariantHoldsWhile() const {
    if (invariant == nullptr) {
        return TimeInterval(0.0, TimeInterval::INF_TIME);
    }
    return invariant->holdsWhile();
}

std::ostream& operator<<(std::ostream& stream, const std::vector<const RealisedMode*>& modes) {
    return printInModes(stream, modes);
}

}  // namespace torvel
