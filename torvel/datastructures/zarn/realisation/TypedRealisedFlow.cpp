/*
 * Adds a list of modes to an assignment and otherwise leaves it as it is: evaluation, conversion
 * and the write are all inherited. The modes are only stored, printed and handed out; applying a
 * flow does not look at them, so the caller has to decide whether the flow is active. The
 * factories find the two types in the same two stages as those for assignments.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedFlow.h"

#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"

#include <utility>

namespace torvel {

// The base takes over target and expression before the modes are copied, so if that copy throws,
// the base's destructor still frees both.
template <class A, class B>
TypedRealisedFlow<A, B>::TypedRealisedFlow(TypedRealisedVariable<A>* target,
                                           TypedZarnExpressionTree<B>* expression,
                                           const std::vector<RealisedVariable*>& references,
                                           std::shared_ptr<GlobalValuation> valuation,
                                           const std::vector<const RealisedMode*>& activeIn)
    : TypedRealisedAssignment<A, B>(target, expression, references, std::move(valuation)),
      activeModes(activeIn) {}

template <class A, class B>
TypedRealisedFlow<A, B>::~TypedRealisedFlow() = default;

template <class A, class B>
std::ostream& TypedRealisedFlow<A, B>::print(std::ostream& out) const {
    // The qualified name calls the base version directly; an unqualified call would come back to
    // this override and recurse without end.
    TypedRealisedAssignment<A, B>::print(out);
    return out << activeModes;
}

template <class A, class B>
const std::vector<const RealisedMode*>& TypedRealisedFlow<A, B>::activeIn() const {
    return activeModes;
}

RealisedFlow* makeFlow(RealisedVariable* target, ZarnExpressionTree* expression,
                       std::vector<RealisedVariable*> references,
                       std::shared_ptr<GlobalValuation> valuation,
                       const std::vector<const RealisedMode*>& activeIn) {
    return withTypedTarget<RealisedFlow>(target, [&](auto, auto* typed) {
        return makeFlow(typed, expression, std::move(references), std::move(valuation), activeIn);
    });
}

template <class T>
RealisedFlow* makeFlow(TypedRealisedVariable<T>* target, ZarnExpressionTree* expression,
                       std::vector<RealisedVariable*> references,
                       std::shared_ptr<GlobalValuation> valuation,
                       const std::vector<const RealisedMode*>& activeIn) {
    // Nothing has been taken over at this point, so the caller still owns the expression.
    if (target == nullptr) {
        return nullptr;
    }
    return withTypedExpression<RealisedFlow, AssignablePair, T>(
        expression, [&](auto type, auto* typed) -> RealisedFlow* {
            using B = typename decltype(type)::type;
            // The references are passed by const reference and reduced to slots in the base
            // constructor, so the vector may end with this call.
            return new TypedRealisedFlow<T, B>(target, typed, references, std::move(valuation), activeIn);
        });
}

#define TORVEL_INSTANTIATE_FLOW(A, B) template class TypedRealisedFlow<A, B>;
// Each pair here also needs its TypedRealisedAssignment, the base class, so flows share the pair
// list of the assignments.
TORVEL_FOR_EACH_ASSIGNMENT_PAIR(TORVEL_INSTANTIATE_FLOW)
#undef TORVEL_INSTANTIATE_FLOW

#define TORVEL_INSTANTIATE_MAKE_FLOW(T)                                                         \
    template RealisedFlow* makeFlow<T>(TypedRealisedVariable<T>*, ZarnExpressionTree*,          \
                                       std::vector<RealisedVariable*>,                          \
                                       std::shared_ptr<GlobalValuation>,                        \
                                       const std::vector<const RealisedMode*>&);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_MAKE_FLOW)
#undef TORVEL_INSTANTIATE_MAKE_FLOW

}  // namespace torvel
