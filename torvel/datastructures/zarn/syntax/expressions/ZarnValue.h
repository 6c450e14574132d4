#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"

namespace torvel {

// Constant leaf of an expression tree, of any value type.
class ZarnValue : public virtual ZarnExpressionTree {
public:
    // A new value of the target type (owned by the caller), converted as the
    // language allows; null for a tag above 7. A refused conversion throws
    // std::invalid_argument.
    virtual ZarnValue* convertToType(ZarnDataTypeTag target) const = 0;

protected:
    ZarnValue() = default;
    ZarnValue(const ZarnValue&) = default;
    ZarnValue& operator=(const ZarnValue&) = default;
};

}  // namespace torvel
