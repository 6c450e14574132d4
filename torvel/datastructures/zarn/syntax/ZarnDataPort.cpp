/*
 * Holds a data port's default value and prints the port. The base class owns the value, while the
 * typed class keeps a second, typed pointer to the same object, so only the base may delete it.
 */
#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"

#include "torvel/datastructures/zarn/syntax/TypeDefaultValue.h"

namespace torvel {

ZarnDataPort::ZarnDataPort(unsigned int id, const std::string& name, PortDirection direction,
                           ZarnValue* defaultValue, PortTag tag)
    : ZarnPort(id, name, direction), defaultValue(defaultValue), tag(tag) {}

ZarnDataPort::~ZarnDataPort() {
    delete defaultValue;
}

// A null argument is replaced before the base receives it. typedDefault then reads the base member
// by its qualified name, because the parameter hides that member and may itself still be null.
template <class T>
TypedZarnDataPort<T>::TypedZarnDataPort(unsigned int id, const std::string& name,
                                        PortDirection direction, TypedZarnValue<T>* defaultValue,
                                        PortTag tag)
    : ZarnDataPort(id, name, direction, orTypeDefault(defaultValue), tag),
      typedDefault(static_cast<TypedZarnValue<T>*>(ZarnDataPort::defaultValue)) {}

template <class T>
std::ostream& TypedZarnDataPort<T>::printZarn(std::ostream& stream) const {
    ZarnPort::printZarn(stream) << "data port " << T::op << " default ";
    typedDefault->printZarn(stream) << ' ' << tag;
    return printId(stream);
}

#define TORVEL_INSTANTIATE_DATA_PORT(T) template class TypedZarnDataPort<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_DATA_PORT)
#undef TORVEL_INSTANTIATE_DATA_PORT

}  // namespace torvel
