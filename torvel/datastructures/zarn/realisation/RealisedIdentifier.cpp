/*
 * Joins names into a path by recursion up the parent links, so the parents must still be alive.
 */
#include "torvel/datastructures/zarn/realisation/RealisedIdentifier.h"

namespace torvel {

RealisedIdentifier::RealisedIdentifier(unsigned int id, const RealisedIdentifier* parent,
                                       const std::string& name)
    : id(id), parent(parent), name(name) {}

std::string RealisedIdentifier::fullIdentifier() const {
    // The root ends the recursion, without a leading dot.
    if (parent == nullptr) {
        return name;
    }
    return parent->fullIdentifier() + '.' + name;
}

}  // namespace torvel
