#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <ostream>
#include <string>

namespace torvel {

// Binds a subcomponent to another component (a bus it accesses, the memory
// it is stored in, the processor it runs on). Held by value.
class ZarnBinding : public Zarn {
public:
    // Fixed underlying type: any number is a valid value; unknown ones
    // print nothing.
    enum Type : int {
        Accesses = 0,
        StoredIn = 1,
        RunningOn = 2,
    };

    ZarnBinding(Type type, const std::string& boundTo);
    ZarnBinding(const ZarnBinding&) = default;
    ZarnBinding& operator=(const ZarnBinding&) = default;

    // "running on cpu"
    std::ostream& printZarn(std::ostream& stream) const override;

    Type type;
    std::string boundTo;
};

}  // namespace torvel
