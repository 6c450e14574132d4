#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnIdentifier.h"

#include <ostream>
#include <string>

namespace torvel {

// Fixed underlying types: any number read from outside is a valid value, and
// the printers write nothing for unknown ones.
enum PortDirection : int {
    PortIn = 0,
    PortOut = 1,
};

// Tag of a data port.
enum PortTag : int {
    PortTagNone = 0,
    PortTagAlarm = 1,
    PortTagObservable = 2,
};

// Occurrence distribution of an error event port.
enum DistributionType : int {
    DistributionNone = 0,
    DistributionPoisson = 1,
};

// "in" or "out".
std::ostream& operator<<(std::ostream& stream, const PortDirection& direction);
// Nothing for none, " alarm" or " observable" (with the leading blank).
std::ostream& operator<<(std::ostream& stream, const PortTag& tag);

// A port (feature) of a component type. `name` repeats the identifier's name
// for the printers.
class ZarnPort : public ZarnIdentifier, public Zarn {
public:
    ZarnPort(unsigned int id, const std::string& name, PortDirection direction);

    // True for event and error event ports, false for data ports.
    virtual bool event() const = 0;
    // What every port's text starts with: "name : in ".
    std::ostream& printZarn(std::ostream& stream) const override;

    unsigned int id;
    std::string name;
    PortDirection direction;

protected:
    // "; --" and the id in decimal, which ends every port's text.
    std::ostream& printId(std::ostream& stream) const;
};

}  // namespace torvel
