#ifndef SEVRIN_INTERNAL_FORMULANODE_H
#define SEVRIN_INTERNAL_FORMULANODE_H

// Nodes of a converter formula and the parser of the formula text.
//
// Text syntax: every formula and sub-formula is one bracketed group, and
// every operand a bracketed group of its own:
//   ((PU [lower, upper]) (left) (right))   ((ET) (operand))   ((LRA) (operand))
// with state formulas (label name), (tt), (ff), (! (f)), (&& (f) (g)),
// (|| (f) (g)). Label names are looked up exactly, blanks included. Only
// blanks may stand between the groups and after the whole text; the time
// bounds are whole numbers, the lower one not above the upper one. A text
// whose groups nest more than 1000 deep is rejected.

#include "sevrin/FormulaNodeType.h"

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sevrin {
namespace internal {

class FormulaNode {
public:
    virtual ~FormulaNode();

    // The children in order; an entry is null where a setter left a gap.
    virtual std::vector<const FormulaNode*> getChildNodes() const;
    // Takes ownership and appends; false (nothing added) for null.
    virtual bool addChildNode(FormulaNode* child);
    // Sets the bit of every label id in the subtree; an id not below the
    // size of the bit set fails the bit set's assertion.
    virtual void getLabelsOccurring(boost::dynamic_bitset<>& labels) const;
    // Printed form: labels by id; not the input syntax.
    virtual std::string toString() const = 0;
    virtual FormulaNode* clone() const = 0;

    FormulaNodeType getType() const;
    // Whether a PU node lies strictly below this node.
    bool hasNestedPUNode() const;

    // The tree of a formula text (a new tree owned by the caller), or null
    // when the text is rejected; a rejected text has its reason written to
    // standard error.
    static FormulaNode* createNode(const std::string& text, const std::map<std::string, unsigned>& labelToId,
                                   bool isRoot);

protected:
    explicit FormulaNode(FormulaNodeType type);
    // Deep copy; a gap in the source's children is reported on standard
    // output and left out.
    FormulaNode(const FormulaNode& other);
    FormulaNode& operator=(const FormulaNode&) = delete;

    // The child at position, null when there is none.
    const FormulaNode* childAt(std::size_t position) const;
    // Replaces the child at position (deleting the old one), growing the
    // list with gaps as needed.
    void replaceChild(std::size_t position, FormulaNode* child);

private:
    FormulaNodeType type;
    std::vector<std::unique_ptr<FormulaNode>> children;
};

class ProbabilisticUntilNode : public FormulaNode {
public:
    ProbabilisticUntilNode(unsigned lowerBound, unsigned upperBound);
    ProbabilisticUntilNode(const ProbabilisticUntilNode& other) = default;

    unsigned getLowerBound() const;
    unsigned getUpperBound() const;
    bool setLhsNode(FormulaNode* child);
    bool setRhsNode(FormulaNode* child);
    std::string toString() const override;
    FormulaNode* clone() const override;

private:
    unsigned lowerBound;
    unsigned upperBound;
};

// Root of an expected-time or long-run-average formula.
class AltRootNode : public FormulaNode {
public:
    explicit AltRootNode(FormulaNodeType tp);
    AltRootNode(const AltRootNode& other) = default;

    bool setChildNode(FormulaNode* child);
    std::string toString() const override;
    FormulaNode* clone() const override;
};

class AndNode : public FormulaNode {
public:
    AndNode();
    AndNode(const AndNode& other) = default;

    std::string toString() const override;
    FormulaNode* clone() const override;
};

class OrNode : public FormulaNode {
public:
    OrNode();
    OrNode(const OrNode& other) = default;

    std::string toString() const override;
    FormulaNode* clone() const override;
};

class NotNode : public FormulaNode {
public:
    // Takes ownership of the child.
    explicit NotNode(FormulaNode* child);
    NotNode(const NotNode& other) = default;

    std::string toString() const override;
    FormulaNode* clone() const override;
};

class LabelNode : public FormulaNode {
public:
    explicit LabelNode(unsigned label);
    LabelNode(const LabelNode& other) = default;

    unsigned getLabel() const;
    void getLabelsOccurring(boost::dynamic_bitset<>& labels) const override;
    std::string toString() const override;
    FormulaNode* clone() const override;

private:
    unsigned label;
};

class BooleanNode : public FormulaNode {
public:
    explicit BooleanNode(bool value);
    BooleanNode(const BooleanNode& other) = default;

    bool getValue() const;
    std::string toString() const override;
    FormulaNode* clone() const override;

private:
    bool value;
};

// Position of the ")" that closes the "(" at position, or -1 (all bits
// set) when the text ends first; the position itself when it holds
// neither bracket.
unsigned findMatchingClosingBrace(unsigned position, const std::string& text);

}  // namespace internal
}  // namespace sevrin

#endif
