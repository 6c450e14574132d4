#ifndef SEVRIN_FORMULA_H
#define SEVRIN_FORMULA_H

// A property formula of the converter: a time-bounded probabilistic until
// between two state formulas, or the expected time or long-run average of
// one state formula, parsed from its text against a map of label names to
// label ids (syntax in sevrin/internal/FormulaNode.h). A rejected text
// gives the empty formula.

#include "sevrin/FormulaNodeType.h"

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <memory>
#include <string>

namespace sevrin {

namespace internal {
class FormulaNode;
}

class Formula {
public:
    // The empty formula.
    Formula();
    // The reasons for a rejection go to standard error.
    Formula(const std::string& text, const std::map<std::string, unsigned>& labelToId);
    // Takes ownership of the root.
    explicit Formula(internal::FormulaNode* root);
    Formula(const Formula& other);
    Formula& operator=(const Formula& other);
    ~Formula();

    bool empty() const;
    // Null for the empty formula.
    const internal::FormulaNode* getRootNode() const;

    // The queries below expect a formula that is not empty; on the empty
    // formula nrRootNodeChildren gives 0, the bounds -1, hasNestedPUNode
    // false, getLabelsOccurring no bit and print an empty line.
    FormulaNodeType getType() const;
    std::size_t nrRootNodeChildren() const;
    // Formulas over copies of the root's first and second child.
    Formula lhs() const;
    Formula rhs() const;
    FormulaNodeType lhsType() const;
    // Bounds of a PU root; -1 for every other root.
    int getLowerBound() const;
    int getUpperBound() const;
    bool hasNestedPUNode() const;
    // size bits, set for every label id that occurs; every id must be below
    // size.
    boost::dynamic_bitset<> getLabelsOccurring(unsigned size) const;
    // The printed form and a line end on standard output.
    void print() const;

private:
    std::unique_ptr<internal::FormulaNode> mRootNode;
};

}  // namespace sevrin

#endif
