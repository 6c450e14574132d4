/*
 * Builds, frees and prints a trajectory equation that owns both its variable and its constant
 * rate.
 */
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"

namespace torvel {

template <class T>
TypedZarnTrajectoryEquation<T>::TypedZarnTrajectoryEquation(
    TypedZarnVariable<ZarnContinuous>* variable, TypedZarnValue<T>* rate)
    : var(variable), rateValue(rate) {}

template <class T>
TypedZarnTrajectoryEquation<T>::~TypedZarnTrajectoryEquation() {
    delete var;
    delete rateValue;
}

template <class T>
std::ostream& TypedZarnTrajectoryEquation<T>::printZarn(std::ostream& stream) const {
    var->printZarn(stream);
    stream << "' = ";
    return rateValue->printZarn(stream);
}

// The member bodies are visible only here, so every listed value type is instantiated here; the
// header's extern declarations rely on it.
#define TORVEL_INSTANTIATE_TRAJECTORY_EQUATION(T) template class TypedZarnTrajectoryEquation<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_TRAJECTORY_EQUATION)
#undef TORVEL_INSTANTIATE_TRAJECTORY_EQUATION

}  // namespace torvel
