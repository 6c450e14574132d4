/*
 * Reads single component types and implementations from small XML texts and checks the resulting
 * objects or the exact error message. The fixture holds an expression reader, a type reader and an
 * implementation reader that share one context, plus a package under construction in which
 * implementations look up their type. Its helpers parse a text, build the context through the
 * expression reader and pass the root element on. The string functions below it assemble an
 * implementation out of parts with valid defaults, so that a test replaces just the part it is
 * about.
 */
#include "XmlTestDocument.h"

#include "torvel/algorithms/parser/ExpressionParser.h"
#include "torvel/algorithms/parser/TypeDeclParser.h"
#include "torvel/algorithms/parser/TypeImplParser.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackageConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace torvel;
using namespace torvel::parser;
using parsertest::XmlTestDocument;
using testsupport::thrownMessage;

// Single component types and implementations read by the nested readers, in
// a package that declares the type T.
class ComponentReadersTest : public testing::Test {
protected:
    // Implementations are accepted only for a type that the package declares. This declaration is
    // why names starting with "T." work in the tests and "U.impl" does not.
    void SetUp() override { mConstructor.addDeclaration(new ZarnComponentDeclaration("T", CategorySystem, {})); }

    // Building the context through the expression reader is enough for all three readers, as they
    // were given the same context. The returned root belongs to mDocument and must not be used
    // after the next read.
    const xercesc::DOMElement* read(const std::string& element) {
        mDocument = std::make_unique<XmlTestDocument>(element);
        mExpressions.buildContext(mDocument->document());
        return mDocument->root();
    }
    // The name C is already supplied, so the content starts with what follows it, normally the
    // category. With empty content the category is the first thing found missing.
    std::unique_ptr<ZarnComponentDeclaration> type(const std::string& content) {
        return mTypes.parseTypeDeclaration(read("<ComponentType><name>C</name>" + content + "</ComponentType>"));
    }
    // Takes the whole element, unlike type, because the tests also vary the name and leave out
    // entire parts.
    std::unique_ptr<ZarnComponentImplementation> implementation(const std::string& element) {
        return mImplementations.parseComponentImplementation(read(element), mConstructor);
    }

    // The order of these members matters. The context comes first because the readers are built
    // from it, and the expression reader comes before the two that receive its address.
    XmlContext mContext;
    ZarnXmlParser::ExpressionParser mExpressions{mContext};
    ZarnXmlParser::TypeDeclParser mTypes{mContext, &mExpressions};
    ZarnXmlParser::TypeImplParser mImplementations{mContext, &mExpressions};
    ZarnPackageConstructor mConstructor{"P"};
    // Takes over the package that the constructor object points to, so that it is deleted with the
    // fixture. It has to be declared after mConstructor, from which it is initialised.
    const std::unique_ptr<ZarnPackage> mPackage{mConstructor.package};
    std::unique_ptr<XmlTestDocument> mDocument;
};

// The lists are empty but present, so that a test fails on the part it changes and not on a
// missing list.
const std::string noLists =
    "<data_port_connections/><event_port_connections/><flows/><non_data_subcomponents/><data_subcomponents/>";
const std::string oneMode = "<modes><Mode><name>m</name><type>0</type></Mode></modes>";
// Only the inside of a boolean expression: the caller writes the element around it, as the same
// content serves as an invariant and as a guard.
const std::string boolTrue = "<node_type>0</node_type><value>True</value>";

// The parts are joined in the order in which the element holds them. Passing an empty string for a
// part leaves its element out altogether, which differs from passing an empty element such as
// <modes/>.
std::string implementationElement(const std::string& name, const std::string& modes = oneMode,
                                  const std::string& transitions = "<normal_mode_transitions/>",
                                  const std::string& lists = noLists) {
    return "<ComponentImplementation><name>" + name + "</name>" + modes + transitions + lists +
           "</ComponentImplementation>";
}

