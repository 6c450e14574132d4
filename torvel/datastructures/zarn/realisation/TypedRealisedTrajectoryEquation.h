#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"

#include <memory>
#include <ostream>
#include <vector>

namespace torvel {

// Trajectory equation of a variable of type A (continuous or clock) with a
// rate of numeric type B. Its assignment part writes the rate into the
// derivative slot.
template <class A, class B>
class TypedRealisedTrajectoryEquation : public RealisedTrajectoryEquation,
                                        public TypedRealisedAssignment<A, B> {
    static_assert(isTrajectoryPair<A, B>, "no trajectory equation between these types");

public:
    // Takes over variable, derivative and rate.
    TypedRealisedTrajectoryEquation(TypedRealisedVariable<A>* variable,
                                    TypedRealisedVariable<A>* derivative,
                                    TypedZarnExpressionTree<B>* rate,
                                    const std::vector<RealisedVariable*>& references,
                                    std::shared_ptr<GlobalValuation> valuation);
    ~TypedRealisedTrajectoryEquation() override;

    // "variable' = rate", e.g. "level{=2:continuous}' = 0.5".
    std::ostream& print(std::ostream& out) const override;
    const RealisedVariable* variable() const override;
    // value + rate * elapsed, the rate evaluated afresh; the derivative slot
    // is not read.
    void applyTime(double elapsed) const override;

private:
    std::unique_ptr<TypedRealisedVariable<A>> trajectoryVariable;
};

// A new equation for the types of variable and rate, owned by the caller;
// null, taking over nothing, when any of variable, derivative and rate is
// null, the two variables differ in type, or the types have no equation.
RealisedTrajectoryEquation* makeTrajectory(RealisedVariable* variable, RealisedVariable* derivative,
                                           ZarnExpressionTree* rate,
                                           std::vector<RealisedVariable*> references,
                                           std::shared_ptr<GlobalValuation> valuation);
// The same for variables whose type is known.
template <class T>
RealisedTrajectoryEquation* makeTrajectory(TypedRealisedVariable<T>* variable,
                                           TypedRealisedVariable<T>* derivative,
                                           ZarnExpressionTree* rate,
                                           std::vector<RealisedVariable*> references,
                                           std::shared_ptr<GlobalValuation> valuation);

#define TORVEL_EXTERN_TRAJECTORY(A, B) extern template class TypedRealisedTrajectoryEquation<A, B>;
TORVEL_FOR_EACH_TRAJECTORY_PAIR(TORVEL_EXTERN_TRAJECTORY)
#undef TORVEL_EXTERN_TRAJECTORY

#define TORVEL_EXTERN_MAKE_TRAJECTORY(T)                                                        \
    extern template RealisedTrajectoryEquation* makeTrajectory<T>(                              \
        TypedRealisedVariable<T>*, TypedRealisedVariable<T>*, ZarnExpressionTree*,              \
        std::vector<RealisedVariable*>, std::shared_ptr<GlobalValuation>);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_MAKE_TRAJECTORY)
#undef TORVEL_EXTERN_MAKE_TRAJECTORY

}  // namespace torvel
