#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnIdentifier.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class ZarnValue;

// A data element (typed variable) of a component implementation. `name`
// repeats the identifier's name for the printer.
class ZarnDataSubcomponent : public Zarn, public ZarnIdentifier {
public:
    ZarnDataSubcomponent(const std::string& name, const std::vector<std::string>& inModes,
                         bool observable);

    virtual ZarnDataTypeTag type() const = 0;
    virtual ZarnValue* defaultValue() const = 0;
    virtual bool isClock() const = 0;

    std::string name;
    std::vector<std::string> inModes;
    bool observable;
};

// Data element of value type T; it always has a default value.
template <class T>
class TypedZarnDataSubcomponent : public ZarnDataSubcomponent {
public:
    // Takes over `defaultValue`; without one the element holds the type's
    // default (false, 0, the empty literal, a null mode).
    TypedZarnDataSubcomponent(const std::string& name, TypedZarnValue<T>* defaultValue,
                              const std::vector<std::string>& inModes, bool observable);
    ~TypedZarnDataSubcomponent() override;
    TypedZarnDataSubcomponent(const TypedZarnDataSubcomponent&) = delete;
    TypedZarnDataSubcomponent& operator=(const TypedZarnDataSubcomponent&) = delete;

    // "x: data int default 0;"
    std::ostream& printZarn(std::ostream& stream) const override;
    ZarnDataTypeTag type() const override { return T::tag; }
    ZarnValue* defaultValue() const override { return typedDefault; }
    bool isClock() const override { return T::tag == ZarnClockTag; }

    TypedZarnValue<T>* typedDefault;
};

#define TORVEL_EXTERN_DATA_SUBCOMPONENT(T) extern template class TypedZarnDataSubcomponent<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_DATA_SUBCOMPONENT)
#undef TORVEL_EXTERN_DATA_SUBCOMPONENT

}  // namespace torvel
