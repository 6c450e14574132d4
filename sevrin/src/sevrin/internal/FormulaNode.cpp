#include "sevrin/internal/FormulaNode.h"

#include <cassert>
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string_view>

namespace sevrin {
namespace internal {

namespace {

const std::string_view::size_type npos = std::string_view::npos;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Position of the ")" that closes the "(" at position, npos when the text
// ends first; the position itself when it holds neither bracket.
std::string_view::size_type matchingClosingBrace(std::string_view::size_type position, std::string_view text) {
    std::ptrdiff_t depth = 0;
    for (std::string_view::size_type i = position; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            --depth;
        }
        if (depth == 0) return i;
    }
    return npos;
}

// The bracketed group from the first "(" at or after `from` to its
// matching ")", or to the end of the text when it is not closed; `end` is
// the position of that ")" or npos. False when no "(" follows.
bool cutGroup(std::string_view text, std::string_view::size_type from, std::string_view& group,
              std::string_view::size_type& end) {
    const std::string_view::size_type start = text.find('(', from);
    if (start == npos) return false;
    end = matchingClosingBrace(start, text);
    group = text.substr(start, end == npos ? npos : end - start + 1);
    return true;
}

// As stream extraction of an unsigned int reads it: blanks skipped, 0
// without a number, the largest value when out of range.
unsigned readBound(std::string_view text) {
    std::istringstream in{std::string(text)};
    unsigned value = 0;
    in >> value;
    return value;
}

typedef std::map<std::string, unsigned> LabelMap;

// Deeper formulas are refused: every walk over a formula's tree recurses
// once per level, and the call stack is to hold that for every tree read.
const unsigned kMaxDepth = 1000;

// The parse of one text; null and a message on standard error when the
// text is rejected. The parts of the text are views into it: a formula costs
// no copies of itself per level.
class Parser {
public:
    explicit Parser(const LabelMap& labelToId) : labelToId(labelToId) {}

    // depth: the number of groups that enclose the text.
    std::unique_ptr<FormulaNode> parse(std::string_view text, bool isRoot, unsigned depth = 0) const {
        if (text.empty()) return malformed(isRoot, text);
        if (depth >= kMaxDepth) {
            std::cerr << "The formula is nested more than " << kMaxDepth << " levels deep." << std::endl;
            return nullptr;
        }
        // Without the first and the last character, whatever they are.
        const std::string_view inner = text.substr(1, text.size() - 2);
        return isRoot ? parseRoot(inner, depth + 1) : parseStateFormula(inner, depth + 1);
    }

private:
    std::unique_ptr<FormulaNode> parseRoot(std::string_view inner, unsigned depth) const {
        if (startsWith(inner, "(PU")) return parseUntil(inner, depth);
        if (startsWith(inner, "(ET)")) return parseAltRoot(inner.substr(4), FN_ET, depth);
        if (startsWith(inner, "(LRA)")) return parseAltRoot(inner.substr(5), FN_LRA, depth);
        return malformed(true, inner);
    }

    // (PU [lower, upper]) (left) (right): the bounds from position 5 to the
    // first "," and from one character after the "," to the next ")".
    std::unique_ptr<FormulaNode> parseUntil(std::string_view inner, unsigned depth) const {
        if (inner.size() < 5) return malformed(true, inner);
        const std::string_view::size_type comma = inner.find(',', 5);
        if (comma == npos || comma + 2 > inner.size()) return malformed(true, inner);
        const unsigned lower = readBound(inner.substr(5, comma - 5));
        const std::string_view::size_type upperStart = comma + 2;
        const std::string_view::size_type upperEnd = inner.find(')', upperStart);
        const unsigned upper = readBound(inner.substr(upperStart, upperEnd == npos ? npos : upperEnd - upperStart));

        std::string_view left, right;
        std::string_view::size_type leftEnd = npos, rightEnd = npos;
        if (!cutGroup(inner, 1, left, leftEnd)) return malformed(true, inner);
        std::unique_ptr<FormulaNode> lhs = parse(left, false, depth);
        if (!lhs) return nullptr;
        if (leftEnd == npos || !cutGroup(inner, leftEnd + 1, right, rightEnd)) return malformed(true, inner);
        std::unique_ptr<FormulaNode> rhs = parse(right, false, depth);
        if (!rhs) return nullptr;

        auto node = std::make_unique<ProbabilisticUntilNode>(lower, upper);
        node->setLhsNode(lhs.release());
        node->setRhsNode(rhs.release());
        return node;
    }

