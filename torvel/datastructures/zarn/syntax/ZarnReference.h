#pragma once

#include <ostream>
#include <string>

namespace torvel {

// A name as written inside a component implementation: either plain ("x") or
// qualified by one subcomponent ("sub.x"). The text is split once, at its
// first dot; further dots stay in `rest`.
class ZarnReference {
public:
    explicit ZarnReference(std::string text);
    virtual ~ZarnReference() = default;

    ZarnReference(const ZarnReference&) = default;
    ZarnReference& operator=(const ZarnReference&) = default;

    // The reference without its first component; a plain name gives itself.
    ZarnReference getSubReference() const;

    std::string head;  // before the first dot; empty when there is none
    std::string rest;  // after the first dot, or the whole text
    bool dotted;       // whether the text contained a dot
};

// Writes the text form: "head.rest" when dotted, otherwise "rest".
std::ostream& operator<<(std::ostream& stream, const ZarnReference& reference);

}  // namespace torvel
