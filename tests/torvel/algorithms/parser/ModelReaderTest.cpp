/*
 * Reads whole models through readModel and compares the resulting object graph, or the text of the
 * exception, with literal expectations. One fixture reads the stored plant model afresh for each
 * of its tests and keeps plain pointers into the specification it holds. The other writes small
 * documents to a file and returns either the model or the error message. Many models are read in
 * this process, so ids are compared with the first one of their kind and not with fixed numbers.
 */
#include "LocalFiles.h"
#include "ModelFiles.h"

#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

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
using parsertest::LocalFiles;
using parsertest::modelPath;
using parsertest::readModel;
using testsupport::LogCapture;
using testsupport::thrownMessage;

using Names = std::vector<std::string>;

// Renders a tree as text, so that a test can compare a variable or an expression with one string
// and need not walk its nodes.
std::string printed(const ZarnExpressionTree& tree) {
    std::ostringstream text;
    tree.printExpression(text);
    return text.str();
}

// Evaluates a constant tree as the type T the test expects. The cast is to a reference, so a tree
// of another type throws std::bad_cast and fails the test. The pointer is dereferenced first and
// must not be null.
template <class T>
typename T::AssociatedDataType valueOf(const ZarnExpressionTree* tree) {
    return dynamic_cast<const TypedZarnExpressionTree<T>&>(*tree).evaluateDirect();
}

// The plant of plant.xml, read under a log capture.
class PlantModelTest : public testing::Test {
protected:
    // A package or implementation missing from the model makes at() throw here, which fails the
    // test before its body runs. The bodies can therefore use the four pointers without checking
    // them.
    void SetUp() override {
        mSpecification = readModel(modelPath("plant.xml"));
        mDevices = mSpecification->packages.at("Devices");
        mPlantPackage = mSpecification->packages.at("Plant");
        mSensor = mDevices->publicImplementations.at("Sensor.impl");
        mPlant = mPlantPackage->publicImplementations.at("Plant.impl");
    }

    // Built together with the fixture, before SetUp reads the model, so the warnings of that read
    // are captured. A capture created inside a test body would come too late.
    LogCapture mLog{"root.zarnxml"};
    std::unique_ptr<ZarnSpecification> mSpecification;
    // These four point into mSpecification and own nothing. They are valid only as long as the
    // specification is held, so a test must not reset or move it.
    const ZarnPackage* mDevices = nullptr;
    const ZarnPackage* mPlantPackage = nullptr;
    const ZarnComponentImplementation* mSensor = nullptr;
    const ZarnComponentImplementation* mPlant = nullptr;
};

