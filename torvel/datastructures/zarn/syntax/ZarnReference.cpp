/*
 * Splits a name at its first dot and can peel it one component at a time. "a.b.c" gives head "a"
 * and rest "b.c"; its sub-reference has head "b" and rest "c", and the next is plain "c".
 */
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include <utility>

namespace torvel {

ZarnReference::ZarnReference(std::string text) : dotted(false) {
    const std::string::size_type dot = text.find('.');
    if (dot == std::string::npos) {
        rest = std::move(text);
    } else {
        head = text.substr(0, dot);
        rest = text.substr(dot + 1);
        dotted = true;
    }
}

// A plain name returns itself, so a loop that peels components must stop on `dotted`.
ZarnReference ZarnReference::getSubReference() const {
    return dotted ? ZarnReference(rest) : *this;
}

std::ostream& operator<<(std::ostream& stream, const ZarnReference& reference) {
    if (reference.dotted) {
        stream << reference.head << '.';
    }
    return stream << reference.rest;
}

}  // namespace torvel
