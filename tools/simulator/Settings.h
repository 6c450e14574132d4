#pragma once

#include <string>

namespace torvel {

// What the command line asks of a run. A value the command line does not
// give keeps the value below.
class Settings {
public:
    virtual ~Settings();

    std::string modelFile;
    std::string propertyFile;
    // A log4cplus level; a successful parse always stores one (info 20000
    // when none is given), -1 means none was stored.
    int logLevel = -1;
    // 0: as many traces as the Chernoff-Hoeffding bound asks.
    unsigned int numTraces = 0;
    unsigned int stepBound = 10000;
    bool ignoreBoundError = false;
    bool disallowDeadlock = false;
    double confidence = 0.95;
    double errorBound = 0.05;
    // 0: seeded from the random device.
    unsigned long seed = 0;
    // 0 asap, 1 event, 2 input, 3 local, 4 maxtime, 5 progressive.
    int strategy = 0;
    // 0: as many as the hardware has.
    unsigned int threads = 1;
};

}  // namespace torvel
