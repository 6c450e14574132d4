/*
 * Hands the owner on as parent and also keeps it under its own type; the conversion needs the
 * owner's full class.
 */
#include "torvel/datastructures/zarn/realisation/RealisedPart.h"

#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"

namespace torvel {

RealisedPart::RealisedPart(unsigned int id, const ZarnComponentRealisation* owner,
                           const std::string& name)
    : RealisedIdentifier(id, owner, name), owner(owner) {}

}  // namespace torvel
