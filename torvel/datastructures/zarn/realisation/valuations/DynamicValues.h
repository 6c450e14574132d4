#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include <cstddef>
#include <map>
#include <string>

namespace torvel {

// One typed store of a layer of the value store: the values of type T,
// addressed by slot index.
template <class T>
class DynamicValues {
public:
    using Raw = typename T::AssociatedDataType;

    virtual ~DynamicValues() = default;

    // The value of slot `ref` as this store sees it.
    virtual const TypedZarnValue<T>& getValue(ValueRef ref) const = 0;
    // Its raw value; no value object is made.
    virtual const Raw& getValueDirect(ValueRef ref) const = 0;
    virtual void setValue(ValueRef ref, const TypedZarnValue<T>& value) = 0;
    virtual void setValue(ValueRef ref, const Raw& value) = 0;
    // Writes every (slot, value) pair that `other` holds itself.
    virtual void updateWith(const DynamicValues& other) = 0;
    // The pairs this store holds itself, by slot.
    virtual std::map<ValueRef, TypedZarnValue<T>> keyValuePairs() const = 0;
    virtual std::string str() const = 0;
    // The number of slots of type T in the permanent layer: slots 1 to
    // size() exist, in every layer.
    virtual std::size_t size() const = 0;

protected:
    DynamicValues() = default;
    DynamicValues(const DynamicValues&) = default;
    DynamicValues& operator=(const DynamicValues&) = default;
};

// The logger "root.val.dvp", shared by the stores of all types; inline, as
// every write asks it (forced: a call costs more than the test of the guard).
[[gnu::always_inline]] inline const StepLogger& dynamicValuesLogger() {
    static const StepLogger logger("root.val.dvp");
    return logger;
}

// Reports a slot index outside 1 to `count`: throws std::out_of_range.
[[noreturn]] void throwMissingSlot(ZarnDataTypeTag type, ValueRef ref, std::size_t count);

}  // namespace torvel
