/*
 * Words the refusals raised while a model is realised: two helpers turn a value type or a
 * reference into text, and refuseModel adds the place to a problem and throws.
 */
#include "torvel/datastructures/zarn/realisation/ModelRefusal.h"

#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/realisation/model_exception.h"
#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include <sstream>

namespace torvel {

std::string typeKeyword(ZarnDataTypeTag type) {
    // The argument matters only by its type, which leads to the value type whose op is the
    // keyword.
    return dispatchOnTag(type, [](auto typeOf) { return std::string(decltype(typeOf)::type::op); });
}

std::string writtenName(const ZarnReference& reference) {
    std::ostringstream text;
    text << reference;
    return text.str();
}

void refuseModel(const ZarnComponentRealisation& where, const std::string& problem, const char* kind,
                 const Zarn* element) {
    std::ostringstream message;
    message << problem << " in ";
    // An element counts only together with a kind. Problem "no such mode" with kind "flow" and no
    // element gives "no such mode in flow of main.pump (Pump.impl)".
    if (kind != nullptr) {
        message << kind << ' ';
        if (element != nullptr) {
            message << '"';
            element->printZarn(message) << "\" ";
        }
        message << "of ";
    }
    message << where.fullIdentifier();
    if (where.implementation != nullptr) {
        message << " (" << where.implementation->qualifiedName() << ')';
    }
    throw model_exception(message.str());
}

}  // namespace torvel
