#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesContainer.h"
#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace torvel {

class RealisedPart;
class ZarnValue;

// The values of one realised model: a permanent layer holding every slot,
// and a stack of temporary layers over it. Reads see the topmost layer that
// holds a write for the slot; writes go into the top layer only; a temporary
// layer is thrown away as a whole, never merged into the one below.
//
// Belongs to one simulator worker and is used by its thread alone.
class GlobalValuation {
public:
    template <class T>
    using Raw = typename T::AssociatedDataType;

    GlobalValuation();
    virtual ~GlobalValuation();
    GlobalValuation(const GlobalValuation&) = delete;
    GlobalValuation& operator=(const GlobalValuation&) = delete;

    // Adding slots, always to the permanent layer. The untyped forms ask the
    // part for its type and return 0, adding nothing, for a tag above 7;
    // a given value must be a TypedZarnValue of the part's type
    // (std::invalid_argument otherwise).
    ValueRef addValue(const RealisedPart* part);
    ValueRef addValue(const RealisedPart* part, const ZarnValue* value);
    // Typed forms; the part is not consulted.
    template <class T>
    ValueRef addValue(const RealisedPart* part) {
        return permanentValuation->addValue<T>(part);
    }
    template <class T>
    ValueRef addValue(const RealisedPart* part, const TypedZarnValue<T>& value) {
        return permanentValuation->addValue<T>(part, value);
    }
    template <class T>
    ValueRef addValue(const RealisedPart* part, const Raw<T>& value) {
        return permanentValuation->addValue<T>(part, value);
    }

    // Reading. The untyped form logs "Looking up value of <type> <ref>" at
    // TRACE on "root.val" and gives null for a tag above 7. Returned values
    // stay valid until the store that holds them changes. A slot index
    // outside the permanent slots of its type throws std::out_of_range, in
    // every layer; so does a write to one.
    const ZarnValue* getValue(ZarnDataTypeTag type, ValueRef ref) const;
    template <class T>
    const TypedZarnValue<T>& getValue(ValueRef ref) const {
        if (onlyPermanent()) {
            return permanentValuation->permanentStore<T>().getValue(ref);
        }
        return top().getValue<T>(ref);
    }
    // The raw value; no value object is made.
    template <class T>
    const Raw<T>& getValueDirect(ValueRef ref) const {
        if (onlyPermanent()) {
            return permanentValuation->permanentStore<T>().getValueDirect(ref);
        }
        return top().getValueDirect<T>(ref);
    }

    // Writing, into the top layer; the last write to a slot wins in every
    // layer. The untyped form does nothing for a tag above 7 and needs a
    // TypedZarnValue of the tag's type (std::invalid_argument otherwise).
    void setValue(ZarnDataTypeTag type, ValueRef ref, const ZarnValue* value);
    template <class T>
    void setValue(ValueRef ref, const TypedZarnValue<T>& value) {
        write<T>(ref, value);
    }
    template <class T>
    void setValue(ValueRef ref, const Raw<T>& value) {
        write<T>(ref, value);
    }

    // Lays an empty temporary layer over the top layer.
    void pushTemporaryValuation();
    // Drops the top layer and every write in it. Refuses, with
    // std::logic_error, to drop the permanent layer.
    void popTemporaryValuation();
    // Number of layers, the permanent one included.
    std::size_t depth() const { return layerCount; }

    // A copy of every permanent slot, owned by the caller; temporary layers
    // are not part of it.
    DynamicValuesContainerPermanent* copyValues() const;
    // The permanent slots become an exact copy of `saved` (number of slots
    // included); temporary layers are left as they are.
    void revertTo(const DynamicValuesContainerPermanent* saved);

    // Number of slots of type T.
    template <class T>
    std::size_t numberOfValues() const {
        return permanentValuation->permanentStore<T>().size();
    }
    // The permanent store of type T while no temporary layer is laid, for
    // reading many slots at once; null otherwise.
    template <class T>
    const DynamicValuesPermanent<T>* permanentStoreAlone() const {
        return onlyPermanent() ? &permanentValuation->permanentStore<T>() : nullptr;
    }

private:
    bool onlyPermanent() const { return layerCount == 1; }
    // A typed or raw value of type T into the top layer; the permanent
    // store is reached without virtual calls.
    template <class T, class Value>
    void write(ValueRef ref, const Value& value) {
        if (onlyPermanent()) {
            permanentValuation->permanentStore<T>().setValue(ref, value);
        } else {
            top().setValue<T>(ref, value);
        }
    }
    DynamicValuesContainer& top() const { return *layers[layerCount - 1]; }

    // Every layer made so far, bottom first; the first `layerCount` are in
    // use. Popped layers are emptied and kept, so that the next push over
    // the same layer costs no allocation.
    std::vector<std::unique_ptr<DynamicValuesContainer>> layers;
    std::size_t layerCount;
    DynamicValuesContainerPermanent* permanentValuation;  // layers[0]
};

}  // namespace torvel
