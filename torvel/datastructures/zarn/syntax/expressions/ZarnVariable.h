#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnReference.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnExpressionTree.h"

#include <string>

namespace torvel {

// A variable of a syntax expression: only a name, resolved when the
// component is realised. It cannot be evaluated.
class ZarnVariable : public virtual ZarnExpressionTree, public ZarnReference {
public:
    ~ZarnVariable() override;

protected:
    explicit ZarnVariable(const std::string& text);
    ZarnVariable(const ZarnVariable&) = default;
    ZarnVariable& operator=(const ZarnVariable&) = default;
};

}  // namespace torvel
