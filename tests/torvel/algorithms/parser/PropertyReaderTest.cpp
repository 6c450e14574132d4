// The property file reader on property files written by the tests: the
// formulas it builds, the children it skips, and its errors.

#include "LocalFiles.h"

#include "torvel/algorithms/parser/XmlContext.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/algorithms/parser/ZarnXmlParser.h"

#include "LogCapture.h"
#include "PrintedText.h"
#include "TestFormulas.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using parsertest::LocalFiles;
using testformula::shape;
using testsupport::LogCapture;
using testsupport::thrownMessage;

using Formulas = std::vector<std::unique_ptr<CSLProbabilityStateFormula>>;

// Pieces of property files.
std::string element(const std::string& name, const std::string& content) {
    // The content goes in as it is, so calls can be nested to build whole documents. Text with
    // characters special to XML would have to be escaped by the caller.
    return "<" + name + ">" + content + "</" + name + ">";
}
std::string value(const std::string& number) { return element("value", number); }
// Puts two children ahead of whatever follows. The operands of a path formula are found by
// position, so after these two they stand at index 2 and 3, counted from 0.
std::string bounds(const std::string& lower, const std::string& upper) {
    return element("lowerBound", value(lower)) + element("upperBound", value(upper));
}
// The bounds default to 0 and 1, which is why so many of the expected shapes contain U[0,1].
std::string until(const std::string& left, const std::string& right, const std::string& lower = "0",
                  const std::string& upper = "1") {
    return element("u", bounds(lower, upper) + left + right);
}
// Takes a single operand, which follows the two bounds at index 2.
std::string next(const std::string& operand, const std::string& lower = "0", const std::string& upper = "1") {
    return element("x", bounds(lower, upper) + operand);
}
// The comparison is the name of an empty element, not text. The path formula comes third, at index
// 2, the place the error about a missing child refers to when it is left out.
std::string probability(const std::string& comparison, const std::string& threshold, const std::string& path) {
    return element("p", element("comparisonOperator", "<" + comparison + "/>") +
                            element("threshold", value(threshold)) + path);
}
std::string csl(const std::string& formula) { return element("cslFormula", formula); }
// Operands without content of their own. The expected shapes show them as true and false, and the
// proposition below as AP.
const std::string tt = "<true/>";
const std::string ff = "<false/>";
// A proposition over a boolean constant.
const std::string ap =
    element("atomicProposition", "<e type='BooleanTreeNode'><node_type>0</node_type><value>True</value></e>");
std::string formulae(const std::string& content) { return element("formulae", content); }

// Runs the property reader on text. The helpers write to the same file in the directory of the
// test, so each call replaces the document of the one before.
class PropertyReaderTest : public testing::Test {
protected:
    // The formulas of a property file with this text.
    Formulas read(const std::string& text) {
        // The context and the reader end with this call while the formulas live on in the caller,
        // so a formula must not depend on either of them.
        parser::XmlContext context;
        ZarnXmlParser reader(context);
        return reader.parseProperties(mFiles.write("properties.xml", text));
    }
    // The message of the error reading the text gives.
    std::string error(const std::string& text) {
        return thrownMessage<ZarnXmlException>([&] { read(text); });
    }
    // The shape of the only formula of the text.
    std::string shapeOf(const std::string& text) {
        // Another number of formulas comes back as text, for instance "0 formulas". The comparison
        // in the test then fails with a readable value, and front() is not called on an empty
        // vector.
        const Formulas formulas = read(text);
        if (formulas.size() != 1) {
            return std::to_string(formulas.size()) + " formulas";
        }
        return shape(formulas.front().get());
    }

    const LocalFiles mFiles;
};

