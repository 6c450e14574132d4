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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Whether text[from, to) holds blanks only (to may be npos); anything else is
// reported as text that the formula does not expect there.
bool onlyBlanks(std::string_view text, std::string_view::size_type from, std::string_view::size_type to) {
    if (from >= text.size()) return true;
    const std::string_view part = trimmed(text.substr(from, to == npos ? npos : to - from));
    if (part.empty()) return true;
    std::cerr << "Unexpected text in formula: '" << part << "'" << std::endl;
    return false;
}

// A time bound: a whole number with blanks around it, read as stream
// extraction of an unsigned int reads one, so that a number beyond the range
// gives the largest value. False, reported, for anything else.
bool readBound(std::string_view text, unsigned& bound) {
    const std::string_view number = trimmed(text);
    std::string_view digits = number;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
    const bool allDigits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!allDigits) {
        std::cerr << "Time bound is not a number in formula: '" << number << "'" << std::endl;
        return false;
    }
    if (negative && digits.find_first_not_of('0') != std::string_view::npos) {
        std::cerr << "Negative time bound in formula: '" << number << "'" << std::endl;
        return false;
    }
    std::istringstream in{std::string(digits)};
    bound = 0;
    in >> bound;
    return true;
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
    // The text is the one that parse is first called with; all others are
    // views into it.
    Parser(const LabelMap& labelToId, std::string_view text) : labelToId(labelToId), whole(text), closing(text.size(), npos) {
        // Every bracket is matched once, so that deep formulas cost no scan
        // of their text per level.
        std::vector<std::string_view::size_type> open;
        for (std::string_view::size_type i = 0; i < text.size(); ++i) {
            if (text[i] == '(') {
                open.push_back(i);
            } else if (text[i] == ')' && !open.empty()) {
                closing[open.back()] = i;
                open.pop_back();
            }
        }
    }

    // depth: the number of groups that enclose the text. The text is one
    // bracketed group; at the root, blanks may follow it.
    std::unique_ptr<FormulaNode> parse(std::string_view text, bool isRoot, unsigned depth = 0) const {
        if (text.empty()) return malformed(isRoot, text);
        if (depth >= kMaxDepth) {
            std::cerr << "The formula is nested more than " << kMaxDepth << " levels deep." << std::endl;
            return nullptr;
        }
        if (text.front() != '(') return malformed(isRoot, text);
        const std::string_view::size_type close = closingBrace(text, 0);
        if (close == npos) {
            std::cerr << "Missing ')' in formula: '" << text << "'" << std::endl;
            return nullptr;
        }
        if (!onlyBlanks(text, close + 1, npos)) return nullptr;
        const std::string_view inner = text.substr(1, close - 1);
        return isRoot ? parseRoot(inner, depth + 1) : parseStateFormula(inner, depth + 1);
    }

