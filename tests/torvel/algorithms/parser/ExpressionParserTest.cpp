/*
 * Builds XML expression elements as strings, feeds them to the expression reader and checks what
 * comes back: a typed tree and its value, a null pointer with logged lines, or an exception with
 * its exact text. The string helpers nest, so an operand is simply the result of another helper
 * passed as content. The fixture turns such a string into a document, builds the reader's context
 * from it and then parses the root, in that order. Log lines pile up over a whole test, so a test
 * with several log checks clears the reader's log in between.
 */
#include "XmlTestDocument.h"

#include "torvel/algorithms/parser/ExpressionParser.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/AbstractOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include "LogCapture.h"
#include "PrintedText.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using namespace torvel::parser;
using parsertest::XmlTestDocument;
using testsupport::LogCapture;
using testsupport::thrownMessage;

// Expression elements as the model file writes them.
std::string node(const std::string& tag, const std::string& type, const std::string& content) {
    // Content goes in as raw markup without escaping, which is what lets the helpers nest. The tag
    // is the role the parent looks up, such as "left" or "subexpression", while the type attribute
    // names the kind of node.
    return "<" + tag + " type='" + type + "'>" + content + "</" + tag + ">";
}
std::string nodeType(int code) { return "<node_type>" + std::to_string(code) + "</node_type>"; }
// The value is plain text, so a test can also pass something that is no number, such as "fast".
std::string number(const std::string& tag, int code, const std::string& value) {
    return node(tag, "NumberTreeNode", nodeType(code) + "<number>" + value + "</number>");
}
std::string boolean(const std::string& tag, const std::string& value) {
    // Node type 0 is fixed here because it declares the bool data type; identifiers with code 0
    // become bool variables too.
    return node(tag, "BooleanTreeNode", nodeType(0) + "<value>" + value + "</value>");
}
std::string identifier(const std::string& tag, int code, const std::string& name) {
    return node(tag, "IdentifierTreeNode", nodeType(code) + "<name>" + name + "</name>");
}
// `own` is read only when the node is an operand: its own node type.
std::string binary(const std::string& tag, int op, const std::string& left, const std::string& right,
                   const std::string& own = "") {
    return node(tag, "BinaryOperatorTreeNode",
                own + left + right + "<operator>" + std::to_string(op) + "</operator>");
}
std::string unary(const std::string& tag, int op, const std::string& operand) {
    return node(tag, "UnaryOperatorTreeNode", operand + "<operator>" + std::to_string(op) + "</operator>");
}
// The condition must come first: the reader takes the two children by position, not by tag, so the
// tests are free to call them "c" and "v". A tuple with one child fails on index 1.
std::string tuple(const std::string& condition, const std::string& value) {
    return "<tuple>" + condition + value + "</tuple>";
}
// The tag is always "e", so this builds a root. The code is the declared type of the whole case
// node, and the caller must give the fallback the tag "default_expression" itself.
std::string caseNode(int code, const std::string& tuples, const std::string& defaultExpression) {
    return node("e", "CaseExpressionTreeNode",
                nodeType(code) + "<cases>" + tuples + "</cases>" + defaultExpression);
}

std::string printed(const ZarnExpressionTree& tree) {
    std::ostringstream text;
    tree.printExpression(text);
    return text.str();
}

template <class T>
typename T::AssociatedDataType valueOf(const ZarnExpressionTree& tree) {
    // The cast to a reference throws std::bad_cast when the tree has another data type, so reading
    // a value also checks the type. An int tree read as ZarnReal fails the test instead of being
    // converted.
    return dynamic_cast<const TypedZarnExpressionTree<T>&>(tree).evaluateDirect();
}

// One expression element read by the expression reader, with the lines the
// readers ("root.zarnxml") and the operator constructors ("root.exprconstr")
// log meanwhile.
class ExpressionParserTest : public testing::Test {
protected:
    // The caller owns the tree and may keep it while a later call replaces the document; the case
    // test relies on this.
    std::unique_ptr<ZarnExpressionTree> parse(const std::string& element) {
        read(element);
        return mParser.parseSubexpression(mDocument->root());
    }
    void read(const std::string& element) {
        // Assigning destroys the previous document, so element pointers taken from its root() are
        // dangling after this line. The context has to be built again for the new document before
        // anything is parsed from it.
        mDocument = std::make_unique<XmlTestDocument>(element);
        mParser.buildContext(mDocument->document());
    }
    std::vector<std::string> lines() const {
        // Reader lines come first and constructor lines after them, whatever order they were
        // logged in. An expected list that mixes both loggers has to follow this grouping.
        std::vector<std::string> all = mReaderLog.lines();
        for (const std::string& line : mConstructorLog.lines()) {
            all.push_back(line);
        }
        return all;
    }

