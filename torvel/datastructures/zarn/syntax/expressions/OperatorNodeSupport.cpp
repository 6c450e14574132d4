/*
 * Prints operator nodes and checks the child lists from which a node is rebuilt. Such a list hands
 * over ownership, so a refusal goes through reject, which frees the trees before it throws; the
 * caller must not touch them afterwards. requireChildren finds count, null and duplicate errors
 * itself and leaves the trees alone when it returns, whereas rejectChildType reports a mismatch
 * that its caller has already found.
 */
#include "torvel/datastructures/zarn/syntax/expressions/OperatorNodeSupport.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvel {

namespace {

std::string_view keywordOf(const ZarnExpressionTree* tree) {
    if (tree == nullptr) {
        return "none";
    }
    return dispatchOnTag(tree->type(), [](auto type) { return decltype(type)::type::op; });
}

// Deletes every tree of the list once, however often it occurs.
void deleteGiven(const std::list<ZarnExpressionTree*>& children) {
    // Sorting brings equal pointers together so that unique can drop the repeats: {a, b, a} leaves
    // a and b. A null entry does no harm, as deleting null has no effect.
    std::vector<ZarnExpressionTree*> trees(children.begin(), children.end());
    std::sort(trees.begin(), trees.end(), std::less<>());
    trees.erase(std::unique(trees.begin(), trees.end()), trees.end());
    for (ZarnExpressionTree* tree : trees) {
        delete tree;
    }
}

// The message must be complete before this call, since nothing can be read from the trees once
// they are deleted.
[[noreturn]] void reject(const std::list<ZarnExpressionTree*>& children,
                         const std::string& message) {
    deleteGiven(children);
    throw std::invalid_argument(message);
}

// Sorts a copy, because the order of the list itself decides which tree becomes which operand.
bool hasDuplicates(const std::list<ZarnExpressionTree*>& children) {
    std::vector<const ZarnExpressionTree*> trees(children.begin(), children.end());
    std::sort(trees.begin(), trees.end(), std::less<>());
    return std::adjacent_find(trees.begin(), trees.end()) != trees.end();
}

}  // namespace

std::ostream& printChild(std::ostream& stream, const ZarnExpressionTree* child) {
    if (child == nullptr) {
        return stream << "(null)";
    }
    return child->printExpression(stream);
}

std::ostream& printBinaryNode(std::ostream& stream, const ZarnExpressionTree* left,
                              std::string_view token, const ZarnExpressionTree* right) {
    printChild(stream, left);
    stream << ' ' << token << ' ';
    return printChild(stream, right);
}

std::ostream& printUnaryNode(std::ostream& stream, std::string_view token,
                             const ZarnExpressionTree* operand) {
    stream << token << ' ';
    return printChild(stream, operand);
}

// std::invalid_argument derives from std::logic_error, so a handler for this exception also
// catches the refusals of child lists.
void throwMissingOperand(std::string_view token) {
    std::ostringstream message;
    message << "Operator '" << token << "' lacks an operand";
    throw std::logic_error(message.str());
}

void requireChildren(const std::list<ZarnExpressionTree*>& children, std::size_t count,
                     std::string_view token) {
    // For anyOddCount an empty list fails, as 0 % 2 is 0, while 1, 3 or 5 trees pass.
    const bool countFits =
        count == anyOddCount ? children.size() % 2 == 1 : children.size() == count;
    if (!countFits) {
        std::ostringstream message;
        message << "Operator '" << token << "' takes ";
        if (count == anyOddCount) {
            message << "an odd number of";
        } else {
            message << "exactly " << count;
        }
        message << " child trees, got " << children.size();
        reject(children, message.str());
    }
    // Tested before duplicates, so two nulls are reported as a missing tree and not as a repeated
    // one.
    if (std::find(children.begin(), children.end(), nullptr) != children.end()) {
        reject(children, "Operator '" + std::string(token) + "' cannot take a missing child tree");
    }
    // A tree held in two places of a node would be deleted twice with it.
    if (hasDuplicates(children)) {
        reject(children, "Operator '" + std::string(token) + "' cannot take one tree twice");
    }
}

void rejectChildType(const std::list<ZarnExpressionTree*>& children, std::string_view token,
                     std::string_view position, std::string_view expected,
                     const ZarnExpressionTree* given) {
    std::ostringstream message;
    // The type of the given tree is read here, while it still exists; reject then deletes the
    // list.
    message << "Operator '" << token << "' needs " << position << " of type " << expected
            << ", got " << keywordOf(given);
    reject(children, message.str());
}

}  // namespace torvel
