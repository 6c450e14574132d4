/*
 * Couples a continuous variable with a constant rate of value type T and hands both out as typed
 * pointers that stay owned by the equation. The constructor, destructor and printer are defined in
 * the source file and instantiated there for the listed value types.
 */
#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include <ostream>

namespace torvel {

// Trajectory equation whose rate is a constant of value type T.
template <class T>
class TypedZarnTrajectoryEquation : public ZarnTrajectoryEquation {
public:
    // Takes over both.
    TypedZarnTrajectoryEquation(TypedZarnVariable<ZarnContinuous>* variable, TypedZarnValue<T>* rate);
    ~TypedZarnTrajectoryEquation() override;
    // A copy would share both pointers and delete them twice.
    TypedZarnTrajectoryEquation(const TypedZarnTrajectoryEquation&) = delete;
    TypedZarnTrajectoryEquation& operator=(const TypedZarnTrajectoryEquation&) = delete;

    // "x' = 1"
    std::ostream& printZarn(std::ostream& stream) const override;
    ZarnDataTypeTag type() const override { return T::tag; }
    TypedZarnVariable<ZarnContinuous>* variable() const override { return var; }
    // Covariant return: the base is no template and cannot name T, so callers holding the base get
    // a less specific pointer.
    TypedZarnValue<T>* rhs() const override { return rateValue; }

    TypedZarnVariable<ZarnContinuous>* var;
    TypedZarnValue<T>* rateValue;
};

#define TORVEL_EXTERN_TRAJECTORY_EQUATION(T) extern template class TypedZarnTrajectoryEquation<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_TRAJECTORY_EQUATION)
#undef TORVEL_EXTERN_TRAJECTORY_EQUATION

}  // namespace torvel