TEST_F(PlantModelTest, PortsInUnusualListsAndDistributions) {
    // The first warning belongs with the checks on fault further down: its distribution comes out
    // as Poisson although the file gives '2', and its rate is still 0.5.
    EXPECT_EQ(mLog.lines(), (Names{"WARN [Incomplete parser warning:] Errorport - distribution '2' ignored, "
                                   "assuming poisson.",
                                   "WARN [Incomplete parser warning:] Unknown port tag 'InEventPort' ignored."}));
    const ZarnComponentDeclaration* sensor = mSensor->declaration;
    EXPECT_EQ(sensor->category, CategoryDevice);
    // Iterating over features yields the names in alphabetical order, not in the order of the
    // file. That is why the reading order is checked separately, through the ids.
    Names names;
    for (const auto& feature : sensor->features) {
        names.push_back(feature.first);
    }
    EXPECT_EQ(names, (Names{"alarm", "fault", "level", "reset_cmd", "setpoint", "warning"}));

    // Numbered in document order: the lists in their order, the ports in theirs.
    const unsigned int first = sensor->features.at("setpoint")->id;
    // Only the distance from setpoint is fixed. If setpoint had id 40, fault would have to be 41,
    // reset_cmd 42 and warning 45. A port that also drew an id in between would shift the ones
    // after it.
    const Names readingOrder = {"setpoint", "fault", "reset_cmd", "alarm", "level", "warning"};
    for (unsigned int i = 0; i < readingOrder.size(); ++i) {
        EXPECT_EQ(sensor->features.at(readingOrder[i])->id, first + i) << readingOrder[i];
    }

    const auto* fault = dynamic_cast<const ZarnErrorPort*>(sensor->features.at("fault"));
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->direction, PortOut);
    EXPECT_FALSE(fault->nonblocking);
    EXPECT_EQ(fault->distribution, DistributionPoisson);
    EXPECT_DOUBLE_EQ(fault->rate, 0.5);

    const auto* reset = dynamic_cast<const ZarnEventPort*>(sensor->features.at("reset_cmd"));
    ASSERT_NE(reset, nullptr);
    // The cast to ZarnEventPort above does not by itself rule out an error port, so this second
    // cast shows that reset_cmd is a plain event port.
    EXPECT_EQ(dynamic_cast<const ZarnErrorPort*>(reset), nullptr);
    EXPECT_EQ(reset->direction, PortIn);
    EXPECT_FALSE(reset->nonblocking);  // in ports block whatever the file says
    const auto* alarm = dynamic_cast<const ZarnEventPort*>(sensor->features.at("alarm"));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->direction, PortOut);
    EXPECT_TRUE(alarm->nonblocking);

    // The cast succeeds only for a port of exactly this value type, so it checks the data type as
    // well as giving access to typedDefault.
    const auto* setpoint = dynamic_cast<const TypedZarnDataPort<ZarnReal>*>(sensor->features.at("setpoint"));
    ASSERT_NE(setpoint, nullptr);
    EXPECT_EQ(setpoint->direction, PortIn);
    EXPECT_EQ(setpoint->tag, PortTagNone);
    EXPECT_DOUBLE_EQ(setpoint->typedDefault->value(), 1.5);
    const auto* level = dynamic_cast<const TypedZarnDataPort<ZarnInt>*>(sensor->features.at("level"));
    ASSERT_NE(level, nullptr);  // its data type is a reference
    EXPECT_EQ(level->tag, PortTagObservable);
    const auto* warning = dynamic_cast<const TypedZarnDataPort<ZarnBool>*>(sensor->features.at("warning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->tag, PortTagAlarm);
}

TEST_F(PlantModelTest, ModeTypesAndIdsInDocumentOrder) {
    // Listed in document order, which the ids must follow: idle sets the base, so running has to
    // be first + 3 and odd first + 4. Two modes, broken and odd, end up with the type ERROR.
    const std::pair<std::string, ZarnModeType> modes[] = {
        {"idle", INITIAL}, {"waking", ACTIVATION}, {"broken", ERROR}, {"running", NORMAL}, {"odd", ERROR}};
    const unsigned int first = mSensor->modes.at("idle")->id;
    unsigned int id = first;
    for (const auto& [name, type] : modes) {
        const ZarnMode* mode = mSensor->modes.at(name);
        EXPECT_EQ(mode->type, type) << name;
        // The increment takes effect after the comparison, so the first round compares idle with
        // its own id and the later ones expect one more each time.
        EXPECT_EQ(mode->id, id++) << name;
    }
    EXPECT_EQ(mSensor->modes.size(), 5u);
}

TEST_F(PlantModelTest, NormalTransitionsTakeTheLowerIds) {
    ASSERT_EQ(mSensor->transitions.size(), 2u);
    ASSERT_EQ(mSensor->reactivationTransitions.size(), 1u);
    // Normal and reactivation transitions live in separate lists but share one sequence of ids.
    // With the two normal ones at first and first + 1, the reactivation transition has to be first
    // + 2.
    const unsigned int first = mSensor->transitions[0]->id;
    EXPECT_EQ(mSensor->transitions[1]->id, first + 1);
    EXPECT_EQ(mSensor->reactivationTransitions[0]->id, first + 2);

    const ZarnTransition* reactivation = mSensor->reactivationTransitions[0];
    EXPECT_EQ(reactivation->source, "broken");
    EXPECT_EQ(reactivation->target, "idle");
    EXPECT_EQ(reactivation->trigger, nullptr);
    EXPECT_EQ(reactivation->guard, nullptr);
    EXPECT_TRUE(reactivation->effects.empty());

    const ZarnTransition* start = mSensor->transitions[0];
    ASSERT_NE(start->trigger, nullptr);
    // A name without a dot is kept whole in rest. A dotted one is split, as the connection test
    // shows for s1.level, where head is s1 and rest is level.
    EXPECT_FALSE(start->trigger->dotted);
    EXPECT_EQ(start->trigger->rest, "reset_cmd");
    ASSERT_NE(start->guard, nullptr);
    EXPECT_EQ(start->guard->expression->type(), ZarnBoolTag);
    ASSERT_EQ(start->guard->clauses.size(), 1u);
    // The guard is held both as an expression and as clauses. This boolean guard fills the
    // condition of its clause and leaves the linear expressions empty. The invariant of running is
    // the opposite case: no condition and one linear expression.
    EXPECT_NE(start->guard->clauses[0]->condition, nullptr);
    EXPECT_TRUE(start->guard->clauses[0]->expressions.empty());

    const ZarnTransition* failure = mSensor->transitions[1];
    ASSERT_EQ(failure->effects.size(), 1u);
    EXPECT_EQ(printed(*failure->effects[0]->variable), "count");
    EXPECT_EQ(valueOf<ZarnInt>(failure->effects[0]->expression), 0);
}

TEST_F(PlantModelTest, InvariantsAndTrajectories) {
    const ZarnMode* running = mSensor->modes.at("running");
    ASSERT_NE(running->invariant, nullptr);
    ASSERT_EQ(running->invariant->clauses.size(), 1u);
    const Clause* clause = running->invariant->clauses[0];
    EXPECT_EQ(clause->condition, nullptr);
    ASSERT_EQ(clause->expressions.size(), 1u);
    // The constraint reads 1 * x <= 5. It is stored as a single term with factor 1 over x, the
    // operator LessOrEqual and the constant 5.
    const LinExp* constraint = clause->expressions[0];
    EXPECT_EQ(constraint->operatorType, LessOrEqual);
    EXPECT_EQ(valueOf<ZarnInt>(constraint->constant), 5);
    ASSERT_EQ(constraint->terms.size(), 1u);
    const Term& term = constraint->terms[0];
    EXPECT_EQ(valueOf<ZarnInt>(term.factor), 1);
    EXPECT_EQ(printed(*term.value), "x");
    EXPECT_EQ(printed(*term.rate), "x");
    EXPECT_NE(term.value, term.rate);  // the rate is a copy of its own

    ASSERT_EQ(running->trajectories.size(), 1u);
    const ZarnTrajectoryEquation* equation = running->trajectories[0];
    // The type of the equation is that of its rate, the integer 2, and not that of its variable:
    // heat is a continuous element, as FlowsAndDataElements checks.
    EXPECT_EQ(equation->type(), ZarnIntTag);
    EXPECT_EQ(printed(*equation->variable()), "heat");
    EXPECT_EQ(valueOf<ZarnInt>(equation->rhs()), 2);

    // The two absences look different: a mode without an invariant has a null pointer, which must
    // be checked before use, while a mode without trajectories has an empty list that can be
    // iterated as it is.
    const ZarnMode* idle = mSensor->modes.at("idle");
    EXPECT_EQ(idle->invariant, nullptr);
    EXPECT_TRUE(idle->trajectories.empty());
}

TEST_F(PlantModelTest, FlowsAndDataElements) {
    ASSERT_EQ(mSensor->flows.size(), 1u);
    EXPECT_EQ(printed(*mSensor->flows[0]->variable), "level");
    EXPECT_EQ(printed(*mSensor->flows[0]->expression), "count");
    EXPECT_EQ(mSensor->flows[0]->modes, (Names{"running", "odd"}));

    // x, heat, count and the implicit mode element.
    EXPECT_EQ(mSensor->dataSubcomponents.size(), 4u);
    // The three elements cover different kinds: x is a clock, heat is continuous with the default
    // 20.0, and count is an observable integer with the default 3 that is tied to the mode
    // running.
    const ZarnDataSubcomponent* x = mSensor->dataSubcomponents.at("x");
    EXPECT_TRUE(x->isClock());
    EXPECT_FALSE(x->observable);
    EXPECT_TRUE(x->inModes.empty());
    const ZarnDataSubcomponent* heat = mSensor->dataSubcomponents.at("heat");
    EXPECT_EQ(heat->type(), ZarnContinuousTag);
    EXPECT_DOUBLE_EQ(valueOf<ZarnContinuous>(heat->defaultValue()), 20.0);
    const ZarnDataSubcomponent* count = mSensor->dataSubcomponents.at("count");
    EXPECT_EQ(count->type(), ZarnIntTag);
    EXPECT_TRUE(count->observable);
    EXPECT_EQ(count->inModes, Names{"running"});
    EXPECT_EQ(valueOf<ZarnInt>(count->defaultValue()), 3);
}

TEST_F(PlantModelTest, ConnectionsDataFirst) {
    ASSERT_EQ(mPlant->connections.size(), 2u);
    // Data connections are stored ahead of event connections, so the fixed indexes 0 and 1 pick
    // one of each kind. The source s1.level names a port of a subcomponent and is dotted; the
    // target shown has no dot and an unused head.
    const ZarnConnection* data = mPlant->connections[0];
    EXPECT_FALSE(data->isEvent);
    EXPECT_FALSE(data->passive);
    EXPECT_TRUE(data->source->dotted);
    EXPECT_EQ(data->source->head, "s1");
    EXPECT_EQ(data->source->rest, "level");
    EXPECT_FALSE(data->target->dotted);
    EXPECT_EQ(data->target->rest, "shown");
    EXPECT_EQ(data->inModes, Names{"on"});
    const ZarnConnection* event = mPlant->connections[1];
    EXPECT_TRUE(event->isEvent);
    EXPECT_TRUE(event->passive);
    EXPECT_TRUE(event->inModes.empty());
}

TEST_F(PlantModelTest, SubcomponentsBindingsAndRoot) {
    const ZarnSubComponent* s1 = mPlant->subcomponents.at("s1");
    // Copied into pairs so that the whole list is compared in one step, including its order and
    // the number of entries.
    std::vector<std::pair<ZarnBinding::Type, std::string>> bindings;
    for (const ZarnBinding& binding : s1->bindings) {
        bindings.emplace_back(binding.type, binding.boundTo);
    }
    // The file lists stored_in, running_on, accesses; bindings keep the kinds' order.
    EXPECT_EQ(bindings, (std::vector<std::pair<ZarnBinding::Type, std::string>>{{ZarnBinding::Accesses, "b1"},
                                                                               {ZarnBinding::Accesses, "b2"},
                                                                               {ZarnBinding::RunningOn, "cpu"},
                                                                               {ZarnBinding::StoredIn, "mem"}}));
    EXPECT_EQ(s1->inModes, Names{"on"});
    EXPECT_EQ(s1->specifier, "Devices::Sensor.impl");
    // The specifier names another package, and the resolved pointer is the very object found in
    // Devices. Since s2 points to it as well, subcomponents share an implementation and do not get
    // copies of it.
    EXPECT_EQ(s1->implementation, mSensor);
    const ZarnSubComponent* s2 = mPlant->subcomponents.at("s2");
    EXPECT_TRUE(s2->bindings.empty());
    EXPECT_EQ(s2->implementation, mSensor);
    const ZarnSubComponent* b1 = mPlant->subcomponents.at("b1");
    EXPECT_EQ(b1->implementation, mPlantPackage->publicImplementations.at("Bus.impl"));
    // Subcomponents are numbered one after another: s1, s2, then b1. As with ports and modes, only
    // the distance from the first one is checked.
    EXPECT_EQ(s2->id, s1->id + 1);
    EXPECT_EQ(b1->id, s1->id + 2);

    // Sensor.impl and Bus.impl are implementations of subcomponents of the plant, so Plant.impl
    // remains as the single candidate.
    EXPECT_EQ(mSpecification->findRootCandidates(), std::set<const ZarnComponentImplementation*>{mPlant});
}

TEST(ModelReaderTest, MissingOptionalListsAreEmpty) {
    const auto specification = readModel(modelPath("missing_lists.xml"));
    const ZarnPackage* pumps = specification->packages.at("Pumps");
    EXPECT_EQ(pumps->publicDeclarations.size(), 1u);
    EXPECT_TRUE(pumps->publicImplementations.empty());
    // The declaration is in the public part and its implementation in the private one, so each map
    // has to be asked separately.
    const ZarnComponentImplementation* pump = pumps->privateImplementations.at("Pump.impl");
    const ZarnMode* on = pump->modes.at("on");
    // The mode keeps its invariant although it has no trajectories: one list being absent does not
    // make the reader drop its neighbours.
    ASSERT_NE(on->invariant, nullptr);
    EXPECT_TRUE(on->trajectories.empty());
}

// Models that cannot be read end in the reader's exceptions, which the
// driver reports, whatever part of the reader or the syntax classes refused
// them; nothing read before is kept (the sanitizers see every leak).
TEST(ModelReaderTest, MalformedModelsAreRefused) {
    // Messages end with the kind of failure in parentheses, and this is the ending shared by most
    // of the cases. The category case ends differently: code 9 lies just above the range 0 to 8
    // and is reported as an unexpected value, with what was expected and found.
    const std::string corrupted = " (Xml encoded invalid zarn.)";
    // Pairs of a stored file and the message without its common prefix, which the loop adds. To
    // cover another refusal, add the file and its text here.
    const std::pair<std::string, std::string> cases[] = {
        {"implementation_name_without_dot.xml",
         "Implementation name Tank does not have the form <type>.<implementation>" + corrupted},
        {"category_above_eight.xml",
         "Parsing type category of Tank (Unexpected value:\n\tExpected: A category code from 0 to 8 .\n\tFound: 9)"},
        {"trajectory_on_bool_variable.xml",
         "Trajectory equation needs a continuous variable in element 'variable'" + corrupted},
        {"trajectory_rate_interval.xml",
         "Trajectory equation needs a constant rate of type int, real or continuous in element "
         "'trajectory_expression'" + corrupted},
        {"trajectory_rate_not_constant.xml",
         "Trajectory equation needs a constant rate of type int, real or continuous in element "
         "'trajectory_expression'" + corrupted},
        {"effect_refused_operands.xml", "Right hand side of assignment could not be built in element 'right'" + corrupted},
        {"flow_interval_literal.xml", "Right hand side of flow could not be built in element 'right'" + corrupted},
        {"linexp_constant_wrong_arity.xml",
         "Constant of linear constraint could not be built in element 'constant'" + corrupted},
        {"term_factor_refused.xml", "Factor of term could not be built in element 'factor'" + corrupted},
        {"linexp_not_a_comparison.xml",
         "Linear constraints need a comparison operator (codes 0 to 5), got code 6 in element 'LinExp'" + corrupted},
        {"error_port_zero_rate.xml", "Error port leak: Poisson numbers have to be positive" + corrupted},
        {"implementation_ref_dangling.xml",
         "Subcomponents cannot be resolved: No implementation with name Tank.valve in this package." + corrupted},
        {"implementation_ref_ambiguous.xml",
         "Subcomponents cannot be resolved: Declaration Tank has multiple implementations." + corrupted},
    };
    // Every file is read even if an earlier one gave the wrong message, because EXPECT_EQ does not
    // end the loop. The trace adds the file name to the failure, which the message alone would not
    // show.
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(thrownMessage<ZarnXmlException>([&] { readModel(modelPath(file)); }),
                  "Error while parsing: " + message);
    }
}

