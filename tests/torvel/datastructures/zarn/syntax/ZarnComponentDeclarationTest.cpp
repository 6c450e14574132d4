/*
 * Checks the words, printed forms and default values of component categories, ports, component
 * declarations and connections. Most tests build an object directly and compare its printed text
 * character by character, so spacing and the order of parts are fixed here as well. Ports and
 * references are passed as raw pointers, and the declaration tests verify through a destruction
 * counter that each port is deleted once. Tests on data ports run for all eight value types,
 * because a missing default is created according to the type.
 */
#include "torvel/datastructures/zarn/syntax/ZarnComponentCategory.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include "ModelTestParts.h"
#include "ValueTypeList.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace torvel;
using testparts::CountedPort;
using testsupport::printed;
using testsupport::thrownMessage;

namespace {

TEST(ZarnComponentCategoryTest, NamesOfTheModelFileAndPrintedWords) {
    struct Row {
        const char* name;
        ZarnComponentCategory category;
        int number;
        const char* printed;
    };
    // Each row ties the name read from a model file to the enumerator, its number and the printed
    // word. The two words differ only for the thread group, so printed text cannot always be read
    // back as a name.
    const Row rows[] = {
        {"bus", CategoryBus, 0, "bus"},
        {"data", CategoryData, 1, "data"},
        {"device", CategoryDevice, 2, "device"},
        {"memory", CategoryMemory, 3, "memory"},
        {"process", CategoryProcess, 4, "process"},
        {"processor", CategoryProcessor, 5, "processor"},
        {"system", CategorySystem, 6, "system"},
        {"thread", CategoryThread, 7, "thread"},
        {"thread group", CategoryThreadGroup, 8, "threadGroup"},
    };
    // Fails when a name is added without a matching row here.
    EXPECT_EQ(ZarnComponentCategoryNames.size(), 9u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(componentCategory(row.name), row.category);
        EXPECT_EQ(static_cast<int>(row.category), row.number);
        EXPECT_EQ(printed(row.category), row.printed);
    }
    // The first number past the last category prints as nothing and does not throw.
    EXPECT_EQ(printed(static_cast<ZarnComponentCategory>(9)), "");
}

TEST(ZarnComponentCategoryTest, UnknownNameIsNamedInTheError) {
    // The printed word of category 8 is not a name of the model file.
    EXPECT_EQ(thrownMessage<std::out_of_range>([] { componentCategory("threadGroup"); }),
              "Unknown component category threadGroup");
    EXPECT_EQ(thrownMessage<std::out_of_range>([] { componentCategory(""); }),
              "Unknown component category ");
}

TEST(PortEnumerationTest, DirectionsAndTags) {
    EXPECT_EQ(portDirection("in"), PortIn);
    EXPECT_EQ(portDirection("out"), PortOut);
    // Names are matched with regard to case, and the error repeats the rejected text.
    EXPECT_EQ(thrownMessage<std::invalid_argument>([] { portDirection("IN"); }),
              "Cannot convert IN to a port direction");

    EXPECT_EQ(printed(PortIn), "in");
    EXPECT_EQ(printed(PortOut), "out");
    EXPECT_EQ(printed(static_cast<PortDirection>(2)), "");
    EXPECT_EQ(printed(PortTagNone), "");
    // The printed tag brings its own leading space, which explains the two spaces before it in the
    // port texts further down.
    EXPECT_EQ(printed(PortTagAlarm), " alarm");
    EXPECT_EQ(printed(PortTagObservable), " observable");
    EXPECT_EQ(printed(static_cast<PortTag>(3)), "");
}

TEST(ZarnPortTest, PrintedForms) {
    const ZarnEventPort event(12, "p", PortIn, true);
    const ZarnEventPort blocking(3, "q", PortOut, false);
    // Error ports differ from plain event ports by the word error and by an occurrence clause that
    // names the distribution and its rate.
    const ZarnErrorPort error(13, "e", PortOut, false, DistributionPoisson, 0.5);
    const ZarnErrorPort errorNonblocking(4, "f", PortIn, true, DistributionPoisson, 2.0);
    // Without a distribution the rate is not shown.
    const ZarnErrorPort noDistribution(7, "g", PortOut, false, DistributionNone, 0.5);
    // The port is given a newly allocated default value, which the test does not delete itself.
    const TypedZarnDataPort<ZarnInt> observable(14, "d", PortOut, new TypedZarnValue<ZarnInt>(3),
                                                PortTagObservable);
    const TypedZarnDataPort<ZarnBool> alarm(15, "a", PortIn, new TypedZarnValue<ZarnBool>(true),
                                            PortTagAlarm);
    const TypedZarnDataPort<ZarnReal> plain(16, "r", PortIn, new TypedZarnValue<ZarnReal>(-0.25),
                                            PortTagNone);

    EXPECT_EQ(printed(event), "p : in event port nonblocking; --12");
    EXPECT_EQ(printed(blocking), "q : out event port; --3");
    EXPECT_EQ(printed(error), "e : out error event port occurrence poisson 0.5; --13");
    EXPECT_EQ(printed(errorNonblocking), "f : in error event port nonblocking occurrence poisson 2; --4");
    EXPECT_EQ(printed(noDistribution), "g : out error event port; --7");
    // One space follows the default value and another comes with the tag, hence "3  observable".
    // Without a tag only the first remains, as in "-0.25 ;".
    EXPECT_EQ(printed(observable), "d : out data port int default 3  observable; --14");
    EXPECT_EQ(printed(alarm), "a : in data port bool default 1  alarm; --15");
    EXPECT_EQ(printed(plain), "r : in data port real default -0.25 ; --16");

    EXPECT_TRUE(event.event());
    EXPECT_TRUE(error.event());
    EXPECT_FALSE(observable.event());
    // The qualified name reads the member of that particular base class.
    EXPECT_EQ(observable.ZarnIdentifier::name, "d");
}

TEST(ZarnPortTest, IdIsPrintedInDecimalWhateverTheStreamBase) {
    const ZarnEventPort event(26, "p", PortIn, false);
    std::ostringstream text;
    // A port that printed its id with the caller's base would end in 1a here, since 26 is 1a in
    // hexadecimal.
    text << std::hex;
    event.printZarn(text);
    EXPECT_EQ(text.str(), "p : in event port; --26");
}

// The fixture holds no state and exists only to carry the type parameter, so that each value type
// gets its own run.
template <class T>
class TypedZarnDataPortTest : public ::testing::Test {};
TYPED_TEST_SUITE(TypedZarnDataPortTest, testparts::AllValueTypes);

TYPED_TEST(TypedZarnDataPortTest, MakesTheTypeDefaultWhenNoneIsGiven) {
    // Null stands for "no default given", and the port then has to create a value itself.
    const TypedZarnDataPort<TypeParam> port(1, "v", PortIn, nullptr, PortTagNone);
    ASSERT_NE(port.typedDefaultValue(), nullptr);
    EXPECT_EQ(port.typedDefault, port.typedDefaultValue());
    // Both members must refer to one object, seen once through its own type and once through the
    // base class. Two separate values could drift apart.
    EXPECT_EQ(port.defaultValue, static_cast<ZarnValue*>(port.typedDefault));
    // The constant is first converted to the raw type of the value, so that the comparison also
    // works where the constant has another type, for instance for enum texts.
    EXPECT_EQ(port.typedDefault->value(), typename TypeParam::AssociatedDataType(TypeParam::DefaultValue));
    EXPECT_EQ(port.type(), TypeParam::tag);
    EXPECT_FALSE(port.event());
}

TEST(TypedZarnDataPortDefaultTest, DefaultsPrintAsTheirType) {
    // The argument carries only a type, which lets one generic lambda build a port for each of the
    // eight types.
    const auto text = [](auto type) {
        using T = typename decltype(type)::type;
        return printed(TypedZarnDataPort<T>(1, "v", PortIn, nullptr, PortTagNone));
    };
    EXPECT_EQ(text(ZarnType<ZarnBool>{}), "v : in data port bool default 0 ; --1");
    EXPECT_EQ(text(ZarnType<ZarnReal>{}), "v : in data port real default 0 ; --1");
    EXPECT_EQ(text(ZarnType<ZarnInt>{}), "v : in data port int default 0 ; --1");
    EXPECT_EQ(text(ZarnType<ZarnContinuous>{}), "v : in data port continuous default 0 ; --1");
    EXPECT_EQ(text(ZarnType<ZarnClock>{}), "v : in data port clock default 0 ; --1");
    // The enum default is an empty text, so the space before it and the one after it stand side by
    // side.
    EXPECT_EQ(text(ZarnType<ZarnEnum>{}), "v : in data port enum default  ; --1");
    EXPECT_EQ(text(ZarnType<ZarnInterval>{}), "v : in data port interval default 0 ; --1");
    // The mode default is a null pointer, which prints as a word and is not dereferenced.
    EXPECT_EQ(text(ZarnType<ZarnModeVal>{}), "v : in data port mode default (null) ; --1");
}

TEST(ZarnComponentDeclarationTest, PrintsPortsInNameOrder) {
    // The ports are given as tick, reading, fail with ids 3, 1, 2. The expected order fail,
    // reading, tick follows neither the given order nor the ids, so only sorting by name satisfies
    // it.
    const ZarnComponentDeclaration declaration(
        "Sensor", CategoryDevice,
        {new ZarnEventPort(3, "tick", PortIn, false),
         new TypedZarnDataPort<ZarnReal>(1, "reading", PortOut, nullptr, PortTagNone),
         new ZarnErrorPort(2, "fail", PortOut, false, DistributionPoisson, 0.01)});
    EXPECT_EQ(printed(declaration),
              "device Sensor\n"
              "\tfeatures\n"
              "\t\tfail : out error event port occurrence poisson 0.01; --2\n"
              "\t\treading : out data port real default 0 ; --1\n"
              "\t\ttick : in event port; --3\n"
              "end Sensor;\n");
    // Lookup by name returns the port itself, and an unknown name throws with that name in the
    // message.
    EXPECT_EQ(declaration.featureByName("tick")->id, 3u);
    EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { declaration.featureByName("tock"); }),
              "Unknown feature name tock");
}