    // The operand is the first group from position 1 of the rest, so that
    // at least one character separates it from the root's keyword.
    std::unique_ptr<FormulaNode> parseAltRoot(std::string_view rest, FormulaNodeType type, unsigned depth) const {
        std::string_view operand;
        std::string_view::size_type end = npos;
        if (!cutGroup(rest, 1, operand, end)) return malformed(true, rest);
        std::unique_ptr<FormulaNode> child = parse(operand, false, depth);
        if (!child) return nullptr;
        auto node = std::make_unique<AltRootNode>(type);
        node->setChildNode(child.release());
        return node;
    }

    std::unique_ptr<FormulaNode> parseStateFormula(std::string_view inner, unsigned depth) const {
        if (!inner.empty() && inner[0] == '!') {
            const std::string_view::size_type start = inner.find('(');
            if (start == npos) return malformed(false, inner);
            std::unique_ptr<FormulaNode> child = parse(inner.substr(start), false, depth);
            if (!child) return nullptr;
            return std::make_unique<NotNode>(child.release());
        }
        if (startsWith(inner, "&&")) return parseBinary(inner, std::make_unique<AndNode>(), depth);
        if (startsWith(inner, "||")) return parseBinary(inner, std::make_unique<OrNode>(), depth);
        if (inner == "tt") return std::make_unique<BooleanNode>(true);
        if (inner == "ff") return std::make_unique<BooleanNode>(false);
        const LabelMap::const_iterator label = labelToId.find(std::string(inner));
        if (label == labelToId.end()) {
            std::cerr << "Invalid label in formula: " << inner << std::endl;
            return nullptr;
        }
        return std::make_unique<LabelNode>(label->second);
    }

    // Both operands are parsed, so that each failing one reports itself.
    std::unique_ptr<FormulaNode> parseBinary(std::string_view inner, std::unique_ptr<FormulaNode> node,
                                             unsigned depth) const {
        std::string_view first, second;
        std::string_view::size_type firstEnd = npos, secondEnd = npos;
        if (!cutGroup(inner, 0, first, firstEnd)) return malformed(false, inner);
        std::unique_ptr<FormulaNode> a = parse(first, false, depth);
        if (firstEnd == npos || !cutGroup(inner, firstEnd + 1, second, secondEnd)) return malformed(false, inner);
        std::unique_ptr<FormulaNode> b = parse(second, false, depth);
        if (!a || !b) return nullptr;
        node->addChildNode(a.release());
        node->addChildNode(b.release());
        return node;
    }

    // A text that cannot be cut into its parts is rejected like a text of
    // an unknown form: at the root with the message on the root types,
    // below it with the message on labels.
    static std::unique_ptr<FormulaNode> malformed(bool isRoot, std::string_view text) {
        if (isRoot) {
            std::cerr << "Unexpected root node type. Properties are expected to be either {PU, ET, LRA}." << std::endl
                      << std::endl;
        } else {
            std::cerr << "Invalid label in formula: " << text << std::endl;
        }
        return nullptr;
    }

