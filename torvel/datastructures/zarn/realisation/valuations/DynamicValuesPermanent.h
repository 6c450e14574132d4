#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/DynamicValues.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace torvel {

class RealisedPart;

// The store of type T in the permanent layer: every slot, slot r at position
// r - 1 of a vector. Reads and writes are plain indexing after one range
// check.
template <class T>
class DynamicValuesPermanent final : public DynamicValues<T> {
public:
    using Raw = typename T::AssociatedDataType;

    DynamicValuesPermanent() = default;

    const TypedZarnValue<T>& getValue(ValueRef ref) const override { return values[position(ref)]; }
    const Raw& getValueDirect(ValueRef ref) const override { return values[position(ref)].value(); }
    // Logs the write at TRACE on "root.val.dvp"; a slot that does not exist
    // throws std::out_of_range and is not logged. Inline: every step writes.
    void setValue(ValueRef ref, const TypedZarnValue<T>& value) override {
        const std::size_t at = position(ref);
        if (dynamicValuesLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL)) {
            traceUpdate(ref);
        }
        values[at] = value;
    }
    void setValue(ValueRef ref, const Raw& value) override {
        // The stored value takes its own placeholder, if any, as a copy of a
        // value that does not own the mode would.
        const std::size_t at = position(ref);
        if (dynamicValuesLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL)) {
            traceUpdate(ref);
        }
        values[at].assignValue(value);
    }
    // Overwrites the slots `other` holds; logs nothing.
    void updateWith(const DynamicValues<T>& other) override;
    std::map<ValueRef, TypedZarnValue<T>> keyValuePairs() const override;
    // One line "  r. value" per slot (value in a field of 10), or "  empty".
    std::string str() const override;

    // Append a slot and return its index; the part is not used.
    ValueRef addValue(const RealisedPart* part, const TypedZarnValue<T>& value);
    ValueRef addValue(const RealisedPart* part, const Raw& value);
    ValueRef addValue(const RealisedPart* part);

    // Makes this store an exact copy of `other`, number of slots included.
    void copy(const DynamicValuesPermanent& other);
    std::size_t size() const override { return values.size(); }
    // Slot r at position r - 1, valid until the number of slots changes.
    const TypedZarnValue<T>* data() const { return values.data(); }

private:
    // Logs a write of slot `ref`.
    static void traceUpdate(ValueRef ref);
    std::size_t position(ValueRef ref) const {
        // Slot 0 wraps around and fails the test too.
        if (ref - 1 >= values.size()) {
            throwMissingSlot(T::tag, ref, values.size());
        }
        return ref - 1;
    }

    std::vector<TypedZarnValue<T>> values;
};

#define TORVEL_EXTERN_PERMANENT_VALUES(T) extern template class DynamicValuesPermanent<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_PERMANENT_VALUES)
#undef TORVEL_EXTERN_PERMANENT_VALUES

}  // namespace torvel