    // Members are destroyed in reverse order, so both captures outlive the parser and the
    // document.
    LogCapture mReaderLog{"root.zarnxml"};
    LogCapture mConstructorLog{"root.exprconstr"};
    // Must stay above mParser, which is constructed from a reference to it.
    XmlContext mContext;
    ZarnXmlParser::ExpressionParser mParser{mContext};
    std::unique_ptr<XmlTestDocument> mDocument;
};

using Lines = std::vector<std::string>;

TEST_F(ExpressionParserTest, IntPlusRealIsARealNodeWithoutWarnings) {
    // The root carries no node type of its own, so its type follows from the operands: int 1 plus
    // real 2.5 gives real 3.5.
    const auto tree = parse(binary("e", 6, number("left", 1, "1"), number("right", 2, "2.5")));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type(), ZarnRealTag);
    EXPECT_DOUBLE_EQ(valueOf<ZarnReal>(*tree), 3.5);
    EXPECT_EQ(lines(), Lines());
}

TEST_F(ExpressionParserTest, OperandOfAnotherTypeThanDeclaredIsWarnedAndKept) {
    // Declared int, built real: the node is built from the real subtree.
    const auto tree = parse(binary("e", 8, binary("left", 6, number("left", 1, "1"), number("right", 2, "0.5"), nodeType(1)),
                                   number("right", 1, "2")));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type(), ZarnRealTag);
    // (1 + 0.5) * 2 = 3.0. Had the left subtree been cut down to its declared int, the result
    // would be 2.0.
    EXPECT_DOUBLE_EQ(valueOf<ZarnReal>(*tree), 3.0);
    EXPECT_EQ(lines(), Lines{"WARN Calculated expression tree type ZarnReal does not match expect value ZarnInt"});
}

// These codes lie within 0 to 19, so they convert to an operator type, but no node of the
// requested arity exists for them. That yields null, unlike a code outside the range, which
// throws. Code 11 is in both lists: it has neither a binary nor a unary node.
TEST_F(ExpressionParserTest, OperatorCodesWithoutANodeOfThatArityGiveNullSilently) {
    for (int op : {11, 13, 14, 15, 16}) {
        // Adds the code to a failure message, since the loop would otherwise not show which one
        // failed.
        SCOPED_TRACE(op);
        EXPECT_EQ(parse(binary("e", op, number("left", 1, "1"), number("right", 1, "2"))), nullptr);
    }
    for (int op : {0, 6, 10, 11, 12, 17, 19}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(parse(unary("e", op, boolean("subexpression", "True"))), nullptr);
    }
    // Nothing was cleared in between, so this covers the twelve parses of both loops.
    EXPECT_EQ(lines(), Lines());
}

TEST_F(ExpressionParserTest, UnaryOperators) {
    // Code 15 is the logical negation and takes a bool; code 16 below is the arithmetic minus and
    // keeps its operand's int type.
    const auto negation = parse(unary("e", 15, boolean("subexpression", "False")));
    ASSERT_NE(negation, nullptr);
    EXPECT_TRUE(valueOf<ZarnBool>(*negation));
    const auto minus = parse(unary("e", 16, number("subexpression", 1, "4")));
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(valueOf<ZarnInt>(*minus), -4);
}

