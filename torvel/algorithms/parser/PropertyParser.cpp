/*
 * Builds CSL formula trees from XML by recursive descent. Control runs from parseProperties
 * through parseProperty to parseProbability, which reads the comparison and the threshold and
 * hands its third child to parsePathFormula; that one calls parseStateFormula for its operands,
 * and a nested "p" leads back to parseProbability. Skipping exists at the top level alone, where
 * null means "no formula"; below that a method returns a node or throws. The formula constructors
 * take raw pointers, so operands stay in unique_ptrs until their parent node exists and are
 * released just after.
 */
#include "torvel/algorithms/parser/PropertyParser.h"

#include "torvel/algorithms/parser/ExpressionParser.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/datastructures/property/CSLConnectives.h"
#include "torvel/datastructures/property/CSLPathFormulas.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <string>
#include <utility>

namespace torvel {

namespace {

using xercesc::DOMElement;
using namespace parser::util;

// Element names of the property file, compared with local names.
const XMLCh* const cslFormulaTag = u"cslFormula";
const XMLCh* const formulaTag = u"formula";
const XMLCh* const probabilityTag = u"p";
const XMLCh* const comparisonTag = u"comparisonOperator";
const XMLCh* const thresholdTag = u"threshold";
const XMLCh* const lessThanTag = u"lessThan";
const XMLCh* const lessEqualTag = u"lessEqual";
const XMLCh* const greaterThanTag = u"greaterThan";
const XMLCh* const greaterEqualTag = u"greaterEqual";
const XMLCh* const atomicPropositionTag = u"atomicProposition";
const XMLCh* const andTag = u"and";
const XMLCh* const orTag = u"or";
const XMLCh* const impTag = u"imp";
const XMLCh* const iffTag = u"iff";
const XMLCh* const eqTag = u"eq";
const XMLCh* const notTag = u"not";
const XMLCh* const trueTag = u"true";
const XMLCh* const falseTag = u"false";
const XMLCh* const untilTag = u"u";
const XMLCh* const nextTag = u"x";
const XMLCh* const lowerBoundTag = u"lowerBound";
const XMLCh* const upperBoundTag = u"upperBound";

// Passed to the shared XML helpers to select comparison by local name, so that an element written
// "csl:p" still matches the tag "p".
constexpr bool local = true;

bool is(const DOMElement* element, const XMLCh* tag) { return elemMatchesTag(element, tag, local); }

// A time bound of a path formula: a number (finite, as every number read)
// of at least 0. `name` says which bound it is.
double timeBound(const DOMElement* value, const std::string& name) {
    const double bound = getRealNumberContent(value, name + " must be double");
    // Zero passes, so a bound of 0 is valid for either end; -0.5 is refused, and the message
    // quotes the element's text as it stands in the file instead of the converted number.
    if (bound < 0.0) {
        throw parser::ZarnXmlUnexpectedValueException("A number larger than or equal 0",
                                                      getStringContent(value),
                                                      name + " must not be negative");
    }
    return bound;
}

// The caller passes its own line number, so the log entry points at the place that decided to skip
// and not at this helper. The text is put together in a callback that logMessage receives.
void logSkipped(const char* text, const DOMElement* element, int line) {
    logMessage(parser::AbstractZarnXmlParser::logger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, line,
               [&](std::ostream& message) { message << text << nodeName(element, local); });
}

}  // namespace

// The expression reader is borrowed, not owned, and is dereferenced only when an
// "atomicProposition" is met.
ZarnXmlParser::PropertyParser::PropertyParser(parser::XmlContext& context, const ExpressionParser* expressions)
    : AbstractZarnXmlParser(context), mExpressions(expressions) {}

ZarnXmlParser::PropertyParser::~PropertyParser() = default;

std::vector<std::unique_ptr<CSLProbabilityStateFormula>> ZarnXmlParser::PropertyParser::parseProperties(
    const DOMElement* formulae) const {
    std::vector<std::unique_ptr<CSLProbabilityStateFormula>> formulas;
    for (const DOMElement* child : listChildren(formulae)) {
        // A null result is a skipped child and leaves no gap in the list, so positions in the
        // result can differ from positions in the file. An exception from a later child frees the
        // formulas gathered so far.
        if (auto formula = parseProperty(child)) {
            formulas.push_back(std::move(formula));
        }
    }
    return formulas;
}

std::unique_ptr<CSLProbabilityStateFormula> ZarnXmlParser::PropertyParser::parseProperty(
    const DOMElement* element) const {
    if (!is(element, cslFormulaTag)) {
        logSkipped("Ignoring formula: ", element, __LINE__);
        return nullptr;
    }
    // The operator must be the first child itself, not wrapped in "formula".
    const DOMElement* child = firstChild(element);
    if (!is(child, probabilityTag)) {
        logSkipped("Ignoring Unsupported CSL formula: ", child, __LINE__);
        return nullptr;
    }
    // From here on the formula counts as supported: problems further down throw and no longer lead
    // to a quiet skip.
    return parseProbability(child);
}

// Compares the element with one tag after another and recurses for operands, so the call depth
// follows the nesting of the formula. The result is never null, which lets callers pass it on to a
// constructor without a check.
std::unique_ptr<CSLStateFormula> ZarnXmlParser::PropertyParser::parseStateFormula(const DOMElement* element) const {
    // The wrapper builds no node of its own. Because the call recurses, several wrappers inside
    // each other fall away too.
    if (is(element, formulaTag)) {
        return parseStateFormula(firstChild(element));
    }
    // A probability operator may stand inside another formula, for instance as an operand of
    // "and"; it is read by the same method as one at the top.
    if (is(element, probabilityTag)) {
        return parseProbability(element);
    }
    if (is(element, atomicPropositionTag)) {
        std::unique_ptr<ZarnExpressionTree> expression = mExpressions->parseSubexpression(firstChild(element));
        if (expression == nullptr) {
            throw parser::ZarnXmlCorruptedZarnException("Failed to parse expression in atomic proposition");
        }
        // The expression tree has no static value type, so the cast is what finds out whether it
        // is boolean; an arithmetic expression such as a sum gives null here and is refused. The
        // cast pointer is only a second view of the object that `expression` still owns.
        auto* condition = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(expression.get());
        if (condition == nullptr) {
            throw parser::ZarnXmlCorruptedZarnException("Type of expression in atomic proposition is not boolean");
        }
        auto formula = std::make_unique<CSLPropositionStateFormula>(condition);
        // Released after the formula has been made: if the allocation fails before that,
        // `expression` still frees the tree. Leaving this call out would give the tree two owners.
        expression.release();
        return formula;
    }
    // Shared by the binary connectives. The argument's value is unused; its type alone picks the
    // template instance, so binary(CSLAnd{}) builds a CSLBinaryStateFormula<CSLAnd>.
    auto binary = [this, element](auto connective) -> std::unique_ptr<CSLStateFormula> {
        using Formula = CSLBinaryStateFormula<decltype(connective)>;
        // Operands are the first and second element child, in that order, which matters for "imp".
        // If reading the right one throws, the left one is freed by its unique_ptr.
        std::unique_ptr<CSLStateFormula> left = parseStateFormula(indexChild(element, 0));
        std::unique_ptr<CSLStateFormula> right = parseStateFormula(indexChild(element, 1));
        auto formula = std::make_unique<Formula>(left.get(), right.get());
        left.release();
        right.release();
        return formula;
    };
    if (is(element, andTag)) {
        return binary(CSLAnd{});
    }
    if (is(element, orTag)) {
        return binary(CSLOr{});
    }
    if (is(element, impTag)) {
        return binary(CSLImp{});
    }
    // "eq" between two state formulas compares truth values, which is the same as "iff", so both
    // give one node type. Equality inside an atomic proposition goes to the expression reader and
    // does not come here.
    if (is(element, iffTag) || is(element, eqTag)) {
        return binary(CSLIff{});
    }
    if (is(element, notTag)) {
        std::unique_ptr<CSLStateFormula> operand = parseStateFormula(firstChild(element));
        auto formula = std::make_unique<CSLUnaryStateFormula<CSLNot>>(operand.get());
        operand.release();
        return formula;
    }
    if (is(element, trueTag)) {
        return std::make_unique<CSLTrue>();
    }
    if (is(element, falseTag)) {
        return std::make_unique<CSLFalse>();
    }
    throw parser::ZarnXmlUnexpectedNodeException("State formula node", nodeName(element, false),
                                                 "Unknown state formula node");
}

// Both bounds are mandatory for either kind of path formula; there is no default for a missing
// one. The bounds and the operands are read from the same element, by name and by position.
std::unique_ptr<CSLPathFormula> ZarnXmlParser::PropertyParser::parsePathFormula(const DOMElement* element) const {
    if (is(element, formulaTag)) {
        return parsePathFormula(firstChild(element));
    }
    // Looks two levels down, for "value" inside "lowerBound", with the same message for either
    // level missing. An unknown path element without bounds is therefore reported as missing its
    // lower bound and not as unknown.
    const DOMElement* lowerValue =
        expectChildNode(expectChildNode(element, lowerBoundTag, "Path formula missing lower bound", local),
                        tags().value, "Path formula missing lower bound", local);
    const DOMElement* upperValue =
        expectChildNode(expectChildNode(element, upperBoundTag, "Path formula missing upper bound", local),
                        tags().value, "Path formula missing upper bound", local);
    // Converted only after both elements have been found, so a missing upper bound is reported
    // before a malformed lower one.
    const double lower = timeBound(lowerValue, "Lower bound");
    const double upper = timeBound(upperValue, "Upper bound");
    if (is(element, untilTag)) {
        // The two bounds count as element children as well. With the children lowerBound,
        // upperBound, A, B, the indexes 2 and 3 give A as the left and B as the right operand; an
        // operand placed before the bounds would shift these positions.
        std::unique_ptr<CSLStateFormula> left = parseStateFormula(indexChild(element, 2));
        std::unique_ptr<CSLStateFormula> right = parseStateFormula(indexChild(element, 3));
        auto formula = std::make_unique<CSLUntilPathFormula>(left.get(), right.get(), lower, upper);
        left.release();
        right.release();
        return formula;
    }
    if (is(element, nextTag)) {
        std::unique_ptr<CSLStateFormula> operand = parseStateFormula(indexChild(element, 2));
        auto formula = std::make_unique<CSLNextPathFormula>(operand.get(), lower, upper);
        operand.release();
        return formula;
    }
    throw parser::ZarnXmlUnexpectedNodeException("Path formula node", nodeName(element, false),
                                                 "Unknown path formula node");
}

CSLProbabilityStateFormula::Operator ZarnXmlParser::PropertyParser::parseProbOperator(
    const DOMElement* comparison) const {
    // The mere presence of a marker element decides; its content is not read. The order of the
    // table settles the case of several markers: with both "greaterEqual" and "lessThan" present
    // the result is Less, because that row comes first.
    const std::pair<const XMLCh*, CSLProbabilityStateFormula::Operator> markers[] = {
        {lessEqualTag, CSLProbabilityStateFormula::LessOrEqual},
        {lessThanTag, CSLProbabilityStateFormula::Less},
        {greaterEqualTag, CSLProbabilityStateFormula::GreaterOrEqual},
        {greaterThanTag, CSLProbabilityStateFormula::Greater},
    };
    for (const auto& [tag, code] : markers) {
        if (findChildWithName(comparison, tag, local) != nullptr) {
            return code;
        }
    }
    throw parser::ZarnXmlCorruptedZarnException("No or bad operator for P operator");
}

std::unique_ptr<CSLProbabilityStateFormula> ZarnXmlParser::PropertyParser::parseProbability(
    const DOMElement* element) const {
    // Comparison and threshold are found by name, in this order, so when both are missing the
    // operator is the one reported.
    const CSLProbabilityStateFormula::Operator comparison =
        parseProbOperator(expectChildNode(element, comparisonTag, "P node must have operator", local));
    const char* const noThreshold = "P node must have threshold";
    const DOMElement* threshold = expectChildNode(element, thresholdTag, noThreshold, local);
    const double bound =
        getRealNumberContent(expectChildNode(threshold, tags().value, noThreshold, local), "Threshold must be double");
    // Index 2 is the third element child, after the comparison and the threshold. The path is read
    // last, so an error in the operator or the threshold surfaces before the formula below is
    // looked at.
    std::unique_ptr<CSLPathFormula> path = parsePathFormula(indexChild(element, 2));
    auto formula = std::make_unique<CSLProbabilityStateFormula>(path.get(), bound, comparison);
    path.release();
    return formula;
}

}  // namespace torvel
