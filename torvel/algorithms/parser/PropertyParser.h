#pragma once

#include "torvel/algorithms/parser/ZarnXmlParser.h"
#include "torvel/datastructures/property/CSLStateFormulas.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <vector>

namespace torvel {

class CSLPathFormula;
class CSLStateFormula;

// Reads the formulas below the root "formulae" of a property file. Every
// "cslFormula" whose first element child is a probability operator "p"
// becomes one formula; other children are skipped with a DEBUG line.
//
// Elements are told apart by their local name, so a namespace prefix is
// allowed. Named children ("comparisonOperator", "threshold", "lowerBound",
// "upperBound", "value") may stand anywhere among the element children;
// operands are taken by position among all element children: "p" holds its
// path formula third, "u" its operands third and fourth, "x" its operand
// third. A "formula" element stands for its first element child.
//
// Any error in a supported formula raises a ZarnXmlException and ends the
// reading of the whole file.
class ZarnXmlParser::PropertyParser : public parser::AbstractZarnXmlParser {
public:
    // `expressions` reads the expressions of atomic propositions; it
    // outlives this reader.
    PropertyParser(parser::XmlContext& context, const ExpressionParser* expressions);
    ~PropertyParser() override;

    // The formulas of the children of "formulae", in document order.
    std::vector<std::unique_ptr<CSLProbabilityStateFormula>> parseProperties(
        const xercesc::DOMElement* formulae) const;
    // The formula of one child of "formulae"; null when it is skipped.
    std::unique_ptr<CSLProbabilityStateFormula> parseProperty(const xercesc::DOMElement* element) const;
    std::unique_ptr<CSLStateFormula> parseStateFormula(const xercesc::DOMElement* element) const;
    // Reads the time bounds before it looks at the element's kind.
    std::unique_ptr<CSLPathFormula> parsePathFormula(const xercesc::DOMElement* element) const;
    // The comparison named by the first present of "lessEqual", "lessThan",
    // "greaterEqual" and "greaterThan", in that order.
    CSLProbabilityStateFormula::Operator parseProbOperator(const xercesc::DOMElement* comparison) const;

private:
    // A "p" element.
    std::unique_ptr<CSLProbabilityStateFormula> parseProbability(const xercesc::DOMElement* element) const;

    const ExpressionParser* mExpressions;
};

}  // namespace torvel