// Models written into files of their own for the document level.
class ModelDocumentTest : public testing::Test {
protected:
    // For documents that must be refused: gives the message of the exception the read ends with.
    // Each call overwrites the same model.xml, so one test can try many documents in turn.
    std::string read(const std::string& text) {
        return thrownMessage<ZarnXmlException>([&] { readModel(mFiles.write("model.xml", text)); });
    }
    // For documents that must be accepted. An exception is not caught here and fails the calling
    // test.
    std::unique_ptr<ZarnSpecification> model(const std::string& text) {
        return readModel(mFiles.write("model.xml", text));
    }

    // The fixture object is built anew for each test, and the directory with it, so no file is
    // left over from another test.
    const LocalFiles mFiles;
};

// Name and content are inserted as they are. The content may hold further elements, but a name
// with characters special to XML would have to be escaped by the caller.
std::string package(const std::string& name, const std::string& content = "") {
    return "<Package><name>" + name + "</name>" + content + "</Package>";
}

TEST_F(ModelDocumentTest, DocumentErrors) {
    EXPECT_EQ(thrownMessage<ZarnXmlException>([&] { readModel(mFiles.directory() + "/absent.xml"); }),
              "Error while parsing: Cannot read file: " + mFiles.directory() + "/absent.xml (Parser failed.)");
    // The position is that of the name in the wrong end tag. The two start tags take 20 and 10
    // characters and the opening of the end tag columns 31 and 32, so the name begins at column
    // 33.
    EXPECT_EQ(read("<CompileInformation><packages></CompileInformation>"),
              "Error while parsing: expected end of tag 'packages' at line 1, column 33 (Invalid xml.)");
    // The root of a model is compared with its prefix included, so a prefixed root is refused. The
    // property reader differs: it goes by the local name.
    EXPECT_EQ(read("<z:CompileInformation xmlns:z='urn:zarn'/>"),
              "Error while parsing:  (Unexpected node:\n\tExpected: CompileInformation .\n\tFound: "
              "z:CompileInformation)");
    EXPECT_EQ(read("<CompileInformation/>"), "Error while parsing: Found no packages (Xml encoded invalid zarn.)");
    // A list holding nothing but blanks and a comment counts as empty and gives the same error as
    // no list.
    EXPECT_EQ(read("<CompileInformation><packages> <!-- none --> </packages></CompileInformation>"),
              "Error while parsing: Found no packages (Xml encoded invalid zarn.)");
    // The package A before the unexpected element is valid, yet the whole document is refused.
    EXPECT_EQ(read("<CompileInformation><packages>" + package("A") + "<Library/></packages></CompileInformation>"),
              "Error while parsing:  (Unexpected node:\n\tExpected: Package .\n\tFound: Library)");
    EXPECT_EQ(read("<CompileInformation><packages><Package/></packages></CompileInformation>"),
              "Error while parsing:  (Expected child node 'name' missing from 'Package')");
    // The brackets are empty and still refused: the presence of an internal subset is enough,
    // whatever it declares.
    EXPECT_EQ(read("<!DOCTYPE CompileInformation []><CompileInformation/>"),
              "Error while parsing: A document type declaration with an internal subset is not supported: " +
                  mFiles.directory() + "/model.xml (Invalid xml.)");
}

