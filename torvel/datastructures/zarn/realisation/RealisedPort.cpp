/*
 * Realises syntax ports as event or data ports that point to their syntax port and copy its name.
 * An event port settles blocking, distribution and rate once, at construction, while a data port
 * asks for its type on each call.
 */
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"

#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"

namespace torvel {

namespace {

// Null for a plain event port, which the constructor takes as the sign to use its defaults.
const ZarnErrorPort* asErrorPort(const ZarnEventPort* port) {
    return dynamic_cast<const ZarnErrorPort*>(port);
}

bool isImplicit(const ZarnEventPort* port) {
    return port->id == ZarnEventPort::RESETFEATURE_ID || port->id == ZarnEventPort::TAUFEATURE_ID ||
           port->id == ZarnEventPort::ACTIVATEFEATURE_ID;
}

}  // namespace

RealisedPort::RealisedPort(unsigned int id, const ZarnComponentRealisation* owner, const ZarnPort* port)
    : RealisedPart(id, owner, port->name), port(port) {}

// The initialisers read the parameter, since the member eventPort is declared last and is not yet
// set.
RealisedEventPort::RealisedEventPort(unsigned int id, const ZarnComponentRealisation* owner,
                                     const ZarnEventPort* port)
    : RealisedPort(id, owner, port),
      nonblocking(port->nonblocking || asErrorPort(port) != nullptr),
      distribution(asErrorPort(port) != nullptr ? asErrorPort(port)->distribution : DistributionNone),
      rate(asErrorPort(port) != nullptr ? asErrorPort(port)->rate : 0.0),
      eventPort(port) {}

RealisedEventPort::~RealisedEventPort() {
    // The inherited port points to the same object and dangles after the delete, so base
    // destructors must not follow it. Two realised ports must not share such a syntax port, or it
    // would be deleted twice.
    if (isImplicit(eventPort)) {
        delete eventPort;
    }
}

const ZarnPort* RealisedEventPort::realises() const {
    return eventPort;
}

std::ostream& RealisedEventPort::print(std::ostream& stream) const {
    return stream << '(' << eventPort->name << ")[" << id << ']';
}

RealisedDataPort::RealisedDataPort(unsigned int id, const ZarnComponentRealisation* owner,
                                   const ZarnDataPort* port)
    : RealisedPort(id, owner, port), dataPort(port) {}

ZarnDataTypeTag RealisedDataPort::type() const {
    return dataPort->type();
}

const ZarnPort* RealisedDataPort::realises() const {
    return dataPort;
}

std::ostream& RealisedDataPort::print(std::ostream& stream) const {
    return stream << '[' << id << "] (from feature [" << dataPort->id << "]) (" << name << ')';
}

}  // namespace torvel