TEST_F(PropertyReaderTest, FormulasOfEveryKind) {
    // A shape gives the comparison as a number, then the threshold and the path formula. The
    // numbers are 0 for lessThan, 1 for lessEqual, 2 for greaterThan and 3 for greaterEqual. So
    // greaterEqual with 0.5 over an until from 0 to 1 reads P3:0.5(U[0,1](true,AP)).
    const struct {
        // Bounds are compared as numbers, not as text: 2e1 is shown as 20. Elements named formula
        // inside an operator are looked through and leave no trace in the shape, and iff and eq
        // give the same connective.
        std::string formula;
        // In the case with the children out of order, the bounds are still 2 and 4 because they
        // are found by name. The operands come out as AP and true because that is their order in
        // the file.
        const char* shape;
    } cases[] = {
        {probability("greaterEqual", "0.5", until(tt, ap)), "P3:0.5(U[0,1](true,AP))"},
        {probability("lessThan", "0.25", next(ap, "1.5", "2e1")), "P0:0.25(X[1.5,20](AP))"},
        // Time bounds from 0 up to the largest finite number.
        {probability("lessThan", "0.25", until(tt, ap, "0", "1.7976931348623157e308")),
         "P0:0.25(U[0,1.79769e+308](true,AP))"},
        // Connectives, a nested operator and wrappers where any formula
        // may stand.
        {probability("lessEqual", "1", until(element("and", ap + ff), element("or", tt + ap))),
         "P1:1(U[0,1](&&(AP,false),||(true,AP)))"},
        {probability("greaterThan", "0",
                     until(element("imp", ap + element("not", ff)), element("iff", tt + element("eq", ap + tt)))),
         "P2:0(U[0,1](->(AP,!(false)),<->(true,<->(AP,true))))"},
        {probability("greaterEqual", "0.9",
                     element("formula", until(element("formula", tt),
                                              element("and", ap + probability("lessThan", "0.1", next(ff)))))),
         "P3:0.9(U[0,1](true,&&(AP,P0:0.1(X[0,1](false)))))"},
        // Named children anywhere; operands by their place among all
        // element children.
        {element("p", element("threshold", value("0.75")) + element("comparisonOperator", "<lessThan/>") +
                          element("u", element("upperBound", value("4")) + element("lowerBound", value("2")) + ap +
                                           tt)),
         "P0:0.75(U[2,4](AP,true))"},
        // The first marker of lessEqual, lessThan, greaterEqual and
        // greaterThan decides.
        {element("p", element("comparisonOperator", "<greaterEqual/><lessThan/>") +
                          element("threshold", value("0.5")) + until(tt, tt)),
         "P0:0.5(U[0,1](true,true))"},
        {element("p", element("comparisonOperator", "<greaterThan/><lessThan/><lessEqual/>") +
                          element("threshold", value("0.5")) + until(tt, tt)),
         "P1:0.5(U[0,1](true,true))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(shapeOf(formulae(csl(c.formula))), c.shape);
    }
}

TEST_F(PropertyReaderTest, PropositionsHoldBooleanExpressionsOverTheModel) {
    // No model is read in this test, so the two identifiers are kept as they are written in the
    // file and not looked up anywhere.
    const Formulas formulas = read(formulae(csl(probability(
        "greaterEqual", "0.5",
        until(tt, element("atomicProposition",
                          "<c type='BinaryOperatorTreeNode'><node_type>0</node_type>"
                          "<left type='IdentifierTreeNode'><node_type>12</node_type><name>pump.mode</name></left>"
                          "<right type='IdentifierTreeNode'><node_type>13</node_type>"
                          "<name>pump.mode:broken</name></right><operator>4</operator></c>"))))));
    ASSERT_EQ(formulas.size(), 1u);
    // The cast to a reference throws if the path formula is not an until, which fails the test.
    // The proposition was passed as the second operand and is therefore found in right.
    const auto& path = dynamic_cast<const CSLUntilPathFormula&>(*formulas.front()->pathFormula);
    EXPECT_EQ(testsupport::printed(*path.right), "pump.mode = pump.mode:broken");
}

TEST_F(PropertyReaderTest, OnlyProbabilityOperatorsOfCslFormulasAreRead) {
    // The level has to be lowered to DEBUG, since skipped formulas are reported at that level. The
    // capture must exist before the file is read.
    LogCapture log("root.zarnxml", log4cplus::DEBUG_LOG_LEVEL);
    // Of the five elements in the list, two give formulas and three are skipped with a message
    // each; the comment gives neither. An element named formula directly under cslFormula is
    // skipped with the operator in it, although the same wrapper is looked through inside an
    // operator.
    const Formulas formulas =
        read(formulae("<ltlFormula/>" + csl(probability("greaterEqual", "0.5", until(tt, ap))) + csl(next(ap)) +
                      csl(element("formula", probability("lessThan", "0.5", until(tt, ap)))) + "<!-- note -->" +
                      csl(probability("lessThan", "0.2", until(ff, ap)))));
    ASSERT_EQ(formulas.size(), 2u);
    EXPECT_EQ(shape(formulas[0].get()), "P3:0.5(U[0,1](true,AP))");
    EXPECT_EQ(shape(formulas[1].get()), "P0:0.2(U[0,1](false,AP))");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"DEBUG Ignoring formula: ltlFormula",
                                                     "DEBUG Ignoring Unsupported CSL formula: x",
                                                     "DEBUG Ignoring Unsupported CSL formula: formula"}));
    // Having nothing to return is not an error: the result is empty for an empty list and for one
    // whose formulas are all skipped. These reads come after the log was compared, because the
    // second one skips a formula again.
    EXPECT_TRUE(read(formulae("")).empty());
    EXPECT_TRUE(read(formulae(csl(next(ap)))).empty());
}

