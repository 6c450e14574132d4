/*
 * Builds triggers by handing their text to ZarnReference, including a fresh "reset" trigger on
 * each call.
 */
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"

#include <utility>

namespace torvel {

ZarnTransitionTrigger::ZarnTransitionTrigger(std::string text) : ZarnReference(std::move(text)) {}

ZarnTransitionTrigger* ZarnTransitionTrigger::ResetTrigger() {
    return new ZarnTransitionTrigger("reset");
}

}  // namespace torvel
