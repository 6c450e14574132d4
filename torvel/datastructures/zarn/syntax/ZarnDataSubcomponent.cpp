/*
 * Stores a data element's name, modes and default value and prints its declaration. The typed
 * class owns the value, which users of the base reach through a virtual accessor; the modes and
 * the observable flag are not printed.
 */
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"

#include "torvel/datastructures/zarn/syntax/TypeDefaultValue.h"

namespace torvel {

// The name is stored twice: printZarn reads this class's member, while ZarnComponentImplementation
// keys its map by the identifier's copy, so a rename must change both.
ZarnDataSubcomponent::ZarnDataSubcomponent(const std::string& name,
                                           const std::vector<std::string>& inModes,
                                           bool observable)
    : ZarnIdentifier(name), name(name), inModes(inModes), observable(observable) {}

// A null default is replaced here, which is why printZarn can do without a null test.
template <class T>
TypedZarnDataSubcomponent<T>::TypedZarnDataSubcomponent(const std::string& name,
                                                        TypedZarnValue<T>* defaultValue,
                                                        const std::vector<std::string>& inModes,
                                                        bool observable)
    : ZarnDataSubcomponent(name, inModes, observable), typedDefault(orTypeDefault(defaultValue)) {}

template <class T>
TypedZarnDataSubcomponent<T>::~TypedZarnDataSubcomponent() {
    delete typedDefault;
}

template <class T>
std::ostream& TypedZarnDataSubcomponent<T>::printZarn(std::ostream& stream) const {
    stream << name << ": data " << T::op << " default ";
    typedDefault->printZarn(stream);
    return stream << ';';
}

#define TORVEL_INSTANTIATE_DATA_SUBCOMPONENT(T) template class TypedZarnDataSubcomponent<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_DATA_SUBCOMPONENT)
#undef TORVEL_INSTANTIATE_DATA_SUBCOMPONENT

}  // namespace torvel
