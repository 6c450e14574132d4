#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <list>
#include <memory>
#include <ostream>

namespace torvel {

// Realised variable of value type T: evaluates to the current raw value of
// its slot, through the store's temporary layers if any are laid. The typed
// tree is the first base, so that evaluations, the calls of every step,
// reach the variable without adjusting the object's address.
template <class T>
class TypedRealisedVariable : public TypedZarnExpressionTree<T>, public RealisedVariable {
public:
    using AssociatedDataType = typename T::AssociatedDataType;

    // No check that the slot exists or has type T.
    TypedRealisedVariable(std::shared_ptr<GlobalValuation> valuation, ValueRef index,
                          const RealisedIdentifier* part);
    ~TypedRealisedVariable() override;
    TypedRealisedVariable& operator=(const TypedRealisedVariable&) = delete;

    // The slot's raw value; makes no value object (an enumeration literal is
    // returned as a copy).
    AssociatedDataType evaluateDirect() const override;
    // The same slot, part and store.
    TypedRealisedVariable* clone() const override;
    // A leaf has no children: ignores the list and clones itself.
    TypedRealisedVariable* clone(const std::list<ZarnExpressionTree*>& children) const override;
    ZarnExpressionTree* accept(ExpressionTreeVisitor* visitor) const override;
    // "name{=value:keyword}", e.g. "n{=3:int}".
    std::ostream& printExpression(std::ostream& stream) const override;

protected:
    TypedRealisedVariable(const TypedRealisedVariable&) = default;
};

// A new realised variable of the value type of `tag`, owned by the caller;
// null for a tag above 7.
RealisedVariable* makeValueReference(ZarnDataTypeTag tag, std::shared_ptr<GlobalValuation> valuation,
                                     ValueRef index, const RealisedIdentifier* part);

#define TORVEL_EXTERN_REALISED_VARIABLE(T) extern template class TypedRealisedVariable<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_REALISED_VARIABLE)
#undef TORVEL_EXTERN_REALISED_VARIABLE

}  // namespace torvel