// Generated, not stored: a million levels, 7 MB, refused after the first
// 1001 of them.
TEST_F(ModelDocumentTest, NestingIsLimitedWhileTheFileIsRead) {
    const std::size_t depth = 1000000;
    std::string text = "<CompileInformation>";
    // Each level costs 7 characters, 3 for its start tag and 4 for its end tag. Reserving about 7
    // MB at once avoids growing the string again and again.
    text.reserve(depth * 7);
    // Counting starts at 1 because the root is the first level: 999999 elements inside it make a
    // million levels.
    for (std::size_t level = 1; level < depth; ++level) {
        text += "<p>";
    }
    for (std::size_t level = 1; level < depth; ++level) {
        text += "</p>";
    }
    // The tags are balanced, so the document is well-formed and the depth is the one reason left
    // to refuse it.
    EXPECT_EQ(read(text + "</CompileInformation>"),
              "Error while parsing: XML elements nested deeper than 1000 levels (Xml encoded invalid zarn.)");
}

TEST_F(ModelDocumentTest, PackagesOfEveryList) {
    // Two packages lists with an unknown element between them: both are read and the unknown
    // element is passed over, as are the comment and the line breaks between A and B.
    const auto specification =
        model("<CompileInformation><packages>" + package("A") + "\n<!-- between -->\n" + package("B") +
              "</packages><other/><packages>" + package("C") + "</packages></CompileInformation>");
    Names names;
    for (const auto& entry : specification->packages) {
        names.push_back(entry.first);
        EXPECT_TRUE(entry.second->implementations().empty());
    }
    EXPECT_EQ(names, (Names{"A", "B", "C"}));
}

