/*
 * Gives a data element its identity within a component instance, with its name and type taken from
 * the syntax element.
 */
#include "torvel/datastructures/zarn/realisation/RealisedDataSubcomponent.h"

#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"

namespace torvel {

RealisedDataSubcomponent::RealisedDataSubcomponent(unsigned int id,
                                                   const ZarnDataSubcomponent* element,
                                                   const ZarnComponentRealisation* owner,
                                                   const std::vector<const RealisedMode*>& modes)
    : RealisedPart(id, owner, element->name), dataSubcomponent(element), activeInModes(modes) {}

// Asked of the syntax element on each call, whereas the name was copied at construction, so the
// element must stay alive.
ZarnDataTypeTag RealisedDataSubcomponent::type() const {
    return dataSubcomponent->type();
}

std::ostream& RealisedDataSubcomponent::print(std::ostream& stream) const {
    return stream << '[' << id << "] (" << name << ')';
}

}  // namespace torvel
