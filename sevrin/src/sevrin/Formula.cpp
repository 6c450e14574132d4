/*
 * Holds a formula as a tree behind one owning pointer, null for the empty formula, and answers
 * queries by asking the root node. Copying, assignment, lhs and rhs clone nodes through copyOf, so
 * each formula owns its own root. The type and operand accessors guard their preconditions only by
 * assert, which NDEBUG removes, so callers check empty or nrRootNodeChildren first.
 */
#include "sevrin/Formula.h"

#include "sevrin/internal/FormulaNode.h"

#include <cassert>
#include <iostream>

namespace sevrin {

using internal::FormulaNode;
using internal::ProbabilisticUntilNode;

namespace {

// Null stays null, so a copy of the empty formula is empty too.
std::unique_ptr<FormulaNode> copyOf(const FormulaNode* node) {
    return std::unique_ptr<FormulaNode>(node != nullptr ? node->clone() : nullptr);
}

}  // namespace

Formula::Formula() = default;

Formula::Formula(const std::string& text, const std::map<std::string, unsigned>& labelToId)
    : mRootNode(FormulaNode::createNode(text, labelToId, true)) {}

Formula::Formula(FormulaNode* root) : mRootNode(root) {}

Formula::Formula(const Formula& other) : mRootNode(copyOf(other.mRootNode.get())) {}

Formula& Formula::operator=(const Formula& other) {
    // The clone is complete before the old tree is freed, so a clone that throws leaves this
    // formula unchanged.
    if (this != &other) mRootNode = copyOf(other.mRootNode.get());
    return *this;
}

// Defined here because unique_ptr needs the complete FormulaNode to delete it, and the header only
// declares that class.
Formula::~Formula() = default;

bool Formula::empty() const { return mRootNode == nullptr; }

const FormulaNode* Formula::getRootNode() const { return mRootNode.get(); }

FormulaNodeType Formula::getType() const {
    assert(mRootNode != nullptr);
    return mRootNode->getType();
}

std::size_t Formula::nrRootNodeChildren() const {
    return mRootNode != nullptr ? mRootNode->getChildNodes().size() : 0;
}

Formula Formula::lhs() const {
    assert(mRootNode != nullptr);
    assert(nrRootNodeChildren() > 0);
    // release passes the clone to the constructor that takes ownership of a raw root.
    return Formula(copyOf(mRootNode->getChildNodes()[0]).release());
}

Formula Formula::rhs() const {
    assert(mRootNode != nullptr);
    assert(nrRootNodeChildren() > 1);
    return Formula(copyOf(mRootNode->getChildNodes()[1]).release());
}

FormulaNodeType Formula::lhsType() const {
    assert(mRootNode != nullptr);
    assert(nrRootNodeChildren() > 0 && mRootNode->getChildNodes()[0] != nullptr);
    return mRootNode->getChildNodes()[0]->getType();
}

int Formula::getLowerBound() const {
    // This type check is what makes the static_cast below valid.
    if (mRootNode == nullptr || mRootNode->getType() != FN_PU) return -1;
    return int(static_cast<const ProbabilisticUntilNode&>(*mRootNode).getLowerBound());
}

int Formula::getUpperBound() const {
    if (mRootNode == nullptr || mRootNode->getType() != FN_PU) return -1;
    return int(static_cast<const ProbabilisticUntilNode&>(*mRootNode).getUpperBound());
}

bool Formula::hasNestedPUNode() const { return mRootNode != nullptr && mRootNode->hasNestedPUNode(); }

boost::dynamic_bitset<> Formula::getLabelsOccurring(unsigned size) const {
    // With size 3 and labels 0 and 2 in the formula, bits 0 and 2 end up set.
    boost::dynamic_bitset<> labels(size);
    if (mRootNode != nullptr) mRootNode->getLabelsOccurring(labels);
    return labels;
}

void Formula::print() const { std::cout << (mRootNode != nullptr ? mRootNode->toString() : std::string()) << std::endl; }

}  // namespace sevrin
