/*
 * Carries out one write of a realised model: the expression is evaluated, its value converted to
 * the target's type and stored in the target's slot. The factories reach the matching class in two
 * stages, first finding the type of the target and then that of the expression; a pair without an
 * assignment ends in null. The templates are instantiated here for fixed lists of types and pairs,
 * which is why their bodies can stay out of the header.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"

#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"

#include <utility>

namespace torvel {

template <class A, class B>
TypedRealisedAssignment<A, B>::TypedRealisedAssignment(TypedRealisedVariable<A>* target,
                                                       TypedZarnExpressionTree<B>* expression,
                                                       const std::vector<RealisedVariable*>& references,
                                                       std::shared_ptr<GlobalValuation> valuation)
    : targetVariable(target), expression(expression), valuation(std::move(valuation)) {
    for (const RealisedVariable* variable : references) {
        // The type is stored with the index because indices count within one value type: int slot
        // 3 and real slot 3 are different slots.
        this->references.emplace(variable->type(), variable->index);
    }
}

template <class A, class B>
TypedRealisedAssignment<A, B>::~TypedRealisedAssignment() = default;

template <class A, class B>
std::ostream& TypedRealisedAssignment<A, B>::print(std::ostream& out) const {
    targetVariable->printZarn(out) << " := ";
    return expression->printZarn(out);
}

template <class A, class B>
const RealisedVariable* TypedRealisedAssignment<A, B>::target() const {
    return targetVariable.get();
}

template <class A, class B>
const ZarnExpressionTree* TypedRealisedAssignment<A, B>::assignment() const {
    return expression.get();
}

template <class A, class B>
const ValueReferenceSet& TypedRealisedAssignment<A, B>::refsInAssignment() const {
    return references;
}

template <class A, class B>
void TypedRealisedAssignment<A, B>::applyAssignment() const {
    // The write goes to the store given to the constructor, so the target must be bound to that
    // same store for later reads of it to see the new value.
    valuation->template setValue<A>(targetVariable->index,
                                    assignedValue<A, B>(expression->evaluateDirect()));
}

RealisedAssignment* makeAssignment(RealisedVariable* target, ZarnExpressionTree* expression,
                                   std::vector<RealisedVariable*> references,
                                   std::shared_ptr<GlobalValuation> valuation) {
    // The lambda moves its captures on, so it can serve only one call.
    return withTypedTarget<RealisedAssignment>(target, [&](auto, auto* typed) {
        return makeAssignment(typed, expression, std::move(references), std::move(valuation));
    });
}

template <class T>
RealisedAssignment* makeAssignment(TypedRealisedVariable<T>* target, ZarnExpressionTree* expression,
                                   std::vector<RealisedVariable*> references,
                                   std::shared_ptr<GlobalValuation> valuation) {
    if (target == nullptr) {
        return nullptr;
    }
    // AssignablePair keeps the lambda from being instantiated for a B that the static_assert of
    // the class would reject.
    return withTypedExpression<RealisedAssignment, AssignablePair, T>(
        expression, [&](auto type, auto* typed) -> RealisedAssignment* {
            using B = typename decltype(type)::type;
            return new TypedRealisedAssignment<T, B>(target, typed, references, std::move(valuation));
        });
}

#define TORVEL_INSTANTIATE_ASSIGNMENT(A, B) template class TypedRealisedAssignment<A, B>;
// Must run over the same list as the extern declarations in the header; a pair declared there but
// not instantiated here would fail to link.
TORVEL_FOR_EACH_ASSIGNMENT_PAIR(TORVEL_INSTANTIATE_ASSIGNMENT)
#undef TORVEL_INSTANTIATE_ASSIGNMENT

#define TORVEL_INSTANTIATE_MAKE_ASSIGNMENT(T)                                                   \
    template RealisedAssignment* makeAssignment<T>(TypedRealisedVariable<T>*, ZarnExpressionTree*, \
                                                   std::vector<RealisedVariable*>,              \
                                                   std::shared_ptr<GlobalValuation>);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_MAKE_ASSIGNMENT)
#undef TORVEL_INSTANTIATE_MAKE_ASSIGNMENT

}  // namespace torvel
