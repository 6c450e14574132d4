#pragma once

#include <ostream>

// Root of every syntax element of a model. Elements print themselves in the
// textual form of the modelling language, which is what ends up in the log.
class Zarn {
public:
    virtual ~Zarn() = default;
    virtual std::ostream& printZarn(std::ostream& stream) const = 0;

protected:
    Zarn() = default;
    Zarn(const Zarn&) = default;
    Zarn& operator=(const Zarn&) = default;
};
