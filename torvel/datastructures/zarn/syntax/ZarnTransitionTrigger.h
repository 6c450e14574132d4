#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include <string>

namespace torvel {

// Names the event port whose event triggers a transition: "port" for a port
// of the component itself, "sub.port" for a port of a subcomponent.
class ZarnTransitionTrigger : public ZarnReference {
public:
    explicit ZarnTransitionTrigger(std::string text);

    // A new trigger "reset", owned by the caller.
    static ZarnTransitionTrigger* ResetTrigger();
};

}  // namespace torvel
