#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <cstddef>
#include <list>
#include <memory>
#include <ostream>
#include <string_view>

namespace torvel {

// Work shared by all operator node classes, kept out of the templates.
// `token` names the node in messages ("+", "not", "case").

// Writes "left token right" and "token operand"; a missing child is
// written as "(null)".
std::ostream& printBinaryNode(std::ostream& stream, const ZarnExpressionTree* left,
                              std::string_view token, const ZarnExpressionTree* right);
std::ostream& printUnaryNode(std::ostream& stream, std::string_view token,
                             const ZarnExpressionTree* operand);
std::ostream& printChild(std::ostream& stream, const ZarnExpressionTree* child);

// Evaluating a node that lacks a child throws std::logic_error.
[[noreturn]] void throwMissingOperand(std::string_view token);

// Checks the trees given to a rebuild: `count` trees (any odd number when
// `count` is 0), none missing, none given twice. Otherwise deletes the given
// trees and throws std::invalid_argument.
inline constexpr std::size_t anyOddCount = 0;
void requireChildren(const std::list<ZarnExpressionTree*>& children, std::size_t count,
                     std::string_view token);

// Deletes the given trees and throws std::invalid_argument: the tree given
// as `position` is not of the value type named `expected`.
[[noreturn]] void rejectChildType(const std::list<ZarnExpressionTree*>& children,
                                  std::string_view token, std::string_view position,
                                  std::string_view expected, const ZarnExpressionTree* given);

// Deep copy of a child held through its typed interface; null stays null.
template <class T>
std::unique_ptr<TypedZarnExpressionTree<T>> copyChild(const TypedZarnExpressionTree<T>* child) {
    return std::unique_ptr<TypedZarnExpressionTree<T>>(child != nullptr ? child->clone() : nullptr);
}

}  // namespace torvel