TEST_F(PropertyReaderTest, ErrorsInAFormulaEndTheReadingOfTheFile) {
    // A well-formed number expression, so it can be built and is then refused for its type. The
    // name hides the function value() within this test, so the cases have to spell out their value
    // elements.
    const std::string value = "<e type='NumberTreeNode'><node_type>1</node_type><number>3</number></e>";
    // An operator over a boolean and a number. In contrast to the expression above, this one
    // cannot be built at all, and it gets a message of its own.
    const std::string refused =
        "<e type='BinaryOperatorTreeNode'><node_type>0</node_type>"
        "<left type='BooleanTreeNode'><node_type>0</node_type><value>True</value></left>"
        "<right type='NumberTreeNode'><node_type>1</node_type><number>3</number></right><operator>6</operator></e>";
    // Messages without the common prefix. Some begin with a blank because the part before the
    // parentheses is empty. An index in them counts from 0: "index 2 out of 2" means that two
    // children exist, at 0 and 1, and a third was needed.
    const struct {
        std::string formula;
        // Negative bounds are refused however small they are, down to -1e-300. The texts inf and
        // nan do not count as numbers, while the largest finite number is accepted as an upper
        // bound in FormulasOfEveryKind.
        const char* message;
    } cases[] = {
        {element("p", element("threshold", "<value>0.5</value>") + until(tt, ap)),
         "P node must have operator (Expected child node 'comparisonOperator' missing from 'p')"},
        {element("p", element("comparisonOperator", "") + element("threshold", "<value>0.5</value>") + until(tt, ap)),
         "No or bad operator for P operator (Xml encoded invalid zarn.)"},
        {element("p", element("comparisonOperator", "<lessThan/>") + element("threshold", "") + until(tt, ap)),
         "P node must have threshold (Expected child node 'value' missing from 'threshold')"},
        {probability("lessThan", "often", until(tt, ap)),
         "Threshold must be double (Unexpected value:\n\tExpected: Any number. .\n\tFound: often)"},
        {element("p", element("comparisonOperator", "<lessThan/>") + element("threshold", "<value>0.5</value>")),
         " (Expected child node '(index 2 out of 2)' missing from 'p')"},
        {probability("lessThan", "0.5", element("u", element("lowerBound", "<value>0</value>") +
                                                          element("upperBound", "") + tt + ap)),
         "Path formula missing upper bound (Expected child node 'value' missing from 'upperBound')"},
        {probability("lessThan", "0.5", element("u", element("upperBound", "<value>1</value>") + tt + ap)),
         "Path formula missing lower bound (Expected child node 'lowerBound' missing from 'u')"},
        // The bounds are read before the kind of path formula is known.
        {probability("lessThan", "0.5", element("f", tt + ap)),
         "Path formula missing lower bound (Expected child node 'lowerBound' missing from 'f')"},
        {probability("lessThan", "0.5", element("f", bounds("0", "1") + tt + ap)),
         "Unknown path formula node (Unexpected node:\n\tExpected: Path formula node .\n\tFound: f)"},
        {probability("lessThan", "0.5", until(tt, ap, "0", "x")),
         "Upper bound must be double (Unexpected value:\n\tExpected: Any number. .\n\tFound: x)"},
        {probability("lessThan", "0.5", until(tt, ap, "-1", "1")),
         "Lower bound must not be negative (Unexpected value:\n\tExpected: A number larger than "
         "or equal 0 .\n\tFound: -1)"},
        {probability("lessThan", "0.5", next(tt, "0", "-1")),
         "Upper bound must not be negative (Unexpected value:\n\tExpected: A number larger than "
         "or equal 0 .\n\tFound: -1)"},
        {probability("lessThan", "0.5", until(tt, ap, "0", "-1e-300")),
         "Upper bound must not be negative (Unexpected value:\n\tExpected: A number larger than "
         "or equal 0 .\n\tFound: -1e-300)"},
        {probability("lessThan", "0.5", until(tt, ap, "0", "inf")),
         "Upper bound must be double (Unexpected value:\n\tExpected: Any number. .\n\tFound: inf)"},
        {probability("lessThan", "0.5", until(tt, ap, "nan", "1")),
         "Lower bound must be double (Unexpected value:\n\tExpected: Any number. .\n\tFound: nan)"},
        {probability("lessThan", "0.5", until(tt, "<maybe/>")),
         "Unknown state formula node (Unexpected node:\n\tExpected: State formula node .\n\tFound: maybe)"},
        {probability("lessThan", "0.5", element("u", bounds("0", "1") + tt)),
         " (Expected child node '(index 3 out of 3)' missing from 'u')"},
        {probability("lessThan", "0.5", until(tt, element("and", ap))),
         " (Expected child node '(index 1 out of 1)' missing from 'and')"},
        {probability("lessThan", "0.5", until(tt, "<not/>")), " (Expected child node '' missing from 'not')"},
        {probability("lessThan", "0.5", until(tt, element("atomicProposition", value))),
         "Type of expression in atomic proposition is not boolean (Xml encoded invalid zarn.)"},
        {probability("lessThan", "0.5", until(tt, element("atomicProposition", refused))),
         "Failed to parse expression in atomic proposition (Xml encoded invalid zarn.)"},
    };
    // The trace shows the XML of the formula, since several cases share the same wording and
    // differ only in the element or value named.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // A good formula before the bad one is not returned either.
        EXPECT_EQ(error(formulae(csl(probability("lessThan", "0.5", until(tt, ap))) + csl(c.formula))),
                  std::string("Error while parsing: ") + c.message);
    }
}

