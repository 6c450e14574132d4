/*
 * Builds, prints, copies and empties whole layers of the value store by repeating one operation
 * for each value type. A permanent layer starts with empty stores. A temporary layer links each of
 * its stores to the store of the same type in the layer below, so a read that finds no write goes
 * down from store to store, without passing through the containers again.
 */
#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesContainer.h"

#include <utility>

namespace torvel {

namespace {

template <class T>
std::ostream& printStore(std::ostream& os, const char* heading, const DynamicValuesContainer& layer) {
    // The text of a permanent store ends without a line break, so std::endl closes its last line
    // as well as flushing.
    return os << heading << '\n' << layer.dynValues<T>()->str() << std::endl;
}

}  // namespace

// Takes over the stores, none of which may be null, because reads, writes and printing dereference
// them unchecked. Each argument has its own pointer type, so two swapped stores do not compile.
DynamicValuesContainer::DynamicValuesContainer(
    Store<ZarnBool> boolValues, Store<ZarnReal> realValues, Store<ZarnInt> intValues,
    Store<ZarnContinuous> continuousValues, Store<ZarnClock> clockValues,
    Store<ZarnInterval> intervalValues, Store<ZarnEnum> enumValues, Store<ZarnModeVal> modeValues)
    : stores(std::move(boolValues), std::move(realValues), std::move(intValues), std::move(continuousValues),
             std::move(clockValues), std::move(intervalValues), std::move(enumValues), std::move(modeValues)) {}

DynamicValuesContainer::~DynamicValuesContainer() = default;

// The order of printing is fixed here and differs from the order of the tuple; modes come last.
std::ostream& DynamicValuesContainer::print(std::ostream& os) const {
    printStore<ZarnBool>(os, "ZarnBools:", *this);
    printStore<ZarnClock>(os, "ZarnClocks:", *this);
    printStore<ZarnContinuous>(os, "ZarnContinuouses:", *this);
    printStore<ZarnEnum>(os, "ZarnEnums:", *this);
    printStore<ZarnInt>(os, "ZarnInts:", *this);
    printStore<ZarnInterval>(os, "ZarnIntervals:", *this);
    printStore<ZarnReal>(os, "ZarnReals:", *this);
    return printStore<ZarnModeVal>(os, "ZarnModes:", *this);
}

// Each store must be a DynamicValuesPermanent, because permanentStore() downcasts with an
// unchecked static_cast.
DynamicValuesContainerPermanent::DynamicValuesContainerPermanent()
    : DynamicValuesContainer(std::make_unique<DynamicValuesPermanent<ZarnBool>>(),
                             std::make_unique<DynamicValuesPermanent<ZarnReal>>(),
                             std::make_unique<DynamicValuesPermanent<ZarnInt>>(),
                             std::make_unique<DynamicValuesPermanent<ZarnContinuous>>(),
                             std::make_unique<DynamicValuesPermanent<ZarnClock>>(),
                             std::make_unique<DynamicValuesPermanent<ZarnInterval>>(),
                             std::make_unique<DynamicValuesPermanent<ZarnEnum>>(),
                             std::make_unique<DynamicValuesPermanent<ZarnModeVal>>()) {}

// Only the contents of the stores are replaced, not the store objects, so temporary stores that
// point to them stay linked.
void DynamicValuesContainerPermanent::copy(const DynamicValuesContainerPermanent& other) {
#define TORVEL_COPY_STORE(T) permanentStore<T>().copy(other.permanentStore<T>());
    TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_COPY_STORE)
#undef TORVEL_COPY_STORE
}

// The base class is built before parentContainer is set, so the links are taken from the
// parameter. The parent must not be null and must outlive this layer.
DynamicValuesContainerTemp::DynamicValuesContainerTemp(DynamicValuesContainer* parent)
    : DynamicValuesContainer(std::make_unique<DynamicValuesTemp<ZarnBool>>(parent->dynValues<ZarnBool>()),
                             std::make_unique<DynamicValuesTemp<ZarnReal>>(parent->dynValues<ZarnReal>()),
                             std::make_unique<DynamicValuesTemp<ZarnInt>>(parent->dynValues<ZarnInt>()),
                             std::make_unique<DynamicValuesTemp<ZarnContinuous>>(
                                 parent->dynValues<ZarnContinuous>()),
                             std::make_unique<DynamicValuesTemp<ZarnClock>>(parent->dynValues<ZarnClock>()),
                             std::make_unique<DynamicValuesTemp<ZarnInterval>>(
                                 parent->dynValues<ZarnInterval>()),
                             std::make_unique<DynamicValuesTemp<ZarnEnum>>(parent->dynValues<ZarnEnum>()),
                             std::make_unique<DynamicValuesTemp<ZarnModeVal>>(parent->dynValues<ZarnModeVal>())),
      parentContainer(parent) {}

std::ostream& DynamicValuesContainerTemp::print(std::ostream& os) const {
    os << "Stacked values: " << '\n';
    // The qualified call prints this layer's own stores; an unqualified one would come back to
    // this override without end.
    DynamicValuesContainer::print(os) << '\n';
    // A virtual call: each temporary layer below adds its own heading, and the permanent layer
    // ends the chain.
    return parentContainer->print(os);
}

// The stores keep their links to the parent, so afterwards every read falls through to the layer
// below.
void DynamicValuesContainerTemp::clear() {
#define TORVEL_CLEAR_STORE(T) tempStore<T>().clear();
    TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_CLEAR_STORE)
#undef TORVEL_CLEAR_STORE
}

}  // namespace torvel
