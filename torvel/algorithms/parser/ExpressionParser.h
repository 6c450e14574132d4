#pragma once

#include "torvel/algorithms/parser/OperatorType.h"
#include "torvel/algorithms/parser/ZarnXmlParser.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>

namespace torvel {

class ZarnExpressionTree;
class ZarnValue;
class ZarnVariable;

namespace parser {

// The operator code `code` of the model file; codes outside 0 to 19 raise
// ZarnXmlUnexpectedValueException. 11, 13 and 14 are valid codes that build
// no node.
OperatorType parsedIntToOperatorType(int code);

}  // namespace parser

// Reads expression trees. An expression element, whatever its own name, says
// by its attribute "type" which node it is (BinaryOperatorTreeNode,
// UnaryOperatorTreeNode, CaseExpressionTreeNode, BooleanTreeNode,
// NumberTreeNode, IdentifierTreeNode, TrajectoryEquationTreeNode) and by its
// child "node_type" which value type the file declares for it.
//
// Three outcomes are kept apart:
// - malformed input (a missing child, a bad number, an unknown node type or
//   operator code) raises a ZarnXmlException;
// - an expression that is well formed but cannot be built (operand types the
//   operator refuses, a code of the wrong arity, an interval literal) gives
//   null. Each enclosing operator logs one ERROR line for its missing
//   operand and gives null too; the caller decides what null means;
// - a subtree of another type than its node type declares is built from the
//   types it has, after a WARN.
// Subtrees that a failed construct leaves behind are deleted.
class ZarnXmlParser::ExpressionParser : public parser::AbstractZarnXmlParser {
public:
    explicit ExpressionParser(parser::XmlContext& context);
    ~ExpressionParser() override;

    // Any expression element; null when it cannot be built.
    std::unique_ptr<ZarnExpressionTree> parseSubexpression(const xercesc::DOMElement* element) const;
    // The variable leaf of an identifier element: its "name" child and its
    // node type. Node type 14 names the error state of a component
    // ("c.error" or "c.error.x"), which is held in its mode variable "c.mode".
    std::unique_ptr<ZarnVariable> parseIdentifierNode(const xercesc::DOMElement* element) const;
    // A constant of the given type read from the element's "value" (bool),
    // "number" (int, real, continuous, clock) or "name" (enum, mode) child;
    // null, with an ERROR line, for the interval type. A mode literal holds
    // a placeholder mode of that name that the realisation replaces.
    std::unique_ptr<ZarnValue> parseZarnValueOfGivenType(const xercesc::DOMElement* element,
                                                         ZarnDataTypeTag type) const;
    // The same with the type of the element's node type.
    std::unique_ptr<ZarnValue> parseZarnValue(const xercesc::DOMElement* element) const;

    std::unique_ptr<ZarnExpressionTree> parseBinaryExpression(const xercesc::DOMElement* element) const;
    std::unique_ptr<ZarnExpressionTree> parseUnaryExpression(const xercesc::DOMElement* element) const;
    std::unique_ptr<ZarnExpressionTree> parseCaseExpression(const xercesc::DOMElement* element) const;
    // The constant true; the element's content is not read.
    std::unique_ptr<ZarnExpressionTree> parseTrajectoryNode(const xercesc::DOMElement* element) const;

    // The node type of the element's "node_type" child: 0 to 16, 19 or 20.
    int getNodeTypeForExpressionNode(const xercesc::DOMElement* element) const;
    // The value type of the element's node type; node types 9 to 11 have
    // none and raise ZarnXmlUnexpectedValueException.
    ZarnDataTypeTag getDataTypeForExpressionLeaves(const xercesc::DOMElement* element) const;

private:
    // An operator code read from the element's "operator" child.
    parser::OperatorType readOperator(const xercesc::DOMElement* element) const;
};

}  // namespace torvel
