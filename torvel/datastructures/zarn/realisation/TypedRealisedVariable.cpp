/*
 * Binds an expression leaf to a slot of the shared value store, so that each evaluation reads the
 * value the store holds at that moment. Nothing is cached, hence a write to the slot shows in
 * every variable and clone bound to it.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"

#include "torvel/datastructures/zarn/realisation/RealisedIdentifier.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"

#include <utility>

namespace torvel {

template <class T>
TypedRealisedVariable<T>::TypedRealisedVariable(std::shared_ptr<GlobalValuation> valuation,
                                                ValueRef index, const RealisedIdentifier* part)
    : RealisedVariable(std::move(valuation), index, part) {}

template <class T>
TypedRealisedVariable<T>::~TypedRealisedVariable() = default;

template <class T>
typename TypedRealisedVariable<T>::AssociatedDataType TypedRealisedVariable<T>::evaluateDirect() const {
    return valuation->template getValueDirect<T>(index);
}

template <class T>
TypedRealisedVariable<T>* TypedRealisedVariable<T>::clone() const {
    // The copy shares ownership of the store but only copies the pointer to the part, which must
    // therefore outlive all clones that get printed.
    return new TypedRealisedVariable(*this);
}

template <class T>
TypedRealisedVariable<T>* TypedRealisedVariable<T>::clone(const std::list<ZarnExpressionTree*>&) const {
    return clone();
}

template <class T>
ZarnExpressionTree* TypedRealisedVariable<T>::accept(ExpressionTreeVisitor* visitor) const {
    // The cast selects the one overload for realised variables, whatever T is; a visitor that
    // needs the value type has to ask type().
    return visitor->visit(static_cast<const RealisedVariable*>(this));
}

template <class T>
std::ostream& TypedRealisedVariable<T>::printExpression(std::ostream& stream) const {
    // Printing, unlike evaluation, dereferences the part, so it must not be null here. The text
    // follows the slot: after 4 is written over 3, "n{=3:int}" becomes "n{=4:int}".
    stream << part->identifier() << "{=";
    valuation->template getValue<T>(index).printZarn(stream);
    return stream << ':' << T::op << '}';
}

RealisedVariable* makeValueReference(ZarnDataTypeTag tag, std::shared_ptr<GlobalValuation> valuation,
                                     ValueRef index, const RealisedIdentifier* part) {
    return dispatchOnTag(tag, [&](auto type) -> RealisedVariable* {
        return new TypedRealisedVariable<typename decltype(type)::type>(std::move(valuation), index,
                                                                        part);
    });
}

#define TORVEL_INSTANTIATE_REALISED_VARIABLE(T) template class TypedRealisedVariable<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_REALISED_VARIABLE)
#undef TORVEL_INSTANTIATE_REALISED_VARIABLE

}  // namespace torvel

