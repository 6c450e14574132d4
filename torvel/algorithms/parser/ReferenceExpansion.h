#pragma once

#include "torvel/algorithms/parser/XmlContext.h"

#include <xercesc/dom/DOMElement.hpp>

#include <cstddef>
#include <cstdint>

namespace torvel {
namespace parser {

// The readers recurse over the document as it reads with its references
// followed. These bounds keep that finite and within the stack: a reference
// to an enclosing element would recurse forever, elements that each refer
// twice to the previous one expand exponentially, and very deep nesting
// overflows the stack.
inline constexpr std::size_t maxNestingDepth = 1000;
inline constexpr std::uint64_t maxElementsThroughReferences = 1000000;

// Raises ZarnXmlCorruptedZarnException "XML elements nested deeper than 1000
// levels".
[[noreturn]] void refuseNestingDepth();

// Walks the tree below `root` as the readers see it: every element child that
// carries "objref" is replaced by the element the context records under that
// text (one step, as the readers' lookups do). Raises
// ZarnXmlCorruptedZarnException when
//   - a reference names an element that encloses it on that walk
//     ("XML reference to an element that encloses it: <objref>"),
//   - elements nest deeper than maxNestingDepth, the root being level 1
//     ("XML elements nested deeper than 1000 levels"),
//   - more than maxElementsThroughReferences elements are reached through
//     references ("XML references expand to more than 1000000 elements").
// A reference the context cannot resolve is left to the reader that meets
// it. Takes time linear in the elements and references, without recursion.
void checkReferenceExpansion(const xercesc::DOMElement* root, const XmlContext& context);

}  // namespace parser
}  // namespace torvel
