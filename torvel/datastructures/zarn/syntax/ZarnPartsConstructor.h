#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <string>

namespace torvel {

class ZarnValue;

// Creates the ports of the model and numbers them: every port takes the
// next id of one counter for all kinds, starting at 10 and never reset.
// The caller owns the ports it gets (and hands them to a declaration).
// Ports are made by the model reader alone, before any worker exists; the
// counter takes no lock.
class ZarnPartsConstructor {
public:
    ZarnPartsConstructor() = default;

    static ZarnEventPort* createEventPort(const std::string& name, PortDirection direction,
                                          bool nonblocking);
    // A rate that is not a finite number above 0 throws std::invalid_argument
    // "Poisson numbers have to be positive", whatever the distribution, and
    // takes no id.
    static ZarnErrorPort* createErrorPort(const std::string& name, PortDirection direction,
                                          bool nonblocking, DistributionType distribution,
                                          double rate);
    // No distribution, rate 0.
    static ZarnErrorPort* createErrorPort(const std::string& name, PortDirection direction,
                                          bool nonblocking);
    // The typed data port of the type with that tag; takes over
    // `defaultValue` (null gives the type's default). A tag above 7, or a
    // default value that is not of that type, deletes the default value and
    // throws std::invalid_argument without taking an id.
    static ZarnDataPort* createDataPort(const std::string& name, PortDirection direction,
                                        ZarnDataTypeTag type, ZarnValue* defaultValue,
                                        const PortTag& tag);
    template <class T>
    static TypedZarnDataPort<T>* createDataPort(const std::string& name, PortDirection direction,
                                                TypedZarnValue<T>* defaultValue, const PortTag& tag);

    // The id of the next port.
    static unsigned int portIdCounter;

private:
    static unsigned int nextPortId();
};

#define TORVEL_EXTERN_CREATE_DATA_PORT(T)                                          \
    extern template TypedZarnDataPort<T>* ZarnPartsConstructor::createDataPort<T>( \
        const std::string&, PortDirection, TypedZarnValue<T>*, const PortTag&);
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_CREATE_DATA_PORT)
#undef TORVEL_EXTERN_CREATE_DATA_PORT

}  // namespace torvel
