/*
 * Prints event ports and error ports, both from shared pieces: the head from ZarnPort, the kind of
 * port, the nonblocking word and the closing id.
 */
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"

namespace torvel {

ZarnEventPort::ZarnEventPort(unsigned int id, const std::string& name, PortDirection direction,
                             bool nonblocking)
    : ZarnPort(id, name, direction), nonblocking(nonblocking) {}

std::ostream& ZarnEventPort::printZarn(std::ostream& stream) const {
    ZarnPort::printZarn(stream) << "event port";
    printNonblocking(stream);
    return printId(stream);
}

std::ostream& ZarnEventPort::printNonblocking(std::ostream& stream) const {
    return nonblocking ? stream << " nonblocking" : stream;
}

ZarnErrorPort::ZarnErrorPort(unsigned int id, const std::string& name, PortDirection direction,
                             bool nonblocking, DistributionType distribution, double rate)
    : ZarnEventPort(id, name, direction, nonblocking), distribution(distribution), rate(rate) {}

std::ostream& ZarnErrorPort::printZarn(std::ostream& stream) const {
    // Calls ZarnPort directly, since ZarnEventPort's printer would add "event port" and the id
    // ahead of the occurrence part.
    ZarnPort::printZarn(stream) << "error event port";
    printNonblocking(stream);
    // Without a distribution the rate is still stored but not printed.
    if (distribution != DistributionNone) {
        stream << " occurrence poisson " << rate;
    }
    return printId(stream);
}

}  // namespace torvel
