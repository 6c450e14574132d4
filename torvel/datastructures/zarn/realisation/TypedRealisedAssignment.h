#pragma once

#include "torvel/datastructures/zarn/realisation/AssignmentPairs.h"
#include "torvel/datastructures/zarn/realisation/RealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <memory>
#include <ostream>
#include <vector>

namespace torvel {

// Assignment of an expression of type B to a variable of type A. Exists for
// the 28 pairs of isAssignablePair; the value is converted by assignedValue.
template <class A, class B>
class TypedRealisedAssignment : public virtual RealisedAssignment {
    static_assert(isAssignablePair<A, B>, "no assignment between these types");

public:
    // Takes over target and expression. The slots of `references` (as a rule
    // the leaves of the expression) make up the reference set; the variables
    // themselves are neither kept nor freed.
    TypedRealisedAssignment(TypedRealisedVariable<A>* target, TypedZarnExpressionTree<B>* expression,
                            const std::vector<RealisedVariable*>& references,
                            std::shared_ptr<GlobalValuation> valuation);
    ~TypedRealisedAssignment() override;
    TypedRealisedAssignment(const TypedRealisedAssignment&) = delete;
    TypedRealisedAssignment& operator=(const TypedRealisedAssignment&) = delete;

    // "target := expression", both as they print themselves.
    std::ostream& print(std::ostream& out) const override;
    const RealisedVariable* target() const override;
    const ZarnExpressionTree* assignment() const override;
    const ValueReferenceSet& refsInAssignment() const override;
    // The expression is evaluated completely before the one write, so
    // "x := x + 1" reads the old x. Exceptions of the evaluation pass on,
    // and nothing is written then.
    void applyAssignment() const override;

protected:
    std::unique_ptr<TypedRealisedVariable<A>> targetVariable;
    std::unique_ptr<TypedZarnExpressionTree<B>> expression;
    ValueReferenceSet references;
    std::shared_ptr<GlobalValuation> valuation;
};

// A new assignment for the types of target and expression, owned by the
// caller; null, taking over nothing, when either is null or the pair of
// types has no assignment.
RealisedAssignment* makeAssignment(RealisedVariable* target, ZarnExpressionTree* expression,
                                   std::vector<RealisedVariable*> references,
                                   std::shared_ptr<GlobalValuation> valuation);
// The same for a target whose type is known.
template <class T>
RealisedAssignment* makeAssignment(TypedRealisedVariable<T>* target, ZarnExpressionTree* expression,
                                   std::vector<RealisedVariable*> references,
                                   std::shared_ptr<GlobalValuation> valuation);

#define TORVEL_EXTERN_ASSIGNMENT(A, B) extern template class TypedRealisedAssignment<A, B>;
TORVEL_FOR_EACH_ASSIGNMENT_PAIR(TORVEL_EXTERN_ASSIGNMENT)
#undef TORVEL_EXTERN_ASSIGNMENT

#define TORVEL_EXTERN_MAKE_ASSIGNMENT(T)                                                        \
    extern template RealisedAssignment* makeAssignment<T>(TypedRealisedVariable<T>*,            \
                                                          ZarnExpressionTree*,                  \
                                                          std::vector<RealisedVariable*>,       \
                                                          std::shared_ptr<GlobalValuation>);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_MAKE_ASSIGNMENT)
#undef TORVEL_EXTERN_MAKE_ASSIGNMENT

}  // namespace torvel
