#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"

#include <memory>
#include <ostream>
#include <vector>

namespace torvel {

// Flow of an expression of type B into a variable of type A; applied exactly
// like the assignment of the same types.
template <class A, class B>
class TypedRealisedFlow : public RealisedFlow, public TypedRealisedAssignment<A, B> {
public:
    // As the assignment; the modes are copied, in order, and not owned.
    TypedRealisedFlow(TypedRealisedVariable<A>* target, TypedZarnExpressionTree<B>* expression,
                      const std::vector<RealisedVariable*>& references,
                      std::shared_ptr<GlobalValuation> valuation,
                      const std::vector<const RealisedMode*>& activeIn);
    ~TypedRealisedFlow() override;

    // The assignment, then " in modes (...)" unless the list is empty.
    std::ostream& print(std::ostream& out) const override;
    const std::vector<const RealisedMode*>& activeIn() const override;

private:
    std::vector<const RealisedMode*> activeModes;
};

// A new flow for the types of target and expression, owned by the caller;
// null, taking over nothing, when either is null or the pair of types has no
// flow.
RealisedFlow* makeFlow(RealisedVariable* target, ZarnExpressionTree* expression,
                       std::vector<RealisedVariable*> references,
                       std::shared_ptr<GlobalValuation> valuation,
                       const std::vector<const RealisedMode*>& activeIn);
// The same for a target whose type is known.
template <class T>
RealisedFlow* makeFlow(TypedRealisedVariable<T>* target, ZarnExpressionTree* expression,
                       std::vector<RealisedVariable*> references,
                       std::shared_ptr<GlobalValuation> valuation,
                       const std::vector<const RealisedMode*>& activeIn);

#define TORVEL_EXTERN_FLOW(A, B) extern template class TypedRealisedFlow<A, B>;
TORVEL_FOR_EACH_ASSIGNMENT_PAIR(TORVEL_EXTERN_FLOW)
#undef TORVEL_EXTERN_FLOW

#define TORVEL_EXTERN_MAKE_FLOW(T)                                                              \
    extern template RealisedFlow* makeFlow<T>(TypedRealisedVariable<T>*, ZarnExpressionTree*,   \
                                              std::vector<RealisedVariable*>,                   \
                                              std::shared_ptr<GlobalValuation>,                 \
                                              const std::vector<const RealisedMode*>&);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_MAKE_FLOW)
#undef TORVEL_EXTERN_MAKE_FLOW

}  // namespace torvel
