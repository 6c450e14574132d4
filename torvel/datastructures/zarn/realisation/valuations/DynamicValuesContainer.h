#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/DynamicValues.h"
#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesPermanent.h"
#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesTemp.h"

#include <memory>
#include <ostream>
#include <tuple>

namespace torvel {

class RealisedPart;

// One layer of the value store: a typed store for each of the eight value
// types. The layer owns its stores.
class DynamicValuesContainer {
public:
    template <class T>
    using Store = std::unique_ptr<DynamicValues<T>>;

    DynamicValuesContainer(Store<ZarnBool> boolValues, Store<ZarnReal> realValues,
                           Store<ZarnInt> intValues, Store<ZarnContinuous> continuousValues,
                           Store<ZarnClock> clockValues, Store<ZarnInterval> intervalValues,
                           Store<ZarnEnum> enumValues, Store<ZarnModeVal> modeValues);
    virtual ~DynamicValuesContainer();
    DynamicValuesContainer(const DynamicValuesContainer&) = delete;
    DynamicValuesContainer& operator=(const DynamicValuesContainer&) = delete;

    // Per type (bool, clock, continuous, enum, int, interval, real, mode):
    // the heading ("ZarnBools:"), a line break, the store's text and a
    // flushed line break.
    virtual std::ostream& print(std::ostream& os) const;

    template <class T>
    const TypedZarnValue<T>& getValue(ValueRef ref) const {
        return dynValues<T>()->getValue(ref);
    }
    template <class T>
    const typename T::AssociatedDataType& getValueDirect(ValueRef ref) const {
        return dynValues<T>()->getValueDirect(ref);
    }
    template <class T>
    void setValue(ValueRef ref, const TypedZarnValue<T>& value) {
        store<T>().setValue(ref, value);
    }
    template <class T>
    void setValue(ValueRef ref, const typename T::AssociatedDataType& value) {
        store<T>().setValue(ref, value);
    }

    // The store of type T.
    template <class T>
    const DynamicValues<T>* dynValues() const {
        return storeOf<T>();
    }

protected:
    // The layer's own store of type T; the subclasses know its class.
    template <class T>
    DynamicValues<T>& store() {
        return *storeOf<T>();
    }

private:
    template <class T>
    DynamicValues<T>* storeOf() const {
        return std::get<Store<T>>(stores).get();
    }

    // In the order bool, real, int, continuous, clock, interval, enum, mode.
    std::tuple<Store<ZarnBool>, Store<ZarnReal>, Store<ZarnInt>, Store<ZarnContinuous>, Store<ZarnClock>,
               Store<ZarnInterval>, Store<ZarnEnum>, Store<ZarnModeVal>>
        stores;
};

// The bottom layer of the value store: every slot of every type. Also the
// form of a saved copy of the permanent values.
class DynamicValuesContainerPermanent final : public DynamicValuesContainer {
public:
    // Eight empty stores.
    DynamicValuesContainerPermanent();

    template <class T>
    DynamicValuesPermanent<T>& permanentStore() {
        return static_cast<DynamicValuesPermanent<T>&>(store<T>());
    }
    template <class T>
    const DynamicValuesPermanent<T>& permanentStore() const {
        return static_cast<const DynamicValuesPermanent<T>&>(*dynValues<T>());
    }

    template <class T>
    ValueRef addValue(const RealisedPart* part) {
        return permanentStore<T>().addValue(part);
    }
    template <class T>
    ValueRef addValue(const RealisedPart* part, const TypedZarnValue<T>& value) {
        return permanentStore<T>().addValue(part, value);
    }
    template <class T>
    ValueRef addValue(const RealisedPart* part, const typename T::AssociatedDataType& value) {
        return permanentStore<T>().addValue(part, value);
    }

    // Each store becomes an exact copy of the store of its type in `other`.
    void copy(const DynamicValuesContainerPermanent& other);
};

// A temporary layer over another layer (not owned), which answers every slot
// not written into this one.
class DynamicValuesContainerTemp final : public DynamicValuesContainer {
public:
    explicit DynamicValuesContainerTemp(DynamicValuesContainer* parent);

    // "Stacked values: ", this layer's stores, then the layers below.
    std::ostream& print(std::ostream& os) const override;

    // Forgets every write of every type.
    void clear();

    DynamicValuesContainer* parentContainer;

private:
    template <class T>
    DynamicValuesTemp<T>& tempStore() {
        return static_cast<DynamicValuesTemp<T>&>(store<T>());
    }
};

}  // namespace torvel
