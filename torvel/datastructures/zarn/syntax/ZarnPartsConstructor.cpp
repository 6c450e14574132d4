/*
 * Creates event, error and data ports, drawing their ids from one static counter. Arguments are
 * checked before an id is drawn, so a rejected port leaves no gap in the numbering. Data ports
 * come in two forms: the untyped one checks the tag and the default value at run time, then passes
 * on to the template for the matching type.
 */
#include "torvel/datastructures/zarn/syntax/ZarnPartsConstructor.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace torvel {

unsigned int ZarnPartsConstructor::portIdCounter = 10;

unsigned int ZarnPartsConstructor::nextPortId() {
    // Returns the old value and then advances: the first port gets 10 and the counter moves to 11.
    return portIdCounter++;
}

ZarnEventPort* ZarnPartsConstructor::createEventPort(const std::string& name, PortDirection direction,
                                                     bool nonblocking) {
    const unsigned int id = nextPortId();
    return new ZarnEventPort(id, name, direction, nonblocking);
}

ZarnErrorPort* ZarnPartsConstructor::createErrorPort(const std::string& name, PortDirection direction,
                                                     bool nonblocking, DistributionType distribution,
                                                     double rate) {
    // Written so that NaN fails too.
    if (!(std::isfinite(rate) && rate > 0)) {
        throw std::invalid_argument("Poisson numbers have to be positive");
    }
    const unsigned int id = nextPortId();
    return new ZarnErrorPort(id, name, direction, nonblocking, distribution, rate);
}

// Builds the port directly, because its rate of 0 would be refused by the check in the overload
// that takes a rate.
ZarnErrorPort* ZarnPartsConstructor::createErrorPort(const std::string& name, PortDirection direction,
                                                     bool nonblocking) {
    const unsigned int id = nextPortId();
    return new ZarnErrorPort(id, name, direction, nonblocking, DistributionNone, 0.0);
}

template <class T>
TypedZarnDataPort<T>* ZarnPartsConstructor::createDataPort(const std::string& name,
                                                           PortDirection direction,
                                                           TypedZarnValue<T>* defaultValue,
                                                           const PortTag& tag) {
    const unsigned int id = nextPortId();
    return new TypedZarnDataPort<T>(id, name, direction, defaultValue, tag);
}

ZarnDataPort* ZarnPartsConstructor::createDataPort(const std::string& name, PortDirection direction,
                                                   ZarnDataTypeTag type, ZarnValue* defaultValue,
                                                   const PortTag& tag) {
    // Held from the first line so that either exception below deletes the default value.
    std::unique_ptr<ZarnValue> owned(defaultValue);
    // Rejects an out-of-range tag before the dispatch, which has a type only for known tags.
    if (type >= NumZarnDataTypes) {
        std::ostringstream message;
        message << "Unknown data type " << static_cast<unsigned int>(type) << " of data port " << name;
        throw std::invalid_argument(message.str());
    }
    // The lambda is instantiated once for each value type, and `valueType` carries that type as
    // its nested `type`. The explicit return type gives all the instantiations a common result,
    // although each creates a different port class.
    return dispatchOnTag(type, [&](auto valueType) -> ZarnDataPort* {
        using T = typename decltype(valueType)::type;
        TypedZarnValue<T>* typed = nullptr;
        if (owned != nullptr) {
            // The cast yields null when the value has another type than the tag, which is refused
            // rather than converted. A null default skips this check and stays null.
            typed = dynamic_cast<TypedZarnValue<T>*>(owned.get());
            if (typed == nullptr) {
                throw std::invalid_argument("Default value of data port " + name + " is not of type " +
                                            std::string(T::op));
            }
        }
        // Released only after the type check, so that a mismatch still deletes the value through
        // `owned`.
        owned.release();
        return createDataPort<T>(name, direction, typed, tag);
    });
}

// The template body is visible only here and the header declares these instantiations extern, so a
// type missing from the list would leave its callers without a definition to link.
#define TORVEL_INSTANTIATE_CREATE_DATA_PORT(T)                              \
    template TypedZarnDataPort<T>* ZarnPartsConstructor::createDataPort<T>( \
        const std::string&, PortDirection, TypedZarnValue<T>*, const PortTag&);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_CREATE_DATA_PORT)
#undef TORVEL_INSTANTIATE_CREATE_DATA_PORT

}  // namespace torvel
