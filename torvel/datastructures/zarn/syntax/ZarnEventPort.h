#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnPort.h"

#include <ostream>
#include <string>

namespace torvel {

class ZarnEventPort : public ZarnPort {
public:
    // Ids of the ports that realisation makes for one realised component
    // only (implicit "reset", "tau" and "@activation" ports); the port
    // factory's ids stay below them.
    static constexpr unsigned int RESETFEATURE_ID = static_cast<unsigned int>(-1);
    static constexpr unsigned int TAUFEATURE_ID = static_cast<unsigned int>(-2);
    static constexpr unsigned int ACTIVATEFEATURE_ID = static_cast<unsigned int>(-3);

    ZarnEventPort(unsigned int id, const std::string& name, PortDirection direction, bool nonblocking);

    bool event() const override { return true; }
    // "p : in event port nonblocking; --12"
    std::ostream& printZarn(std::ostream& stream) const override;

    bool nonblocking;

protected:
    // " nonblocking" when the port is.
    std::ostream& printNonblocking(std::ostream& stream) const;
};

// Event port whose events occur by themselves after a random delay.
class ZarnErrorPort : public ZarnEventPort {
public:
    // The port factory tests the rate.
    ZarnErrorPort(unsigned int id, const std::string& name, PortDirection direction, bool nonblocking,
                  DistributionType distribution, double rate);

    // "e : out error event port occurrence poisson 0.5; --13"; no occurrence
    // part without a distribution.
    std::ostream& printZarn(std::ostream& stream) const override;

    DistributionType distribution;
    double rate;
};

}  // namespace torvel
