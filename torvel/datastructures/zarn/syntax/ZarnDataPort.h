#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnPort.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <ostream>
#include <string>

namespace torvel {

class ZarnValue;

// Data port; it owns its default value.
class ZarnDataPort : public ZarnPort {
public:
    // Takes over `defaultValue`, which may be null here.
    ZarnDataPort(unsigned int id, const std::string& name, PortDirection direction,
                 ZarnValue* defaultValue, PortTag tag);
    ~ZarnDataPort() override;
    ZarnDataPort(const ZarnDataPort&) = delete;
    ZarnDataPort& operator=(const ZarnDataPort&) = delete;

    bool event() const override { return false; }
    virtual ZarnDataTypeTag type() const = 0;

    ZarnValue* defaultValue;
    PortTag tag;
};

// Data port of value type T; it always has a default value.
template <class T>
class TypedZarnDataPort : public ZarnDataPort {
public:
    // Takes over `defaultValue`; without one the port holds the type's
    // default (false, 0, the empty literal, a null mode).
    TypedZarnDataPort(unsigned int id, const std::string& name, PortDirection direction,
                      TypedZarnValue<T>* defaultValue, PortTag tag);

    // "d : out data port int default 3  observable; --14"
    std::ostream& printZarn(std::ostream& stream) const override;
    ZarnDataTypeTag type() const override { return T::tag; }
    TypedZarnValue<T>* typedDefaultValue() const { return typedDefault; }

    // The same object as defaultValue, deleted through it.
    TypedZarnValue<T>* typedDefault;
};

#define TORVEL_EXTERN_DATA_PORT(T) extern template class TypedZarnDataPort<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_DATA_PORT)
#undef TORVEL_EXTERN_DATA_PORT

}  // namespace torvel