// The three tables hold fifteen codes. With the five that give null for a binary node in the test
// above, they cover the range 0 to 19.
TEST_F(ExpressionParserTest, EveryBinaryCodeBuildsItsOperator) {
    struct Case {
        int op;
        int left;
        int right;
        bool result;
    };
    // Comparisons, and/or/iff/imp on their truth tables' telling rows.
    const Case cases[] = {{0, 1, 2, true},  {1, 2, 2, true},  {2, 1, 2, false}, {3, 2, 2, true},
                          {4, 2, 2, true},  {5, 2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const auto tree = parse(binary("e", c.op, number("left", 1, std::to_string(c.left)),
                                       number("right", 1, std::to_string(c.right))));
        ASSERT_NE(tree, nullptr);
        // Comparisons take int operands but yield bool, so a node typed after its operands would
        // throw in valueOf.
        EXPECT_EQ(valueOf<ZarnBool>(*tree), c.result);
    }
    // The row True, False also fixes the operand order: True implies False is false, while the
    // swapped operands would give true.
    const std::pair<int, bool> logic[] = {{10, false}, {12, true}, {17, false}, {18, false}};
    for (const auto& [op, result] : logic) {
        SCOPED_TRACE(op);
        const auto tree = parse(binary("e", op, boolean("left", "True"), boolean("right", "False")));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(valueOf<ZarnBool>(*tree), result);
    }
    // The operands 7 and 2 give five different results, so two codes mixed up would show. Division
    // of two ints stays int and drops the fraction, 7 / 2 = 3, and code 19 gives the remainder 1.
    const std::pair<int, long> arithmetic[] = {{6, 9}, {7, 5}, {8, 14}, {9, 3}, {19, 1}};
    for (const auto& [op, result] : arithmetic) {
        SCOPED_TRACE(op);
        const auto tree = parse(binary("e", op, number("left", 1, "7"), number("right", 1, "2")));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(valueOf<ZarnInt>(*tree), result);
    }
}

TEST_F(ExpressionParserTest, OperatorCodesOutsideTheRangeThrow) {
    // The two values just outside the range, one at either end.
    for (int op : {20, -1}) {
        EXPECT_EQ(thrownMessage<ZarnXmlUnexpectedValueException>(
                      [&] { parse(binary("e", op, number("left", 1, "1"), number("right", 1, "2"))); }),
                  "Error while parsing:  (Unexpected value:\n\tExpected: An operator type from 0 to 19 .\n\tFound: " +
                      std::to_string(op) + ")");
    }
    EXPECT_EQ(parsedIntToOperatorType(19), Mod);
    // The conversion checks the range alone. Code 11 passes it although no node can be built from
    // it; the null result comes from a later step.
    EXPECT_EQ(parsedIntToOperatorType(11), static_cast<OperatorType>(11));
}

TEST_F(ExpressionParserTest, RefusedOperandTypesGiveNullWithTheConstructorsLine) {
    // Both operands read well and the operator's constructor refuses the pair, so the one line
    // comes from the constructor log and the reader adds none.
    EXPECT_EQ(parse(binary("e", 6, boolean("left", "True"), number("right", 1, "2"))), nullptr);
    EXPECT_EQ(lines(), Lines{"ERROR Unsupported operator types: bool + int"});
}

// An unreadable literal travels upwards as null rather than as an exception, and the enclosing
// nodes each log that their subtree is incomplete, innermost first.
TEST_F(ExpressionParserTest, IntervalLiteralGivesNullAndOneLinePerEnclosingNode) {
    EXPECT_EQ(parse(binary("e", 6, number("left", 16, "3"), number("right", 1, "2"))), nullptr);
    EXPECT_EQ(lines(), (Lines{"ERROR Unable to parse Zarn value of type ZarnInterval",
                              "ERROR Parsing binary left subtree incomplete!"}));
    // Clearing the reader log is enough: the check above shows that the constructor log is still
    // empty.
    mReaderLog.clear();
    // The same failure on the right side and one level deeper, hence three lines. The inner
    // comparison is an operand, so it declares its own node type, 0 for bool.
    EXPECT_EQ(parse(unary("e", 15, binary("subexpression", 0, number("left", 1, "1"), number("right", 16, "3"), nodeType(0)))),
              nullptr);
    EXPECT_EQ(lines(), (Lines{"ERROR Unable to parse Zarn value of type ZarnInterval",
                              "ERROR Parsing binary right subtree incomplete!", "ERROR Parsing unary subtree incomplete!"}));
}

TEST_F(ExpressionParserTest, NodeTypesWithoutDataTypeThrowBeforeAnySubtreeIsRead) {
    // The left subtree would fail with an unknown node class if it were read.
    const std::string badLeft = node("left", "Nonsense", nodeType(1));
    // Code 9 is a known node type that stands for no data type; 17 below is not a node type at
    // all. The two give different messages.
    EXPECT_EQ(thrownMessage<ZarnXmlUnexpectedValueException>(
                  [&] { parse(binary("e", 6, badLeft, number("right", 9, "1"))); }),
              "Error while parsing:  (Unexpected value:\n\tExpected: A nodetype encoding a datatype .\n\tFound: "
              "Another nodetype: 9)");
    EXPECT_EQ(thrownMessage<ZarnXmlUnexpectedValueException>(
                  [&] { parse(binary("e", 6, badLeft, number("right", 17, "1"))); }),
              "Error while parsing:  (Unexpected value:\n\tExpected: A nodetype integer: {0,..16, 19, 20} .\n\tFound: "
              "17)");
    // With both node types valid the subtrees are read at last, and the unknown class of the left
    // one is reported.
    EXPECT_EQ(thrownMessage<ZarnXmlUnexpectedValueException>(
                  [&] { parse(binary("e", 6, badLeft, number("right", 1, "1"))); }),
              "Error while parsing: Unexpected node in epxression tree (Unexpected value:\n\tExpected: An expression "
              "type .\n\tFound: Nonsense)");
}

TEST_F(ExpressionParserTest, MalformedElementsNameWhatIsMissing) {
    struct Case {
        std::string element;
        std::string message;
    };
    // One thing is missing or unreadable per element. In the tuple entry the condition is present
    // and the value is not, so index 1 is asked of a single child. The last element has no type
    // attribute, which leaves the text after "Found:" empty.
    const Case cases[] = {
        {node("e", "NumberTreeNode", "<number>1</number>"),
         "Error while parsing: Expression nodes need a node type to determine their data type. (Expected child node "
         "'node_type' missing from 'e')"},
        {node("e", "NumberTreeNode", "<node_type>x</node_type>"),
         "Error while parsing: Node types are encoded as integers. (Unexpected value:\n\tExpected: Any integer "
         "number. .\n\tFound: x)"},
        {node("e", "NumberTreeNode", nodeType(1)),
         "Error while parsing: Data type ZarnInt needs a number as value. (Expected child node 'number' missing from "
         "'e')"},
        {number("e", 2, "fast"),
         "Error while parsing: Could not parse value type as real number. (Unexpected value:\n\tExpected: Any "
         "number. .\n\tFound: fast)"},
        {boolean("e", "yes"),
         "Error while parsing: Could not parse value type as Boolean. (Unexpected value:\n\tExpected: Either True or "
         "False .\n\tFound: yes)"},
        {node("e", "IdentifierTreeNode", nodeType(13)),
         "Error while parsing: Enum type ZarnMode needs a name as value. (Expected child node 'name' missing from "
         "'e')"},
        {node("e", "BinaryOperatorTreeNode", number("left", 1, "1") + number("right", 1, "1")),
         "Error while parsing: Operator type has to be specified. (Expected child node 'operator' missing from 'e')"},
        {node("e", "UnaryOperatorTreeNode", "<operator>15</operator>"),
         "Error while parsing: Unary subexpression require a subexpression. (Expected child node 'subexpression' "
         "missing from 'e')"},
        {caseNode(0, "<tuple>" + boolean("c", "True") + "</tuple>", number("default_expression", 1, "0")),
         "Error while parsing:  (Expected child node '(index 1 out of 1)' missing from 'tuple')"},
        {"<e>" + nodeType(1) + "</e>",
         "Error while parsing: Unexpected node in epxression tree (Unexpected value:\n\tExpected: An expression "
         "type .\n\tFound: )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Missing children and unexpected values are both expected as ZarnXmlException here, so
        // one loop serves the two kinds.
        EXPECT_EQ(thrownMessage<ZarnXmlException>([&] { parse(c.element); }), c.message);
    }
}

TEST_F(ExpressionParserTest, LeavesByNodeType) {
    // The node type decides which child is read, not the class of the element: code 3 makes a
    // NumberTreeNode read its name instead of a number.
    const auto enumeration = parse(node("e", "NumberTreeNode", nodeType(3) + "<name>high</name>"));
    ASSERT_NE(enumeration, nullptr);
    EXPECT_EQ(valueOf<ZarnEnum>(*enumeration), "high");
    // Code 4 turns an identifier into a literal enum value, while code 3 makes it a variable, as
    // the test of identifiers shows.
    const auto literal = parse(identifier("e", 4, "low"));
    ASSERT_NE(dynamic_cast<ZarnValue*>(literal.get()), nullptr);
    EXPECT_EQ(valueOf<ZarnEnum>(*literal), "low");
    const auto clock = parse(number("e", 5, "1.25"));
    EXPECT_EQ(clock->type(), ZarnClockTag);
    EXPECT_DOUBLE_EQ(valueOf<ZarnClock>(*clock), 1.25);
    EXPECT_EQ(parse(number("e", 6, "-2"))->type(), ZarnContinuousTag);
    // Codes 19 and 20 are further node types for int and real literals, beside 1 and 2.
    EXPECT_EQ(valueOf<ZarnInt>(*parse(number("e", 19, "-7"))), -7);
    EXPECT_DOUBLE_EQ(valueOf<ZarnReal>(*parse(number("e", 20, "0.5"))), 0.5);
    EXPECT_TRUE(valueOf<ZarnBool>(*parse(boolean("e", "True"))));

    // Both codes produce a mode value that owns a mode object made for it, with the dummy id, the
    // type NORMAL and the whole text "pump:on" as its name. The value pointer is valid while the
    // tree in mode lives.
    for (int code : {13, 15}) {
        SCOPED_TRACE(code);
        const auto mode = parse(identifier("e", code, "pump:on"));
        const auto* value = dynamic_cast<const TypedZarnValue<ZarnModeVal>*>(mode.get());
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->ownsMode());
        EXPECT_EQ(value->value()->id, RealisedMode::DUMMY_ID);
        EXPECT_EQ(value->value()->name, "pump:on");
        EXPECT_EQ(value->value()->type, NORMAL);
    }
}

TEST_F(ExpressionParserTest, IdentifiersAreVariablesOfTheirNodeType) {
    // Several codes share a data type: 0, 7 and 8 are all bool. Code 16 works for a variable
    // although an interval literal cannot be read.
    const std::pair<int, ZarnDataTypeTag> cases[] = {{0, ZarnBoolTag},  {7, ZarnBoolTag},       {8, ZarnBoolTag},
                                                     {1, ZarnIntTag},   {2, ZarnRealTag},       {3, ZarnEnumTag},
                                                     {5, ZarnClockTag}, {6, ZarnContinuousTag}, {12, ZarnModeValTag},
                                                     {16, ZarnIntervalTag}};
    for (const auto& [code, tag] : cases) {
        SCOPED_TRACE(code);
        const auto tree = parse(identifier("e", code, "sub.x"));
        // The cast gives null for a null tree as well, so this also catches a failed parse before
        // the tree is used.
        ASSERT_NE(dynamic_cast<ZarnVariable*>(tree.get()), nullptr);
        EXPECT_EQ(tree->type(), tag);
        EXPECT_EQ(printed(*tree), "sub.x");
    }
}

TEST_F(ExpressionParserTest, ErrorStateIsReadFromTheModeVariable) {
    // The name is cut at ".error" and ".mode" is put in its place, so both spellings lead to
    // "sensor.mode", whether or not something follows ".error".
    for (const std::string name : {"sensor.error.state", "sensor.error"}) {
        SCOPED_TRACE(name);
        const auto tree = parse(identifier("e", 14, name));
        ASSERT_NE(dynamic_cast<ZarnVariable*>(tree.get()), nullptr);
        EXPECT_EQ(tree->type(), ZarnModeValTag);
        EXPECT_EQ(printed(*tree), "sensor.mode");
    }
    // Without ".error" there is no place to cut, and the identifier is refused with an exception
    // instead of null.
    EXPECT_EQ(thrownMessage<ZarnXmlCorruptedZarnException>([&] { parse(identifier("e", 14, "sensor")); }),
              "Error while parsing: Error field did not contain expected .error specified (Xml encoded invalid zarn.)");
}

TEST_F(ExpressionParserTest, TrajectoryNodeIsTrue) {
    // The child has no type attribute and would throw if it were read as an expression, so the
    // True shows that the content is not parsed.
    const auto tree = parse(node("e", "TrajectoryEquationTreeNode", "<anything/>"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(valueOf<ZarnBool>(*tree));
}

TEST_F(ExpressionParserTest, CaseNodes) {
    // Inside a tuple the comparison is an operand and has to declare its own type, here 0 for
    // bool.
    const std::string isLow = binary("c", 0, identifier("left", 1, "level"), number("right", 1, "3"), nodeType(0));
    // Declared real, with int values and default: a real case node.
    const auto tree = parse(caseNode(2, tuple(isLow, number("v", 1, "1")) + tuple(boolean("c", "True"), number("v", 1, "2")),
                                     number("default_expression", 1, "0")));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type(), ZarnRealTag);
    const auto* node = dynamic_cast<const CaseOperator*>(tree.get());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getCases().size(), 2u);
    // Conditions are compared by their printed text. This parse replaces the document while tree
    // is still in use.
    EXPECT_EQ(printed(*node->getCases()[0].first), printed(*parse(isLow)));
    // The values keep their own type: an int value stays int inside a real case node, and the log
    // check at the end shows that no warning is given for it.
    EXPECT_EQ(node->getCases()[1].second->type(), ZarnIntTag);

    // An empty list of cases is valid, and the result is the default, 4.
    const auto empty = parse(caseNode(1, "", number("default_expression", 1, "4")));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(valueOf<ZarnInt>(*empty), 4);
    EXPECT_EQ(lines(), Lines());
}

TEST_F(ExpressionParserTest, CasesThatCannotBeBuiltGiveNull) {
    const std::string value = number("v", 1, "1");
    const std::string fallback = number("default_expression", 1, "0");
    // An int condition is readable but refused, since a condition has to be bool.
    EXPECT_EQ(parse(caseNode(1, tuple(number("c", 1, "1"), value), fallback)), nullptr);
    EXPECT_EQ(lines(), Lines{"ERROR Case condition not boolean!"});
    mReaderLog.clear();
    // Here the tuple's value is what cannot be read, and it is reported with the line about the
    // case condition. A default that cannot be read, below, has a line of its own.
    EXPECT_EQ(parse(caseNode(1, tuple(boolean("c", "True"), number("v", 16, "1")), fallback)), nullptr);
    EXPECT_EQ(lines(), (Lines{"ERROR Unable to parse Zarn value of type ZarnInterval",
                              "ERROR Parsing case condition incomplete!"}));
    mReaderLog.clear();
    EXPECT_EQ(parse(caseNode(1, tuple(boolean("c", "True"), value), number("default_expression", 16, "1"))), nullptr);
    EXPECT_EQ(lines(), (Lines{"ERROR Unable to parse Zarn value of type ZarnInterval",
                              "ERROR Parsing case subtree incomplete!"}));
}

TEST_F(ExpressionParserTest, ReferencesAreFollowed) {
    // The left operand holds nothing but a reference to an element that comes later in the
    // document and has another tag. The context must therefore know the ids before parsing starts.
    // The result is 40 + 2 = 42.
    read("<e type='BinaryOperatorTreeNode'><left objref='one'/>" + number("right", 1, "2") +
         "<operator>6</operator><spare><x objid='one' type='NumberTreeNode'>" + nodeType(1) +
         "<number>40</number></x></spare></e>");
    const auto tree = mParser.parseSubexpression(mDocument->root());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(valueOf<ZarnInt>(*tree), 42);
}

TEST_F(ExpressionParserTest, ValuesOfAGivenType) {
    // The element has neither a type attribute nor a node type; the tag passed in decides which
    // child is read: number for int and continuous, value for bool, name for enum.
    read("<default_value><number>7</number><value>True</value><name>n</name></default_value>");
    // Belongs to mDocument and is valid until the next read.
    const auto* element = mDocument->root();
    EXPECT_EQ(valueOf<ZarnInt>(*mParser.parseZarnValueOfGivenType(element, ZarnIntTag)), 7);
    EXPECT_DOUBLE_EQ(valueOf<ZarnContinuous>(*mParser.parseZarnValueOfGivenType(element, ZarnContinuousTag)), 7.0);
    EXPECT_TRUE(valueOf<ZarnBool>(*mParser.parseZarnValueOfGivenType(element, ZarnBoolTag)));
    EXPECT_EQ(valueOf<ZarnEnum>(*mParser.parseZarnValueOfGivenType(element, ZarnEnumTag)), "n");
    // An interval gives null even though a number is present, and logs the same line as an
    // interval literal inside an expression.
    EXPECT_EQ(mParser.parseZarnValueOfGivenType(element, ZarnIntervalTag), nullptr);
    EXPECT_EQ(lines(), Lines{"ERROR Unable to parse Zarn value of type ZarnInterval"});
}

}  // namespace