// The transition leads from m back to m, so the single mode of oneMode is enough for it. The text
// in beside is placed outside the label, where a trigger is not looked for.
std::string transition(const std::string& label, const std::string& beside = "") {
    return "<normal_mode_transitions><ModeTransition><source_mode>m</source_mode><target_mode>m</target_mode>" +
           beside + "<label>" + label + "</label></ModeTransition></normal_mode_transitions>";
}

TEST_F(ComponentReadersTest, TypeCategoriesAndPortFlags) {
    // The numbers are codes whose order does not follow from the names, so several are checked one
    // by one.
    EXPECT_EQ(type("<category>7</category>")->category, CategoryBus);
    EXPECT_EQ(type("<category>3</category>")->category, CategoryData);
    EXPECT_EQ(type("<category>0</category>")->category, CategoryProcess);
    EXPECT_EQ(type("<category>1</category>")->category, CategoryThreadGroup);

    const auto withoutDistribution = type(
        "<category>8</category><out_event_ports><ErrorEventPort><name>e</name><nonblocking>True</nonblocking>"
        "<parameter>0</parameter></ErrorEventPort></out_event_ports>");
    // The cast gives null both when there is no feature "e" and when it is of another kind, so the
    // one assertion below covers both before the pointer is used. The port names no distribution,
    // and the defaults are DistributionNone and a rate of 0.
    const auto* error = dynamic_cast<const ZarnErrorPort*>(withoutDistribution->featureByName("e"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->distribution, DistributionNone);
    EXPECT_EQ(error->rate, 0.0);
    EXPECT_TRUE(error->nonblocking);

    // The port element is left open on purpose: each use adds its own flags and then the end tags.
    const std::string port = "<out_data_ports><OutDataPort><name>d</name><data_type type='Int'/>";
    EXPECT_EQ(thrownMessage<ZarnXmlException>([&] {
                  type("<category>8</category>" + port +
                       "<observable>True</observable><alarm>True</alarm></OutDataPort></out_data_ports>");
              }),
              "Error while parsing: feature d declaration (Xml encoded invalid zarn.observable and alarm are mutual "
              "exclusive.)");
    // The alarm flag is required even where observable is False, so leaving it out does not count
    // as False.
    EXPECT_EQ(thrownMessage<ZarnXmlException>([&] {
                  type("<category>8</category>" + port + "<observable>False</observable></OutDataPort></out_data_ports>");
              }),
              "Error while parsing: data port declarations need info about alarm (Expected child node 'alarm' missing "
              "from 'OutDataPort')");
    EXPECT_EQ(thrownMessage<ZarnXmlException>([&] { type(""); }),
              "Error while parsing: type declarations need a category (Expected child node 'category' missing from "
              "'ComponentType')");
}

TEST_F(ComponentReadersTest, ImplementationNames) {
    // The name is split at its dots: T is the type, "a" the implementation, and ".b" is dropped
    // from both names. The call needs this-> because the local variable hides the method of the
    // same name.
    const auto implementation = this->implementation(implementationElement("T.a.b"));
    EXPECT_EQ(implementation->name, "a");
    EXPECT_EQ(implementation->qualifiedName(), "T.a");
    // The part before the dot is empty, which is still looked up as a type name. That is why the
    // message has two spaces after "type".
    EXPECT_EQ(thrownMessage<ZarnXmlException>([&] { this->implementation(implementationElement(".impl")); }),
              "Error while parsing:  (Xml encoded invalid zarn.Unknown type  not found in package.)");
    EXPECT_EQ(thrownMessage<ZarnXmlException>([&] { this->implementation(implementationElement("U.impl")); }),
              "Error while parsing:  (Xml encoded invalid zarn.Unknown type U not found in package.)");
}

TEST_F(ComponentReadersTest, TriggerBesideTheLabelIsNotRead) {
    // The trigger stands next to the label, not inside it. It is passed over without an error, and
    // the transition is kept with a null trigger.
    const auto implementation = this->implementation(
        implementationElement("T.i", oneMode, transition("", "<trigger>p</trigger>")));
    ASSERT_EQ(implementation->transitions.size(), 1u);
    EXPECT_EQ(implementation->transitions[0]->trigger, nullptr);
}

TEST_F(ComponentReadersTest, MalformedImplementations) {
    // Ends before the end tags of Mode and modes, so each case can add its own clauses, or none,
    // before closing them. The invariant itself is valid, which moves the failure on to the
    // clauses.
    const std::string invariantMode = "<modes><Mode><name>m</name><type>0</type><invariant type='BooleanTreeNode'>" +
                                      boolTrue + "</invariant>";
    // Pairs of an element and the message it must give, without the common start that the loop
    // adds. A message beginning with a space has no text of its own before the parenthesis. Where
    // a case breaks off its lists early, the reader must fail at the faulty item before it asks
    // for what would follow.
    const std::pair<std::string, std::string> cases[] = {
        {implementationElement("T.i", "<modes/>"), " (Expected child node 'Mode' missing from 'modes')"},
        {implementationElement("T.i", ""), "Implementations require modes (Expected child node 'modes' missing from "
                                           "'ComponentImplementation')"},
        {implementationElement("T.i", "<modes><Mode><name>m</name><type>0</type><invariant type='NumberTreeNode'>"
                                      "<node_type>1</node_type><number>1</number></invariant><clauses/></Mode></modes>"),
         "Invariant is not of type BOOL (Xml encoded invalid zarn.)"},
        {implementationElement("T.i", invariantMode + "</Mode></modes>"),
         "Mode invariant was not properly preprocessed (Expected child node 'clauses' missing from 'Mode')"},
        {implementationElement("T.i", invariantMode + "<clauses><Clause/></clauses></Mode></modes>"),
         "Invariant clause has no children, needs condition or linear expressions (Xml encoded invalid zarn.)"},
        {implementationElement("T.i", invariantMode +
                                          "<clauses><Clause><cond type='NumberTreeNode'><node_type>1</node_type>"
                                          "<number>1</number></cond></Clause></clauses></Mode></modes>"),
         "Clause condition is not of type BOOL (Xml encoded invalid zarn.)"},
        {implementationElement("T.i", oneMode, transition("<guard type='BooleanTreeNode'>" + boolTrue + "</guard>")),
         "Target guard was not properly preprocessed (Expected child node 'clauses' missing from 'label')"},
        {implementationElement("T.i", oneMode, ""),
         "We expect a list of transitions (Expected child node 'normal_mode_transitions' missing from "
         "'ComponentImplementation')"},
        {implementationElement("T.i", oneMode, "<normal_mode_transitions/>",
                               "<data_port_connections/><event_port_connections/><flows><Flow>"
                               "<left type='IdentifierTreeNode'/><right type='IdentifierTreeNode'/></Flow></flows>"),
         "flow requires expression (Expected child node 'expression' missing from 'Flow')"},
        {implementationElement(
             "T.i", oneMode, "<normal_mode_transitions/>",
             "<data_port_connections><PortConnection><source_port>a</source_port><target_port>b</target_port>"
             "<passive>yes</passive></PortConnection></data_port_connections>"),
         "Passive specifier must be boolean (Unexpected value:\n\tExpected: Either True or False .\n\tFound: yes)"},
        {implementationElement("T.i", oneMode, "<normal_mode_transitions/>",
                               "<data_port_connections/><event_port_connections/><flows/><non_data_subcomponents>"
                               "<NonDataSubcomponent><name>s</name><implementation_ref>T</implementation_ref>"
                               "<accesses/><running_on/></NonDataSubcomponent></non_data_subcomponents>"),
         "subcomponent needs a list of stored in bindings (Expected child node 'stored_in' missing from "
         "'NonDataSubcomponent')"},
    };
    // The element is added to the trace because the cases have no names: a failing check then
    // prints the XML it was reading. Missing children, invalid content and unexpected values are
    // all expected as ZarnXmlException, so the message is what tells them apart.
    for (const auto& [element, message] : cases) {
        SCOPED_TRACE(element);
        EXPECT_EQ(thrownMessage<ZarnXmlException>([&] { implementation(element); }), "Error while parsing: " + message);
    }
}

}  // namespace