TEST(ZarnComponentDeclarationTest, WithoutPortsHasNoFeaturesLine) {
    const ZarnComponentDeclaration declaration("Cpu", CategoryProcessor, {});
    EXPECT_EQ(printed(declaration), "processor Cpu\nend Cpu;\n");
}

TEST(ZarnComponentDeclarationTest, KeepsTheFirstPortOfANameAndDropsTheOthers) {
    // Declared outside the block so that the counter outlives the ports that write to it when they
    // are destroyed.
    int destroyed = 0;
    testsupport::LogCapture log("root.syntax");
    {
        const ZarnComponentDeclaration declaration(
            "T", CategorySystem,
            {new CountedPort(1, "p", &destroyed), new CountedPort(2, "q", &destroyed),
             new CountedPort(3, "p", &destroyed)});
        // Only the second p, with id 3, is deleted, and this happens while the declaration is
        // being built, not when it dies.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(declaration.features.size(), 2u);
        EXPECT_EQ(declaration.featureByName("p")->id, 1u);
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "WARN Dropped port p of component type T: an earlier port has the same name"});
    }
    // The two kept ports die with the declaration. One plus two makes three, so no port is leaked
    // or deleted twice.
    EXPECT_EQ(destroyed, 3);
}

TEST(ZarnConnectionTest, PrintedForms) {
    const ZarnConnection event(new ZarnReference("a.out1"), new ZarnReference("b.in1"), true,
                               {"m1", "m2"}, false);
    const ZarnConnection data(new ZarnReference("x"), new ZarnReference("sub.y"), false, {}, true);
    // The mode list appears only when it is not empty, and the passive flag leaves no trace in the
    // text, so it is checked separately.
    EXPECT_EQ(printed(event), "event port a.out1 -> b.in1 in modes (m1, m2);");
    EXPECT_EQ(printed(data), "data port x -> sub.y;");
    EXPECT_TRUE(data.passive);
    EXPECT_FALSE(data.isEvent);
    // For a dotted reference, head is the part before the dot: "sub" from "sub.y".
    EXPECT_EQ(data.target->head, "sub");
}

}  // namespace