    const LabelMap& labelToId;
};

}  // namespace

// ---- FormulaNode ----

FormulaNode::FormulaNode(FormulaNodeType type) : type(type) {}

FormulaNode::FormulaNode(const FormulaNode& other) : type(other.type) {
    for (const std::unique_ptr<FormulaNode>& child : other.children) {
        if (child == nullptr) {
            std::cout << "Adding empty child" << std::endl;
        } else {
            addChildNode(child->clone());
        }
    }
}

FormulaNode::~FormulaNode() = default;

std::vector<const FormulaNode*> FormulaNode::getChildNodes() const {
    std::vector<const FormulaNode*> nodes;
    for (const std::unique_ptr<FormulaNode>& child : children) nodes.push_back(child.get());
    return nodes;
}

bool FormulaNode::addChildNode(FormulaNode* child) {
    if (child == nullptr) return false;
    children.emplace_back(child);
    return true;
}

void FormulaNode::getLabelsOccurring(boost::dynamic_bitset<>& labels) const {
    for (const std::unique_ptr<FormulaNode>& child : children) {
        if (child != nullptr) child->getLabelsOccurring(labels);
    }
}

FormulaNodeType FormulaNode::getType() const { return type; }

bool FormulaNode::hasNestedPUNode() const {
    for (const std::unique_ptr<FormulaNode>& child : children) {
        if (child != nullptr && (child->getType() == FN_PU || child->hasNestedPUNode())) return true;
    }
    return false;
}

FormulaNode* FormulaNode::createNode(const std::string& text, const std::map<std::string, unsigned>& labelToId,
                                     bool isRoot) {
    return Parser(labelToId).parse(text, isRoot).release();
}

const FormulaNode* FormulaNode::childAt(std::size_t position) const {
    return position < children.size() ? children[position].get() : nullptr;
}

void FormulaNode::replaceChild(std::size_t position, FormulaNode* child) {
    if (children.size() <= position) children.resize(position + 1);
    children[position].reset(child);
}

namespace {

std::string textOf(const FormulaNode* node) { return node != nullptr ? node->toString() : std::string(); }

}  // namespace

// ---- ProbabilisticUntilNode ----

ProbabilisticUntilNode::ProbabilisticUntilNode(unsigned lowerBound, unsigned upperBound)
    : FormulaNode(FN_PU), lowerBound(lowerBound), upperBound(upperBound) {}

unsigned ProbabilisticUntilNode::getLowerBound() const { return lowerBound; }

unsigned ProbabilisticUntilNode::getUpperBound() const { return upperBound; }

bool ProbabilisticUntilNode::setLhsNode(FormulaNode* child) {
    replaceChild(0, child);
    return true;
}

bool ProbabilisticUntilNode::setRhsNode(FormulaNode* child) {
    replaceChild(1, child);
    return true;
}

std::string ProbabilisticUntilNode::toString() const {
    std::ostringstream text;
    text << "((PU) " << textOf(childAt(0)) << " U[" << lowerBound << ", " << upperBound << "] "
         << textOf(childAt(1)) << ")";
    return text.str();
}

FormulaNode* ProbabilisticUntilNode::clone() const { return new ProbabilisticUntilNode(*this); }

// ---- AltRootNode ----

AltRootNode::AltRootNode(FormulaNodeType tp) : FormulaNode(tp) { assert(tp == FN_ET || tp == FN_LRA); }

bool AltRootNode::setChildNode(FormulaNode* child) {
    replaceChild(0, child);
    return true;
}

std::string AltRootNode::toString() const {
    return std::string("(") + (getType() == FN_ET ? "(ET)" : "(LRA)") + " " + textOf(childAt(0)) + ")";
}

FormulaNode* AltRootNode::clone() const { return new AltRootNode(*this); }

// ---- AndNode, OrNode, NotNode ----

AndNode::AndNode() : FormulaNode(FN_AND) {}

std::string AndNode::toString() const { return "(&& " + textOf(childAt(0)) + " " + textOf(childAt(1)) + ")"; }

FormulaNode* AndNode::clone() const { return new AndNode(*this); }

OrNode::OrNode() : FormulaNode(FN_OR) {}

std::string OrNode::toString() const { return "(|| " + textOf(childAt(0)) + " " + textOf(childAt(1)) + ")"; }

FormulaNode* OrNode::clone() const { return new OrNode(*this); }

NotNode::NotNode(FormulaNode* child) : FormulaNode(FN_NOT) { replaceChild(0, child); }

std::string NotNode::toString() const { return "(! " + textOf(childAt(0)) + ")"; }

FormulaNode* NotNode::clone() const { return new NotNode(*this); }

// ---- LabelNode, BooleanNode ----

LabelNode::LabelNode(unsigned label) : FormulaNode(FN_LABEL), label(label) {}

unsigned LabelNode::getLabel() const { return label; }

void LabelNode::getLabelsOccurring(boost::dynamic_bitset<>& labels) const { labels.set(label); }

std::string LabelNode::toString() const { return "(" + std::to_string(label) + ")"; }

FormulaNode* LabelNode::clone() const { return new LabelNode(*this); }

BooleanNode::BooleanNode(bool value) : FormulaNode(FN_BOOLEAN), value(value) {}

bool BooleanNode::getValue() const { return value; }

std::string BooleanNode::toString() const { return value ? "tt" : "ff"; }

FormulaNode* BooleanNode::clone() const { return new BooleanNode(*this); }

unsigned findMatchingClosingBrace(unsigned position, const std::string& text) {
    const std::string_view::size_type close = matchingClosingBrace(position, text);
    return close == npos ? unsigned(-1) : unsigned(close);
}

}  // namespace internal
}  // namespace sevrin
