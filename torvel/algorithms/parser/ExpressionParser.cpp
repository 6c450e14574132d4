/*
 * Builds expression trees from the elements of a model file by recursive descent.
 * parseSubexpression chooses a reader from the attribute "type", and the operator readers call it
 * again for their operands. Subtrees stay in unique_ptr while a construct is incomplete, and are
 * released only once a new node has taken them, so an early return or an exception deletes what
 * was built. Child lookups follow object references through the shared context, so that context
 * has to be filled before parsing starts.
 */
#include "torvel/algorithms/parser/ExpressionParser.h"

#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedCaseOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <xercesc/util/XMLString.hpp>

#include <string>
#include <utility>
#include <vector>

namespace torvel {

namespace {

using xercesc::DOMElement;

// Node classes named by the attribute "type" of an expression element.
const XMLCh* const binaryNode = u"BinaryOperatorTreeNode";
const XMLCh* const unaryNode = u"UnaryOperatorTreeNode";
const XMLCh* const caseNode = u"CaseExpressionTreeNode";
const XMLCh* const booleanNode = u"BooleanTreeNode";
const XMLCh* const numberNode = u"NumberTreeNode";
const XMLCh* const identifierNode = u"IdentifierTreeNode";
const XMLCh* const trajectoryNode = u"TrajectoryEquationTreeNode";

// Node types of identifiers that are literals, not variables.
constexpr int enumLiteralNode = 4;
// Codes 12 to 15 all declare a mode value, but only 13 and 15 are constants. 12 and 14 go to
// parseIdentifierNode and become variables.
constexpr int modeLiteralNode = 13;
constexpr int otherModeLiteralNode = 15;
// Node type of the error state of a component, held in its mode variable.
constexpr int errorStateNode = 14;

// 17 and 18 are refused. 9 to 11 are accepted here although they declare no value type, so such a
// code can be read and fails only when dataTypeOfNodeType is asked for its type.
bool isAcceptedNodeType(int code) { return (code >= 0 && code <= 16) || code == 19 || code == 20; }

// Being noreturn, it lets the default branch of dataTypeOfNodeType end without returning a value.
[[noreturn]] void refuseNodeType(int code) {
    throw parser::ZarnXmlUnexpectedValueException("A nodetype integer: {0,..16, 19, 20}", std::to_string(code), "");
}

// The value type a node type declares.
ZarnDataTypeTag dataTypeOfNodeType(int code) {
    // Several codes share a type, so the type alone does not tell a literal from a variable: 3 and
    // 4 both give ZarnEnumTag, yet parseSubexpression reads 3 as a variable and 4 as a constant.
    switch (code) {
        case 0: case 7: case 8: return ZarnBoolTag;
        case 1: case 19: return ZarnIntTag;
        case 2: case 20: return ZarnRealTag;
        case 3: case 4: return ZarnEnumTag;
        case 5: return ZarnClockTag;
        case 6: return ZarnContinuousTag;
        case 12: case 13: case 14: case 15: return ZarnModeValTag;
        case 16: return ZarnIntervalTag;
        case 9: case 10: case 11:
            throw parser::ZarnXmlUnexpectedValueException("A nodetype encoding a datatype",
                                                          "Another nodetype: " + std::to_string(code), "");
        // The callers get their code from getNodeTypeForExpressionNode, which has already refused
        // 17, 18 and the rest, so this branch guards against a new caller that skips that check.
        default: refuseNodeType(code);
    }
}

// The caller passes its own __LINE__, because the macro used in here would give the same line for
// every message.
void logError(const char* text, int line) {
    logMessage(parser::AbstractZarnXmlParser::logger(), log4cplus::ERROR_LOG_LEVEL, __FILE__, line,
               [text](std::ostream& message) { message << text; });
}

// A subtree whose type differs from the one its node type declares is kept
// as it was built; the operator decides whether it accepts it.
void warnIfOtherType(const ZarnExpressionTree& built, ZarnDataTypeTag expected) {
    // The tree is taken by reference, so callers test for null before they come here.
    if (built.type() != expected) {
        logMessage(parser::AbstractZarnXmlParser::logger(), log4cplus::WARN_LOG_LEVEL, __FILE__, __LINE__,
                   [&](std::ostream& message) {
                       message << "Calculated expression tree type " << built.type()
                               << " does not match expect value " << expected;
                   });
    }
}

using BinaryMaker = ZarnExpressionTree* (*)(ZarnExpressionTree*, ZarnExpressionTree*);
using UnaryMaker = ZarnExpressionTree* (*)(ZarnExpressionTree*);

// The constructor of a binary operator code; null for the codes that build
// no binary node.
BinaryMaker binaryMaker(parser::OperatorType code) {
    using C = ZarnExpressionConstructor;
    // Operators that take one operand end in the default branch as well, so a binary element with
    // the code of Not gives a null tree instead of an exception. The return type BinaryMaker fixes
    // which signature of expressionTree each address refers to.
    switch (code) {
        case parser::LessThan: return &C::expressionTree<ZarnLt>;
        case parser::LessOrEqual: return &C::expressionTree<ZarnLEq>;
        case parser::GreaterThan: return &C::expressionTree<ZarnGt>;
        case parser::GreaterOrEqual: return &C::expressionTree<ZarnGEq>;
        case parser::Equal: return &C::expressionTree<ZarnEq>;
        case parser::NotEqual: return &C::expressionTree<ZarnNEq>;
        case parser::Plus: return &C::expressionTree<ZarnPlus>;
        case parser::Minus: return &C::expressionTree<ZarnMinus>;
        case parser::Multiply: return &C::expressionTree<ZarnMultiply>;
        case parser::Divide: return &C::expressionTree<ZarnDivide>;
        case parser::And: return &C::expressionTree<ZarnAnd>;
        case parser::Or: return &C::expressionTree<ZarnOr>;
        case parser::Iff: return &C::expressionTree<ZarnIff>;
        case parser::Imp: return &C::expressionTree<ZarnImp>;
        case parser::Mod: return &C::expressionTree<ZarnMod>;
        default: return nullptr;
    }
}

UnaryMaker unaryMaker(parser::OperatorType code) {
    using C = ZarnExpressionConstructor;
    // UnaryMinus has an operator class of its own, ZarnInvert. The code of the binary Minus is not
    // accepted here and gives null.
    switch (code) {
        case parser::Not: return &C::expressionTree<ZarnNot>;
        case parser::UnaryMinus: return &C::expressionTree<ZarnInvert>;
        default: return nullptr;
    }
}

// A constant leaf from its raw value, made by the leaf constructor.
template <class Raw>
std::unique_ptr<ZarnValue> constantLeaf(ZarnDataTypeTag type, Raw raw) {
    // hold_any remembers the exact C++ type of what it is given, so Raw has to be the type the
    // leaf constructor expects for this tag. A number passed as int would not be stored as a long,
    // which is why the integer case casts first.
    return std::unique_ptr<ZarnValue>(ZarnExpressionConstructor::expressionTree(type, boost::spirit::hold_any(raw)));
}

}  // namespace

namespace parser {

// Only the range is checked, so -1 and 20 raise while 0 and 19 pass. Whether the operator suits
// the number of operands is decided later by binaryMaker and unaryMaker.
OperatorType parsedIntToOperatorType(int code) {
    if (code < 0 || code > 19) {
        throw ZarnXmlUnexpectedValueException("An operator type from 0 to 19", std::to_string(code), "");
    }
    return static_cast<OperatorType>(code);
}

}  // namespace parser

ZarnXmlParser::ExpressionParser::ExpressionParser(parser::XmlContext& context) : AbstractZarnXmlParser(context) {}

ZarnXmlParser::ExpressionParser::~ExpressionParser() = default;

// The attribute is read from the element as given and no "objref" is followed here, so the element
// has to be resolved already, as those returned by the lookups are.
std::unique_ptr<ZarnExpressionTree> ZarnXmlParser::ExpressionParser::parseSubexpression(
    const DOMElement* element) const {
    // A missing attribute comes back as an empty string, not as null. It equals none of the class
    // names and so reaches the exception at the end.
    const XMLCh* type = element->getAttribute(typeAttribute);
    using xercesc::XMLString;
    if (XMLString::equals(type, binaryNode)) {
        return parseBinaryExpression(element);
    }
    if (XMLString::equals(type, unaryNode)) {
        return parseUnaryExpression(element);
    }
    if (XMLString::equals(type, caseNode)) {
        return parseCaseExpression(element);
    }
    // Both classes share one reader because the node type, not the class name, decides which child
    // is read. A NumberTreeNode with node type 0 is read as a Boolean from its "value" child.
    if (XMLString::equals(type, numberNode) || XMLString::equals(type, booleanNode)) {
        return parseZarnValue(element);
    }
    if (XMLString::equals(type, trajectoryNode)) {
        return parseTrajectoryNode(element);
    }
    if (XMLString::equals(type, identifierNode)) {
        const int code = getNodeTypeForExpressionNode(element);
        // The code itself is tested, not the value type, since variables and literals of one type
        // differ only in the code.
        if (code == enumLiteralNode || code == modeLiteralNode || code == otherModeLiteralNode) {
            return parseZarnValue(element);
        }
        return parseIdentifierNode(element);
    }
    throw parser::ZarnXmlUnexpectedValueException("An expression type", parser::util::transcode(type),
                                                  "Unexpected node in epxression tree");
}

std::unique_ptr<ZarnExpressionTree> ZarnXmlParser::ExpressionParser::parseBinaryExpression(
    const DOMElement* element) const {
    const DOMElement* leftElement =
        expectChildNode(element, tags().left, "Binary subexpression require a left hand side.", false);
    const DOMElement* rightElement =
        expectChildNode(element, tags().right, "Binary subexpressions require a right hand side.", false);
    // Both node types are checked before anything is built.
    const ZarnDataTypeTag leftExpected = getDataTypeForExpressionLeaves(leftElement);
    const ZarnDataTypeTag rightExpected = getDataTypeForExpressionLeaves(rightElement);
    // Both subtrees and the operator are read before either tree is tested for null. Malformed
    // input on the right therefore still raises when the left side merely could not be built.
    std::unique_ptr<ZarnExpressionTree> left = parseSubexpression(leftElement);
    std::unique_ptr<ZarnExpressionTree> right = parseSubexpression(rightElement);
    const parser::OperatorType code = readOperator(element);
    if (left == nullptr) {
        logError("Parsing binary left subtree incomplete!", __LINE__);
        return nullptr;
    }
    if (right == nullptr) {
        logError("Parsing binary right subtree incomplete!", __LINE__);
        return nullptr;
    }
    warnIfOtherType(*left, leftExpected);
    warnIfOtherType(*right, rightExpected);
    const BinaryMaker make = binaryMaker(code);
    // Nothing is logged at this level for a code without a binary node. The two subtrees are
    // deleted on return, and an enclosing operator reports the missing operand.
    if (make == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ZarnExpressionTree> node(make(left.get(), right.get()));
    if (node != nullptr) {  // a refused pair stays with us and is deleted
        // The new node now owns both operands, so they must be let go before the pointers leave
        // scope or they would be deleted twice. Keep anything that can throw out of the space
        // between the make call and these releases.
        left.release();
        right.release();
    }
    return node;
}

// Follows the order of parseBinaryExpression with a single operand: declared type, subtree,
// operator code, and only then the null test.
std::unique_ptr<ZarnExpressionTree> ZarnXmlParser::ExpressionParser::parseUnaryExpression(
    const DOMElement* element) const {
    const DOMElement* operandElement =
        expectChildNode(element, tags().subexpression, "Unary subexpression require a subexpression.", false);
    const ZarnDataTypeTag expected = getDataTypeForExpressionLeaves(operandElement);
    std::unique_ptr<ZarnExpressionTree> operand = parseSubexpression(operandElement);
    const parser::OperatorType code = readOperator(element);
    if (operand == nullptr) {
        logError("Parsing unary subtree incomplete!", __LINE__);
        return nullptr;
    }
    warnIfOtherType(*operand, expected);
    const UnaryMaker make = unaryMaker(code);
    if (make == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ZarnExpressionTree> node(make(operand.get()));
    if (node != nullptr) {
        // Released only on success: an operand the operator refuses is still owned here and is
        // deleted on return.
        operand.release();
    }
    return node;
}

std::unique_ptr<ZarnExpressionTree> ZarnXmlParser::ExpressionParser::parseCaseExpression(
    const DOMElement* element) const {
    // This declared type becomes the type of the node itself and is not derived from the branches.
    // Elsewhere in the operator readers a declared type only serves the warning.
    const ZarnDataTypeTag type = getDataTypeForExpressionLeaves(element);
    const DOMElement* cases = expectChildNode(element, tags().cases, "Case expressions require case tuples", false);

    // Owns the finished branches while the rest is read, so a return from the middle of the loop
    // deletes them all.
    std::vector<std::pair<std::unique_ptr<TypedZarnExpressionTree<ZarnBool>>, std::unique_ptr<ZarnExpressionTree>>>
        pairs;
    // Tuples keep their document order. When there are none, the operator is built with an empty
    // case list and the default alone.
    for (const DOMElement* tuple : listChildrenWithTag(cases, tags().tuple, false)) {
        // The parts of a tuple are told apart by position, not by name: the first element child is
        // the condition and the second the value. Further children are not looked at, and a
        // missing one raises.
        const DOMElement* conditionElement = indexChild(tuple, 0);
        const DOMElement* valueElement = indexChild(tuple, 1);
        const ZarnDataTypeTag conditionExpected = getDataTypeForExpressionLeaves(conditionElement);
        const ZarnDataTypeTag valueExpected = getDataTypeForExpressionLeaves(valueElement);
        std::unique_ptr<ZarnExpressionTree> condition = parseSubexpression(conditionElement);
        std::unique_ptr<ZarnExpressionTree> value = parseSubexpression(valueElement);
        if (condition == nullptr) {
            logError("Parsing case condition incomplete!", __LINE__);
            return nullptr;
        }
        // An operand of an unexpected type elsewhere only causes a warning, but the case list
        // holds Boolean trees, so here the whole case expression is given up.
        if (condition->type() != ZarnBoolTag) {
            logError("Case condition not boolean!", __LINE__);
            return nullptr;
        }
        warnIfOtherType(*condition, conditionExpected);
        if (value == nullptr) {
            logError("Parsing case condition incomplete!", __LINE__);
            return nullptr;
        }
        warnIfOtherType(*value, valueExpected);
        std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> typedCondition(
            dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(condition.get()));
        // Until this line two smart pointers hold the same tree, so nothing that can throw may be
        // put between the cast and the release.
        condition.release();
        pairs.emplace_back(std::move(typedCondition), std::move(value));
    }

    // Looked up only after every tuple has been built. A tuple that gives null returns earlier,
    // and a missing default is then not reported.
    const DOMElement* defaultElement =
        expectChildNode(element, tags().defaultExpression, "Case expressions require default expression", false);
    const ZarnDataTypeTag defaultExpected = getDataTypeForExpressionLeaves(defaultElement);
    std::unique_ptr<ZarnExpressionTree> defaultTree = parseSubexpression(defaultElement);
    if (defaultTree == nullptr) {
        logError("Parsing case subtree incomplete!", __LINE__);
        return nullptr;
    }
    warnIfOtherType(*defaultTree, defaultExpected);

    // Holds plain pointers in the same order as pairs, which stays the owner until the node
    // exists.
    CaseOperator::CaseList caseList;
    for (const auto& [condition, value] : pairs) {
        caseList.emplace_back(condition.get(), value.get());
    }
    // dispatchOnTag turns the tag known at run time into the template argument T: a case element
    // with node type 1 has ZarnIntTag and gets the case operator of the matching type. If the
    // construction throws, pairs and defaultTree still own their trees.
    std::unique_ptr<ZarnExpressionTree> node(dispatchOnTag(type, [&](auto valueType) -> ZarnExpressionTree* {
        using T = typename decltype(valueType)::type;
        return new TypedCaseOperator<T>(caseList, defaultTree.get());
    }));
    // The node owns every tree from here on.
    for (auto& [condition, value] : pairs) {
        condition.release();
        value.release();
    }
    defaultTree.release();
    return node;
}

std::unique_ptr<ZarnVariable> ZarnXmlParser::ExpressionParser::parseIdentifierNode(const DOMElement* element) const {
    std::string name = getNameFromChildNodes(element);
    const int code = getNodeTypeForExpressionNode(element);
    const ZarnDataTypeTag type = dataTypeOfNodeType(code);
    // Code 14 has already been mapped to ZarnModeValTag, which suits the mode variable that the
    // name is changed to here.
    if (code == errorStateNode) {
        // The name is cut at the first ".error" and whatever follows is dropped. For
        // "pump.error.x" the position is 4, which leaves "pump" and gives "pump.mode"; "a.b.error"
        // gives "a.b.mode".
        const std::string::size_type error = name.find(".error");
        if (error == std::string::npos) {
            throw parser::ZarnXmlCorruptedZarnException("Error field did not contain expected .error specified");
        }
        name = name.substr(0, error) + ".mode";
    }
    return std::unique_ptr<ZarnVariable>(ZarnExpressionConstructor::expressionVariable(type, name));
}

// Node type 16 passes the check and maps to the interval type, so an interval literal ends as null
// with an ERROR line, while node types 9 to 11 raise before any value is read.
std::unique_ptr<ZarnValue> ZarnXmlParser::ExpressionParser::parseZarnValue(const DOMElement* element) const {
    return parseZarnValueOfGivenType(element, dataTypeOfNodeType(getNodeTypeForExpressionNode(element)));
}

// The type comes from the caller and "node_type" is not read, so this also serves elements that
// have no such child.
std::unique_ptr<ZarnValue> ZarnXmlParser::ExpressionParser::parseZarnValueOfGivenType(const DOMElement* element,
                                                                                     ZarnDataTypeTag type) const {
    using namespace parser::util;
    const std::string numberMissing = "Data type " + toString(type) + " needs a number as value.";
    const std::string nameMissing = "Enum type " + toString(type) + " needs a name as value.";
    switch (type) {
        case ZarnEnumTag:
            // The literal is kept as its name. Nothing here checks that the name belongs to an
            // enumeration.
            return constantLeaf(type, getStringContent(expectChildNode(element, tags().name, nameMissing, false)));
        case ZarnIntTag:
            return constantLeaf(type, static_cast<long>(getIntegerNumberContent(
                                          expectChildNode(element, tags().number, numberMissing, false),
                                          "Could not parse value type as int.")));
        // The three types share one notation and one raw value, a real number; only the tag passed
        // on tells them apart.
        case ZarnRealTag:
        case ZarnContinuousTag:
        case ZarnClockTag:
            return constantLeaf(type, getRealNumberContent(expectChildNode(element, tags().number, numberMissing, false),
                                                           "Could not parse value type as real number."));
        case ZarnBoolTag:
            return constantLeaf(
                type, getBooleanContent(expectChildNode(element, tags().value,
                                                        "Default value for ZarnBool needs a Boolean value.", false),
                                        "Could not parse value type as Boolean."));
        case ZarnModeValTag: {
            const std::string name = getStringContent(expectChildNode(element, tags().name, nameMissing, false));
            // The value owns the placeholder until the realisation replaces it.
            std::unique_ptr<RealisedMode> placeholder(new RealisedMode(RealisedMode::DUMMY_ID, name, NORMAL));
            // The placeholder stays in its own unique_ptr until the value has been constructed, so
            // an exception from the constructor does not leak it.
            std::unique_ptr<ZarnValue> value(new TypedZarnValue<ZarnModeVal>(placeholder.get()));
            placeholder.release();
            return value;
        }
        // No child is looked up on this path, so the result is null even when the element is
        // empty.
        case ZarnIntervalTag:
        default:
            logMessage(logger(), log4cplus::ERROR_LOG_LEVEL, __FILE__, __LINE__,
                       [type](std::ostream& message) { message << "Unable to parse Zarn value of type " << type; });
            return nullptr;
    }
}

std::unique_ptr<ZarnExpressionTree> ZarnXmlParser::ExpressionParser::parseTrajectoryNode(const DOMElement*) const {
    // Inside a conjunction this constant leaves the result to the other operand. An enclosing
    // operator still reads the element's "node_type" first and warns when that declares something
    // other than Boolean.
    return constantLeaf(ZarnBoolTag, true);
}

int ZarnXmlParser::ExpressionParser::getNodeTypeForExpressionNode(const DOMElement* element) const {
    const DOMElement* nodeType = expectChildNode(
        element, tags().nodeType, "Expression nodes need a node type to determine their data type.", false);
    const int code = parser::util::getIntegerNumberContent(nodeType, "Node types are encoded as integers.");
    // Checked at the point of reading, so every code that leaves this method is one that
    // dataTypeOfNodeType lists.
    if (!isAcceptedNodeType(code)) {
        refuseNodeType(code);
    }
    return code;
}

// Tells what the file declares, not what will be built. Operator readers call it on their operands
// before parsing them, so a bad node type is reported before the subtree is entered.
ZarnDataTypeTag ZarnXmlParser::ExpressionParser::getDataTypeForExpressionLeaves(const DOMElement* element) const {
    return dataTypeOfNodeType(getNodeTypeForExpressionNode(element));
}

// Binary and unary elements share one numbering, so a code meant for the other kind is accepted
// here and turns into null when its maker is looked up.
parser::OperatorType ZarnXmlParser::ExpressionParser::readOperator(const DOMElement* element) const {
    const DOMElement* code =
        expectChildNode(element, tags().expressionOperator, "Operator type has to be specified.", false);
    return parser::parsedIntToOperatorType(
        parser::util::getIntegerNumberContent(code, "Operator types are encoded as integers"));
}

}  // namespace torvel