private:
    // The position of the ")" in text that closes the "(" at position, npos
    // when the text ends first.
    std::string_view::size_type closingBrace(std::string_view text, std::string_view::size_type position) const {
        const std::string_view::size_type offset = std::string_view::size_type(text.data() - whole.data());
        const std::string_view::size_type close = closing[offset + position];
        return close == npos || close >= offset + text.size() ? npos : close - offset;
    }

    // The bracketed group from the first "(" at or after `from` to its
    // matching ")", or to the end of the text when it is not closed; `start`
    // is the position of that "(", `end` that of the ")" or npos. False when
    // no "(" follows.
    bool cutGroup(std::string_view text, std::string_view::size_type from, std::string_view& group,
                  std::string_view::size_type& start, std::string_view::size_type& end) const {
        start = text.find('(', from);
        if (start == npos) return false;
        end = closingBrace(text, start);
        group = text.substr(start, end == npos ? npos : end - start + 1);
        return true;
    }

    std::unique_ptr<FormulaNode> parseRoot(std::string_view inner, unsigned depth) const {
        if (startsWith(inner, "(PU")) return parseUntil(inner, depth);
        if (startsWith(inner, "(ET)")) return parseAltRoot(inner.substr(4), FN_ET, depth);
        if (startsWith(inner, "(LRA)")) return parseAltRoot(inner.substr(5), FN_LRA, depth);
        return malformed(true, inner);
    }

    // (PU [lower, upper]) (left) (right): the lower bound from position 5 to
    // the first ",", the upper one from the "," to the "]" that ends the
    // bounds; the ")" after it ends the keyword's group.
    std::unique_ptr<FormulaNode> parseUntil(std::string_view inner, unsigned depth) const {
        if (inner.size() < 5) return malformed(true, inner);
        const std::string_view::size_type comma = inner.find(',', 5);
        if (comma == npos) return malformed(true, inner);
        // The upper bound is read whether a blank follows the comma or not.
        const std::string_view::size_type upperStart = comma + 1;
        const std::string_view::size_type headerEnd = inner.find(')', upperStart);
        if (headerEnd == npos) {
            std::cerr << "Missing ')' in formula: '" << inner << "'" << std::endl;
            return nullptr;
        }
        const std::string_view upperText = inner.substr(upperStart, headerEnd - upperStart);
        const std::string_view::size_type bracket = upperText.find(']');
        if (bracket == npos) {
            std::cerr << "Missing ']' in formula: '" << inner.substr(0, headerEnd + 1) << "'" << std::endl;
            return nullptr;
        }
        unsigned lower = 0, upper = 0;
        if (!readBound(inner.substr(5, comma - 5), lower) || !readBound(upperText.substr(0, bracket), upper) ||
            !onlyBlanks(upperText, bracket + 1, npos)) {
            return nullptr;
        }
        if (lower > upper) {
            std::cerr << "Lower time bound " << lower << " is above the upper time bound " << upper
                      << " in formula." << std::endl;
            return nullptr;
        }

        // Below a closed root every group is closed.
        std::string_view left, right;
        std::string_view::size_type leftStart = npos, leftEnd = npos, rightStart = npos, rightEnd = npos;
        if (!cutGroup(inner, headerEnd + 1, left, leftStart, leftEnd)) return malformed(true, inner);
        if (!onlyBlanks(inner, headerEnd + 1, leftStart)) return nullptr;
        std::unique_ptr<FormulaNode> lhs = parse(left, false, depth);
        if (!lhs) return nullptr;
        if (leftEnd == npos || !cutGroup(inner, leftEnd + 1, right, rightStart, rightEnd)) {
            return malformed(true, inner);
        }
        if (!onlyBlanks(inner, leftEnd + 1, rightStart)) return nullptr;
        std::unique_ptr<FormulaNode> rhs = parse(right, false, depth);
        if (!rhs || rightEnd == npos || !onlyBlanks(inner, rightEnd + 1, npos)) return nullptr;

        auto node = std::make_unique<ProbabilisticUntilNode>(lower, upper);
        node->setLhsNode(lhs.release());
        node->setRhsNode(rhs.release());
        return node;
    }

    // The operand is the first group from position 1 of the rest, so that
    // at least one blank separates it from the root's keyword.
    std::unique_ptr<FormulaNode> parseAltRoot(std::string_view rest, FormulaNodeType type, unsigned depth) const {
        std::string_view operand;
        std::string_view::size_type start = npos, end = npos;
        if (!cutGroup(rest, 1, operand, start, end)) return malformed(true, rest);
        if (!onlyBlanks(rest, 0, start)) return nullptr;
        std::unique_ptr<FormulaNode> child = parse(operand, false, depth);
        if (!child || end == npos || !onlyBlanks(rest, end + 1, npos)) return nullptr;
        auto node = std::make_unique<AltRootNode>(type);
        node->setChildNode(child.release());
        return node;
    }

    std::unique_ptr<FormulaNode> parseStateFormula(std::string_view inner, unsigned depth) const {
        if (!inner.empty() && inner[0] == '!') {
            const std::string_view::size_type start = inner.find('(');
            if (start == npos) return malformed(false, inner);
            if (!onlyBlanks(inner, 1, start)) return nullptr;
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
        std::string_view::size_type firstStart = npos, firstEnd = npos, secondStart = npos, secondEnd = npos;
        if (!cutGroup(inner, 0, first, firstStart, firstEnd)) return malformed(false, inner);
        if (!onlyBlanks(inner, 2, firstStart)) return nullptr;
        std::unique_ptr<FormulaNode> a = parse(first, false, depth);
        if (firstEnd == npos || !cutGroup(inner, firstEnd + 1, second, secondStart, secondEnd)) {
            return malformed(false, inner);
        }
        if (!onlyBlanks(inner, firstEnd + 1, secondStart)) return nullptr;
        std::unique_ptr<FormulaNode> b = parse(second, false, depth);
        if (!a || !b || secondEnd == npos || !onlyBlanks(inner, secondEnd + 1, npos)) return nullptr;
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
    const std::string_view whole;
    // Per "(" of the whole text the position of its ")", npos for all else.
    std::vector<std::string_view::size_type> closing;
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
    return Parser(labelToId, text).parse(text, isRoot).release();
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
