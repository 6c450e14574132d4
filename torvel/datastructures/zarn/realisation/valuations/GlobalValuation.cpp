/*
 * Keeps the stack of value layers of one model and turns run-time type tags into typed calls. An
 * untyped call dispatches on the tag, checks the class of a given value and continues in the typed
 * template. Pushing and popping move layerCount along a vector of layers that are kept for reuse,
 * while saving and restoring touch the permanent layer alone.
 */
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"

#include "torvel/datastructures/zarn/realisation/RealisedPart.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnValue.h"

#include <log4cplus/logger.h>

#include <stdexcept>
#include <string>

namespace torvel {

namespace {

const StepLogger& valuationLogger() {
    static const StepLogger logger("root.val");
    return logger;
}

// `value` as the typed value of type T that the caller promised.
template <class T>
const TypedZarnValue<T>& typedValue(const ZarnValue* value) {
    // The cast also gives null for a null `value`, so that is reported by the same exception.
    const auto* typed = dynamic_cast<const TypedZarnValue<T>*>(value);
    if (typed == nullptr) {
        throw std::invalid_argument("Expected a value of type " + std::string(T::op));
    }
    return *typed;
}

}  // namespace

GlobalValuation::GlobalValuation() : layerCount(1) {
    auto permanent = std::make_unique<DynamicValuesContainerPermanent>();
    // The plain pointer is taken before the move empties `permanent`; the layer itself stays at
    // the same address.
    permanentValuation = permanent.get();
    layers.push_back(std::move(permanent));
}

GlobalValuation::~GlobalValuation() {
    // Top down: every layer still refers to the one below it.
    while (!layers.empty()) {
        layers.pop_back();
    }
}

ValueRef GlobalValuation::addValue(const RealisedPart* part) {
    // The lambda receives an object whose nested `type` is the value type for the tag, which
    // selects the typed overload.
    return dispatchOnTag(part->type(), [&](auto type) -> ValueRef {
        return addValue<typename decltype(type)::type>(part);
    });
}

ValueRef GlobalValuation::addValue(const RealisedPart* part, const ZarnValue* value) {
    return dispatchOnTag(part->type(), [&](auto type) -> ValueRef {
        using T = typename decltype(type)::type;
        return addValue<T>(part, typedValue<T>(value));
    });
}

const ZarnValue* GlobalValuation::getValue(ZarnDataTypeTag type, ValueRef ref) const {
    logMessage(valuationLogger(), log4cplus::TRACE_LOG_LEVEL, __FILE__, __LINE__,
               [&](std::ostream& message) { message << "Looking up value of " << type << ' ' << ref; });
    return dispatchOnTag(type, [&](auto t) -> const ZarnValue* {
        // Points into the store that answered the read, so the caller must not delete it.
        return &getValue<typename decltype(t)::type>(ref);
    });
}

void GlobalValuation::setValue(ZarnDataTypeTag type, ValueRef ref, const ZarnValue* value) {
    dispatchOnTag(type, [&](auto t) {
        using T = typename decltype(t)::type;
        // The class is checked before the write, so a mismatch leaves the slot unchanged.
        setValue<T>(ref, typedValue<T>(value));
    });
}

void GlobalValuation::pushTemporaryValuation() {
    // A layer is made only when all existing ones are in use, and then the last one is the top.
    // After push, push, pop there are three layers with two in use, so the next push just raises
    // the count to three and reuses the layer that the pop emptied.
    if (layerCount == layers.size()) {
        layers.push_back(std::make_unique<DynamicValuesContainerTemp>(layers.back().get()));
    }
    ++layerCount;
}

void GlobalValuation::popTemporaryValuation() {
    if (onlyPermanent()) {
        throw std::logic_error("No temporary valuation to pop");
    }
    // Lowering the count first makes it the index of the dropped layer: from 3 to 2, layers[2] is
    // cleared. Every layer above index 0 is a temporary one, which the cast relies on.
    --layerCount;
    static_cast<DynamicValuesContainerTemp&>(*layers[layerCount]).clear();
}

DynamicValuesContainerPermanent* GlobalValuation::copyValues() const {
    // Held by a unique_ptr until the copy is complete, so an exception on the way frees it.
    auto copy = std::make_unique<DynamicValuesContainerPermanent>();
    copy->copy(*permanentValuation);
    return copy.release();
}

// `saved` is only read, so one saved copy can serve several reverts; it must not be null.
void GlobalValuation::revertTo(const DynamicValuesContainerPermanent* saved) {
    permanentValuation->copy(*saved);
}

}  // namespace torvel