TEST_F(PropertyReaderTest, TheRootIsFormulaeByItsLocalName) {
    const std::string formula = csl(probability("greaterEqual", "0.5", until(tt, ap)));
    // Only the root has a prefix here. The next document is the other way round, with a plain root
    // and prefixed children.
    EXPECT_EQ(read("<c:formulae xmlns:c='urn:csl'>" + formula + "</c:formulae>").size(), 1u);
    // Prefixed children are told apart by their local names too.
    EXPECT_EQ(shapeOf("<formulae xmlns:c='urn:csl'><c:cslFormula><c:p><c:comparisonOperator><c:lessThan/>"
                      "</c:comparisonOperator><c:threshold><c:value>0.5</c:value></c:threshold>"
                      "<c:u><c:lowerBound><c:value>0</c:value></c:lowerBound><c:upperBound><c:value>3</c:value>"
                      "</c:upperBound><c:true/><c:false/></c:u></c:p></c:cslFormula></formulae>"),
              "P0:0.5(U[0,3](true,false))");
    // The formula inside is valid, so the name of the root alone causes the error.
    EXPECT_EQ(error("<properties>" + formula + "</properties>"),
              "Error while parsing:  (Unexpected node:\n\tExpected: formulae .\n\tFound: properties)");
    // The message names the root without its prefix, as list and not c:list, because the
    // comparison uses the local name.
    EXPECT_EQ(error("<c:list xmlns:c='urn:csl'/>"),
              "Error while parsing:  (Unexpected node:\n\tExpected: formulae .\n\tFound: list)");
}

TEST_F(PropertyReaderTest, FilesThatAreNotReadableXml) {
    // A document that is not well-formed: the library's message and where
    // it found the error, as for a model.
    EXPECT_EQ(error("<formulae><cslFormula></formulae>"),
              "Error while parsing: expected end of tag 'cslFormula' at line 1, column 25 (Invalid xml.)");
    EXPECT_EQ(error("<formulae>\n  <cslFormula>\n  </formulae>"),
              "Error while parsing: expected end of tag 'cslFormula' at line 3, column 5 (Invalid xml.)");
    // An empty file can be opened, so it is reported as bad XML and not as a file that cannot be
    // read.
    EXPECT_EQ(error(""), "Error while parsing: invalid document structure at line 1, column 1 (Invalid xml.)");
    EXPECT_EQ(error("<!DOCTYPE formulae []>" + formulae("")),
              "Error while parsing: A document type declaration with an internal subset is not supported: " +
                  mFiles.directory() + "/properties.xml (Invalid xml.)");
    std::string deep;
    // Runs 1001 times, wrapping the text once more in each round. Together with the root this
    // gives 1002 levels, just past the limit of 1000.
    for (int level = 0; level <= 1000; ++level) {
        deep = element("and", deep);
    }
    // Elements other than cslFormula are skipped when they stand directly in the list, as
    // ltlFormula is in an earlier test. The depth is refused all the same, so skipping does not
    // get round the limit.
    EXPECT_EQ(error(formulae(deep)),
              "Error while parsing: XML elements nested deeper than 1000 levels (Xml encoded invalid zarn.)");
    // Calls the reader directly because error() would first write a file, and here there must be
    // none. The directory exists, so only the file itself is absent.
    const std::string absent = mFiles.directory() + "/absent.xml";
    EXPECT_EQ(thrownMessage<ZarnXmlException>([&] {
                  parser::XmlContext context;
                  ZarnXmlParser(context).parseProperties(absent);
              }),
              "Error while parsing: Cannot read file: " + absent + " (Parser failed.)");
}

}  // namespace