TEST_F(ModelDocumentTest, SubpackagesSeeTheTypesReadBeforeThem) {
    // Uses 8, the highest category code the reader accepts.
    const auto type = [](const std::string& name) {
        return "<types><ComponentType><name>" + name + "</name><category>8</category></ComponentType></types>";
    };
    // The smallest implementation these tests need: one mode, with the remaining lists present but
    // empty.
    const auto implementation = [](const std::string& name) {
        return "<implementations><ComponentImplementation><name>" + name +
               "</name><modes><Mode><name>m</name><type>0</type></Mode></modes><normal_mode_transitions/>"
               "<data_port_connections/><event_port_connections/><flows/><non_data_subcomponents/>"
               "<data_subcomponents/></ComponentImplementation></implementations>";
    };
    // Hidden.shown stands in the public part but implements Hidden, a type from the private part
    // that precedes it in the file. It resolves because that type has already been read.
    const auto specification = model(
        "<CompileInformation><packages>" +
        package("P", "<private_subpackage>" + type("Hidden") + implementation("Hidden.impl") +
                         "</private_subpackage><public_subpackage>" + type("Shown") + implementation("Hidden.shown") +
                         "</public_subpackage>") +
        "</packages></CompileInformation>");
    const ZarnPackage* p = specification->packages.at("P");
    EXPECT_EQ(p->privateDeclarations.count("Hidden"), 1u);
    EXPECT_EQ(p->privateImplementations.count("Hidden.impl"), 1u);
    EXPECT_EQ(p->publicDeclarations.count("Shown"), 1u);
    EXPECT_EQ(p->publicImplementations.count("Hidden.shown"), 1u);

    // The reverse case: Shown.impl comes in the private part while its type follows only in the
    // public part, so the type is still unknown when the implementation is read.
    EXPECT_EQ(read("<CompileInformation><packages>" +
                   package("P", "<private_subpackage>" + implementation("Shown.impl") +
                                    "</private_subpackage><public_subpackage>" + type("Shown") +
                                    "<implementations/></public_subpackage>") +
                   "</packages></CompileInformation>"),
              "Error while parsing:  (Xml encoded invalid zarn.Unknown type Shown not found in package.)");
}

}  // namespace
