#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedPart.h"
#include "torvel/datastructures/zarn/syntax/Realisation.h"
#include "torvel/datastructures/zarn/syntax/ZarnPort.h"

#include <ostream>

namespace torvel {

class ZarnDataPort;
class ZarnEventPort;

// A port of a realised component; it carries the syntax port's name.
class RealisedPort : public RealisedPart, public Realisation {
public:
    RealisedPort(unsigned int id, const ZarnComponentRealisation* owner, const ZarnPort* port);
    RealisedPort(const RealisedPort&) = delete;
    RealisedPort& operator=(const RealisedPort&) = delete;

    // The syntax port realised.
    virtual const ZarnPort* realises() const = 0;

    const ZarnPort* port;
};

// A realised event port. An error port is always nonblocking, and with a
// distribution it is probabilistic: its events occur after exponentially
// distributed delays of the given rate.
class RealisedEventPort : public RealisedPort {
public:
    RealisedEventPort(unsigned int id, const ZarnComponentRealisation* owner, const ZarnEventPort* port);
    // Deletes the syntax port when it carries one of the ids reserved for
    // the ports that realisation makes itself ("reset", "tau",
    // "@activation"); any other syntax port belongs to the syntax tree.
    ~RealisedEventPort() override;

    // Event ports have no value; they count as bool.
    ZarnDataTypeTag type() const override { return ZarnBoolTag; }
    const ZarnPort* realises() const override;
    // "(name)[id]"
    std::ostream& print(std::ostream& stream) const override;

    bool nonblocking;
    DistributionType distribution;  // none for plain event ports
    double rate;                    // 0.0 for plain event ports
    const ZarnEventPort* eventPort;
};

// A realised data port; its value lives in the value store.
class RealisedDataPort : public RealisedPort {
public:
    RealisedDataPort(unsigned int id, const ZarnComponentRealisation* owner, const ZarnDataPort* port);

    ZarnDataTypeTag type() const override;
    const ZarnPort* realises() const override;
    // "[id] (from feature [syntax id]) (name)"
    std::ostream& print(std::ostream& stream) const override;

    const ZarnDataPort* dataPort;
};

}  // namespace torvel
