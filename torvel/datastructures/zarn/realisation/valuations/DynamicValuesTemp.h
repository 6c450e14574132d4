#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/DynamicValues.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace torvel {

// The store of type T in a temporary layer: the values written into this
// layer, over the store of the same type in the layer below, which answers
// every other slot. A write replaces an earlier write to the same slot.
//
// A layer holds the few writes of one tentative step, so the writes are kept
// in a vector sorted by slot rather than in a node-based map.
template <class T>
class DynamicValuesTemp final : public DynamicValues<T> {
public:
    using Raw = typename T::AssociatedDataType;

    // `parent` is not owned and must outlive this store.
    explicit DynamicValuesTemp(const DynamicValues<T>* parent) : parentValues(parent) {}

    // A slot that the permanent layer does not hold throws
    // std::out_of_range, as it does there, also when this layer holds a
    // write for it from before the permanent slots were reverted.
    const TypedZarnValue<T>& getValue(ValueRef ref) const override {
        const TypedZarnValue<T>* own = find(ref);
        if (own == nullptr) {
            return parentValues->getValue(ref);
        }
        requireSlot(ref);
        return *own;
    }
    const Raw& getValueDirect(ValueRef ref) const override { return getValue(ref).value(); }
    void setValue(ValueRef ref, const TypedZarnValue<T>& value) override;
    void setValue(ValueRef ref, const Raw& value) override;
    // Writes the pairs of `other`, replacing what this layer holds for them.
    void updateWith(const DynamicValues<T>& other) override;
    // Only the values written into this layer.
    std::map<ValueRef, TypedZarnValue<T>> keyValuePairs() const override;
    std::string str() const override;

    std::size_t size() const override { return parentValues->size(); }

    // Forgets every write, so the layer can be laid again over the same parent.
    void clear() { overrides.clear(); }
    bool empty() const { return overrides.empty(); }

private:
    struct Override {
        ValueRef ref;
        TypedZarnValue<T> value;
    };

    typename std::vector<Override>::const_iterator lowerBound(ValueRef ref) const {
        return std::lower_bound(overrides.begin(), overrides.end(), ref,
                                [](const Override& entry, ValueRef r) { return entry.ref < r; });
    }
    void requireSlot(ValueRef ref) const {
        const std::size_t count = size();
        // Slot 0 wraps around and fails the test too.
        if (ref - 1 >= count) {
            throwMissingSlot(T::tag, ref, count);
        }
    }
    const TypedZarnValue<T>* find(ValueRef ref) const {
        const auto at = lowerBound(ref);
        return at != overrides.end() && at->ref == ref ? &at->value : nullptr;
    }

    std::vector<Override> overrides;  // sorted by ref, each ref once
    const DynamicValues<T>* parentValues;
};

#define TORVEL_EXTERN_TEMPORARY_VALUES(T) extern template class DynamicValuesTemp<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_TEMPORARY_VALUES)
#undef TORVEL_EXTERN_TEMPORARY_VALUES

}  // namespace torvel
