#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnBinding.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace torvel {

class ZarnComponentImplementation;

// An instance of another implementation inside an implementation.
class ZarnSubComponent : public Zarn {
public:
    ZarnSubComponent(unsigned int id, const std::string& name, const std::string& specifier,
                     const std::vector<std::string>& inModes, const std::vector<ZarnBinding>& bindings);

    // (package, type, implementation) of the specifier: "Lib::Sensor.impl"
    // gives ("Lib", "Sensor", "impl"), "Sensor" gives ("", "Sensor", "").
    std::tuple<std::string, std::string, std::string> compSpecifier() const;

    // "s1 : system Sensor.impl in modes (on); --4"; "? " in place of the
    // category and name while unbound.
    std::ostream& printZarn(std::ostream& stream) const override;

    unsigned int id;
    std::string name;
    // Written [package "::"] type ["." implementation].
    std::string specifier;
    std::vector<ZarnBinding> bindings;
    // Modes of the containing implementation in which it exists.
    std::vector<std::string> inModes;
    // Bound once by the specification; not owned.
    ZarnComponentImplementation* implementation;
};

}  // namespace torvel
