#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace torvel {

class ZarnComponentImplementation;
class ZarnPackage;

// The whole model: its packages, with every subcomponent bound to the
// implementation it instantiates. Read-only once constructed.
class ZarnSpecification : public Zarn {
public:
    // Takes over the packages, also when it fails. Of several packages of a
    // name the first is kept; the others are named in a WARN and deleted.
    // Binds the subcomponents; a specifier that cannot be resolved throws
    // std::invalid_argument (see resolveSubcomponents) and all the packages
    // are deleted.
    explicit ZarnSpecification(const std::vector<ZarnPackage*>& packages);
    ~ZarnSpecification() override;
    ZarnSpecification(const ZarnSpecification&) = delete;
    ZarnSpecification& operator=(const ZarnSpecification&) = delete;

    // Sets `implementation` of every subcomponent from its specifier, in the
    // named package or else in the subcomponent's own package. Throws the
    // package's lookup errors, or "No package with name <name> in this
    // specification."; subcomponents bound before the failure stay bound.
    void resolveSubcomponents();

    // The implementations that no subcomponent instantiates; ordered by
    // address, so the order carries no meaning.
    std::set<const ZarnComponentImplementation*> findRootCandidates() const;

    // Every package in name order.
    std::ostream& printZarn(std::ostream& stream) const override;

    std::map<std::string, ZarnPackage*> packages;
};

}  // namespace torvel
