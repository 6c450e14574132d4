/*
 * Lets a variable change at a given rate while time passes. Two slots are involved: the inherited
 * assignment writes the rate into the derivative's slot, while applyTime moves the variable's own
 * slot. The two are independent, since applyTime evaluates the rate expression itself, so neither
 * has to run before the other. The factories require variable and derivative to have the same type
 * and then pick the class by the type of the rate.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedTrajectoryEquation.h"

#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"

#include <type_traits>
#include <utility>

namespace torvel {

// The derivative, not the variable, goes to the base as its target. So target() yields the
// derivative and variable() the moving variable; swapped, applyAssignment would overwrite the
// variable with its rate.
template <class A, class B>
TypedRealisedTrajectoryEquation<A, B>::TypedRealisedTrajectoryEquation(
    TypedRealisedVariable<A>* variable, TypedRealisedVariable<A>* derivative,
    TypedZarnExpressionTree<B>* rate, const std::vector<RealisedVariable*>& references,
    std::shared_ptr<GlobalValuation> valuation)
    : TypedRealisedAssignment<A, B>(derivative, rate, references, std::move(valuation)),
      trajectoryVariable(variable) {}

template <class A, class B>
TypedRealisedTrajectoryEquation<A, B>::~TypedRealisedTrajectoryEquation() = default;

template <class A, class B>
std::ostream& TypedRealisedTrajectoryEquation<A, B>::print(std::ostream& out) const {
    trajectoryVariable->printZarn(out) << "' = ";
    // Members of the base need this-> because the base depends on the template parameters.
    return this->expression->printZarn(out);
}

template <class A, class B>
const RealisedVariable* TypedRealisedTrajectoryEquation<A, B>::variable() const {
    return trajectoryVariable.get();
}

// One linear step: value 2, rate 0.5 and elapsed 4 give 2 + 0.5 * 4 = 4. If the rate reads the
// variable itself, splitting the time changes the result: from 1 with rate x, one step of 2 gives
// 3, two steps of 1 give 2 and then 4.
template <class A, class B>
void TypedRealisedTrajectoryEquation<A, B>::applyTime(double elapsed) const {
    // Converted as for a real target whatever A is, so that the product is computed in double.
    const double rate = assignedValue<ZarnReal, B>(this->expression->evaluateDirect());
    const double value = trajectoryVariable->evaluateDirect();
    const double product = rate * elapsed;
    this->valuation->template setValue<A>(trajectoryVariable->index, value + product);
}

RealisedTrajectoryEquation* makeTrajectory(RealisedVariable* variable, RealisedVariable* derivative,
                                           ZarnExpressionTree* rate,
                                           std::vector<RealisedVariable*> references,
                                           std::shared_ptr<GlobalValuation> valuation) {
    return withTypedTarget<RealisedTrajectoryEquation>(variable, [&](auto, auto* typed) {
        using Variable = std::remove_pointer_t<decltype(typed)>;
        // The cast gives null for a derivative of another type as well as for a null one; the
        // typed overload turns both into a null result.
        return makeTrajectory(typed, dynamic_cast<Variable*>(derivative), rate, std::move(references),
                              std::move(valuation));
    });
}

template <class T>
RealisedTrajectoryEquation* makeTrajectory(TypedRealisedVariable<T>* variable,
                                           TypedRealisedVariable<T>* derivative,
                                           ZarnExpressionTree* rate,
                                           std::vector<RealisedVariable*> references,
                                           std::shared_ptr<GlobalValuation> valuation) {
    if (variable == nullptr || derivative == nullptr) {
        return nullptr;
    }
    // For a T without any trajectory pair, such as int, no B fits and the result is null.
    return withTypedExpression<RealisedTrajectoryEquation, TrajectoryPair, T>(
        rate, [&](auto type, auto* typed) -> RealisedTrajectoryEquation* {
            using B = typename decltype(type)::type;
            return new TypedRealisedTrajectoryEquation<T, B>(variable, derivative, typed, references,
                                                             std::move(valuation));
        });
}

#define TORVEL_INSTANTIATE_TRAJECTORY(A, B) template class TypedRealisedTrajectoryEquation<A, B>;
// Each pair listed must be assignable too, or the static_assert of the base class fails.
TORVEL_FOR_EACH_TRAJECTORY_PAIR(TORVEL_INSTANTIATE_TRAJECTORY)
#undef TORVEL_INSTANTIATE_TRAJECTORY

#define TORVEL_INSTANTIATE_MAKE_TRAJECTORY(T)                                                   \
    template RealisedTrajectoryEquation* makeTrajectory<T>(                                     \
        TypedRealisedVariable<T>*, TypedRealisedVariable<T>*, ZarnExpressionTree*,              \
        std::vector<RealisedVariable*>, std::shared_ptr<GlobalValuation>);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_MAKE_TRAJECTORY)
#undef TORVEL_INSTANTIATE_MAKE_TRAJECTORY

}  // namespace torvel
