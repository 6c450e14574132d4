/*
 * Checks data elements, bindings, subcomponents and whole component implementations, above all how
 * they print and which element survives when names clash. Implementations are built from a parts
 * structure of raw pointers by newImplementation, and from then on they own those parts. Each
 * implementation also receives a data element called mode that nobody has to pass in, so it shows
 * up in every printed implementation and in the element counts. Clashing names are resolved during
 * construction, where the loser is deleted and a warning is logged. This is the opposite of ports
 * in a declaration, where the first of a name is kept.
 */
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnBinding.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "LogCapture.h"
#include "ModelTestParts.h"
#include "ValueTypeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace torvel;
using testparts::ImplementationParts;
using testparts::newImplementation;
using testsupport::printed;

namespace {

// Int data element that counts its destructions.
class CountedDataElement : public TypedZarnDataSubcomponent<ZarnInt> {
public:
    // A null default makes the base class create the int default, so these elements need nothing
    // but a name and a counter.
    CountedDataElement(const std::string& name, int* destroyed)
        : TypedZarnDataSubcomponent(name, nullptr, {}, false), mDestroyed(destroyed) {}
    // Overriding a virtual destructor makes the count work even when the element is deleted
    // through a pointer to its base class.
    ~CountedDataElement() override { ++*mDestroyed; }

private:
    // Not owned. The counter must outlive the element, because the destructor writes to it.
    int* mDestroyed;
};

template <class T>
class TypedZarnDataSubcomponentTest : public ::testing::Test {};
TYPED_TEST_SUITE(TypedZarnDataSubcomponentTest, testparts::AllValueTypes);

TYPED_TEST(TypedZarnDataSubcomponentTest, MakesTheTypeDefaultWhenNoneIsGiven) {
    // A null default is passed on purpose, while the mode list and the observable flag have values
    // that differ from empty and false, so that a dropped argument would show.
    const TypedZarnDataSubcomponent<TypeParam> element("v", nullptr, {"on"}, true);
    ASSERT_NE(element.typedDefault, nullptr);
    // The accessor must return the same object as the typed member, not a second value.
    EXPECT_EQ(element.defaultValue(), static_cast<ZarnValue*>(element.typedDefault));
    EXPECT_EQ(element.typedDefault->value(), typename TypeParam::AssociatedDataType(TypeParam::DefaultValue));
    EXPECT_EQ(element.type(), TypeParam::tag);
    // Expected to be true for exactly one of the eight types, so a type that merely shares the raw
    // type of a clock, such as real, must answer false.
    EXPECT_EQ(element.isClock(), TypeParam::tag == ZarnClockTag);
    EXPECT_EQ(element.ZarnIdentifier::name, "v");
    EXPECT_EQ(element.inModes, std::vector<std::string>{"on"});
    EXPECT_TRUE(element.observable);
}

TEST(ZarnDataSubcomponentTest, PrintedForms) {
    EXPECT_EQ(printed(TypedZarnDataSubcomponent<ZarnInt>("x", nullptr, {}, false)), "x: data int default 0;");
    // The mode list and the observable flag are set here but do not appear in the printed text.
    EXPECT_EQ(printed(TypedZarnDataSubcomponent<ZarnReal>("level", new TypedZarnValue<ZarnReal>(2.5), {"on"}, true)),
              "level: data real default 2.5;");
    EXPECT_EQ(printed(TypedZarnDataSubcomponent<ZarnEnum>("colour", new TypedZarnValue<ZarnEnum>("red"), {}, false)),
              "colour: data enum default red;");
    EXPECT_EQ(printed(TypedZarnDataSubcomponent<ZarnModeVal>("mode", nullptr, {}, false)),
              "mode: data mode default (null);");
}

TEST(ZarnBindingTest, PrintedForms) {
    EXPECT_EQ(printed(ZarnBinding(ZarnBinding::Accesses, "bus1")), "accesses bus1");
    EXPECT_EQ(printed(ZarnBinding(ZarnBinding::StoredIn, "ram")), "stored in ram");
    EXPECT_EQ(printed(ZarnBinding(ZarnBinding::RunningOn, "cpu")), "running on cpu");
    // A type outside the enumeration prints no leading words, only the name of the target.
    EXPECT_EQ(printed(ZarnBinding(static_cast<ZarnBinding::Type>(3), "cpu")), "cpu");
}

TEST(ZarnSubComponentTest, SplitsTheSpecifier) {
    struct Row {
        const char* specifier;
        const char* package;
        const char* type;
        const char* implementation;
    };
    // The package ends at the first "::" and the type at the first dot after it, while the rest
    // belongs to the implementation. So "Lib::A.B::C" splits into Lib, A and B::C, where the
    // second "::" has no special meaning. Absent parts come back as empty strings.
    const Row rows[] = {
        {"Lib::Sensor.impl", "Lib", "Sensor", "impl"},
        {"Sensor.impl", "", "Sensor", "impl"},
        {"Sensor", "", "Sensor", ""},
        {"Lib::", "Lib", "", ""},
        {"A.B.C", "", "A", "B.C"},
        {"Lib::A.B::C", "Lib", "A", "B::C"},
        {"", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.specifier);
        // The specifier is split as plain text. No implementation is linked here, and names such
        // as "Lib::" with nothing behind them are accepted.
        const ZarnSubComponent subcomponent(1, "s", row.specifier, {}, {});
        EXPECT_EQ(subcomponent.compSpecifier(), std::make_tuple(std::string(row.package), std::string(row.type),
                                                                std::string(row.implementation)));
    }
}

TEST(ZarnSubComponentTest, PrintedForms) {
    const std::unique_ptr<ZarnComponentDeclaration> sensorType(
        new ZarnComponentDeclaration("Sensor", CategorySystem, {}));
    const std::unique_ptr<ZarnComponentDeclaration> controllerType(
        new ZarnComponentDeclaration("Ctrl", CategoryProcess, {}));
    // The implementations keep pointers to their declarations, which are therefore declared first
    // and destroyed last.
    const std::unique_ptr<ZarnComponentImplementation> sensor(newImplementation("impl", sensorType.get()));
    const std::unique_ptr<ZarnComponentImplementation> controller(newImplementation("impl", controllerType.get()));

    // Until an implementation is linked, a question mark takes the place of category and type, and
    // the specifier text is not printed.
    ZarnSubComponent s1(4, "s1", "Sensor.impl", {"on"}, {});
    EXPECT_EQ(printed(s1), "s1 : ?  in modes (on); --4");
    // The link is a borrowed pointer, and the smart pointer above remains the owner. Category and
    // qualified name can be printed from now on.
    s1.implementation = sensor.get();
    EXPECT_EQ(printed(s1), "s1 : system Sensor.impl in modes (on); --4");

    ZarnSubComponent s2(5, "s2", "Ctrl", {},
                        {ZarnBinding(ZarnBinding::RunningOn, "cpu"), ZarnBinding(ZarnBinding::Accesses, "bus")});
    // The specifier names only the type, yet the implementation name is printed too, because the
    // text comes from the linked object and not from the specifier.
    s2.implementation = controller.get();
    EXPECT_EQ(printed(s2), "s2 : process Ctrl.implrunning on cpuaccesses bus; --5");
    EXPECT_EQ(s2.bindings.size(), 2u);
}

TEST(ZarnComponentImplementationTest, WithNothingButItsDeclaration) {
    const ZarnComponentDeclaration type("T", CategorySystem, {});
    const std::unique_ptr<ZarnComponentImplementation> implementation(newImplementation("impl", &type));
    EXPECT_EQ(implementation->qualifiedName(), "T.impl");
    EXPECT_EQ(implementation->category(), CategorySystem);
    // Sections without content are left out together with their headings. The subcomponents
    // heading always has at least the implicit mode element below it.
    EXPECT_EQ(printed(*implementation),
              "system implementation T.impl\n"
              "\tsubcomponents\n"
              "\t\tmode: data mode default (null);\n"
              "end T.impl;\n");

    ASSERT_EQ(implementation->dataSubcomponents.size(), 1u);
    // Using at() makes the test fail with an exception if the element is missing, where operator[]
    // could add an empty entry.
    const ZarnDataSubcomponent* mode = implementation->dataSubcomponents.at("mode");
    EXPECT_EQ(mode->type(), ZarnModeValTag);
    EXPECT_FALSE(mode->observable);
    EXPECT_TRUE(mode->inModes.empty());
}

TEST(ZarnComponentImplementationTest, ImplicitModeElementReplacesAGivenOne) {
    const ZarnComponentDeclaration type("T", CategorySystem, {});
    int destroyed = 0;
    testsupport::LogCapture log("root.syntax");
    ImplementationParts parts;
    // This int element takes the reserved name, which it must lose to the implicit element of type
    // mode.
    parts.dataSubcomponents = {new CountedDataElement("mode", &destroyed)};
    const std::unique_ptr<ZarnComponentImplementation> implementation(newImplementation("impl", &type, parts));

    // The rejected element is already deleted while the implementation is still alive.
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(implementation->dataSubcomponents.size(), 1u);
    // The type tells the two candidates apart, since both carry the same name.
    EXPECT_EQ(implementation->dataSubcomponents.at("mode")->type(), ZarnModeValTag);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "WARN Dropped data element mode of T.impl: the name belongs to the implicit mode element"});
}

TEST(ZarnComponentImplementationTest, LastElementOfANameWins) {
    const ZarnComponentDeclaration type("T", CategorySystem, {});
    int destroyed = 0;
    testsupport::LogCapture log("root.syntax");
    ImplementationParts parts;
    // The ids 1 and 2 show later which of the two equally named subcomponents was kept.
    parts.subcomponents = {new ZarnSubComponent(1, "s", "A", {}, {}), new ZarnSubComponent(2, "s", "B", {}, {})};
    // Only data elements are counted on destruction. The clash is between the two x elements,
    // while y is there to show that other names are left alone.
    parts.dataSubcomponents = {new CountedDataElement("x", &destroyed), new CountedDataElement("x", &destroyed),
                               new CountedDataElement("y", &destroyed)};
    parts.modes = {new ZarnMode(0, "m", NORMAL, nullptr, {}), new ZarnMode(1, "m", INITIAL, nullptr, {})};
    // Both x elements look alike, so the address of the second is kept to recognise the survivor.
    // It stays valid only as long as the implementation lives.
    const ZarnDataSubcomponent* lastX = parts.dataSubcomponents[1];
    {
        const std::unique_ptr<ZarnComponentImplementation> implementation(newImplementation("impl", &type, parts));
        // One deletion so far, that of the first x. The y element and the second x are still in
        // use.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(implementation->subcomponents.at("s")->id, 2u);
        EXPECT_EQ(implementation->dataSubcomponents.at("x"), lastX);
        // Made up of x, y and the implicit mode element.
        EXPECT_EQ(implementation->dataSubcomponents.size(), 3u);
        EXPECT_EQ(implementation->modes.at("m")->id, 1u);
        // Warnings are expected in the order subcomponents, data elements, modes. The additional
        // parentheses keep the commas within the braces from being taken as separate macro
        // arguments.
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "WARN Dropped subcomponent s of T.impl: a later subcomponent has the same name",
                                   "WARN Dropped data element x of T.impl: a later data element has the same name",
                                   "WARN Dropped mode m of T.impl: a later mode has the same name"}));
    }
    // The remaining x and y die with the implementation, which brings the count from one to three
    // and rules out a double deletion.
    EXPECT_EQ(destroyed, 3);
}

TEST(ZarnComponentImplementationTest, PrintsEachSectionInItsOrder) {
    const ZarnComponentDeclaration type("Pump", CategoryDevice, {});
    ImplementationParts parts;
    // No implementation is linked to valve, so it prints with a question mark.
    parts.subcomponents = {new ZarnSubComponent(7, "valve", "Valve.impl", {}, {})};
    // The new element sorts after the implicit one, giving mode before t within the data elements.
    parts.dataSubcomponents = {new TypedZarnDataSubcomponent<ZarnClock>("t", nullptr, {}, false)};
    // Connections, flows and transitions keep the order given; modes print
    // in name order.
    parts.connections = {new ZarnConnection(new ZarnReference("valve.out"), new ZarnReference("z"), true, {}, false),
                         new ZarnConnection(new ZarnReference("a"), new ZarnReference("valve.in"), false, {}, false)};
    // The flow for y comes first on purpose, since sorting by target would put x ahead of it.
    parts.flows = {new ZarnFlow(new TypedZarnVariable<ZarnInt>("y"), new TypedZarnValue<ZarnInt>(2), {}),
                   new ZarnFlow(new TypedZarnVariable<ZarnInt>("x"), new TypedZarnValue<ZarnInt>(1), {"on"})};
    // Mode "on" is given first and has the lower id, but prints after "off" because the order goes
    // by name.
    parts.modes = {new ZarnMode(0, "on", INITIAL, nullptr, {}),
                   new ZarnMode(1, "off", NORMAL, nullptr,
                                {new TypedZarnTrajectoryEquation<ZarnInt>(new TypedZarnVariable<ZarnContinuous>("t"),
                                                                          new TypedZarnValue<ZarnInt>(0))})};
    // The ids run 5, 4 so that sorting by id would be noticed. A transition without a trigger
    // prints empty brackets.
    parts.transitions = {new ZarnTransition(5, "on", "off", new ZarnTransitionTrigger("stop"), nullptr, {}),
                         new ZarnTransition(4, "off", "on", nullptr, nullptr, {})};
    // Reactivation transitions share the heading of the ordinary ones, follow after them and are
    // marked with a trailing "--@activation".
    parts.reactivationTransitions = {new ZarnTransition(6, "off", "on", ZarnTransitionTrigger::ResetTrigger(), nullptr, {})};
    const std::unique_ptr<ZarnComponentImplementation> implementation(newImplementation("impl", &type, parts));

    // Compares the whole text at once, so a section that moved, a changed indent or a missing
    // heading all fail here.
    EXPECT_EQ(printed(*implementation),
              "device implementation Pump.impl\n"
              "\tsubcomponents\n"
              "\t\tvalve : ? ; --7\n"
              "\t\tmode: data mode default (null);\n"
              "\t\tt: data clock default 0;\n"
              "\tconnections\n"
              "\t\tevent port valve.out -> z;\n"
              "\t\tdata port a -> valve.in;\n"
              "\tflows\n"
              "\t\ty :=  2;\n"
              "\t\tx :=  1 in modes (on);\n"
              "\tmodes\n"
              "\t\toff: mode while t' = 0;\n"
              "\t\ton: initial mode;\n"
              "\ttransitions\n"
              "\t\ton-[ stop ]->off; -- 5\n"
              "\t\toff-[ ]->on; -- 4\n"
              "\t\toff-[ reset ]->on; -- 6--@activation\n"
              "end Pump.impl;\n");
}

TEST(ZarnComponentImplementationTest, ReactivationTransitionsAlonePrintTheTransitionsLine) {
    const ZarnComponentDeclaration type("T", CategoryThread, {});
    ImplementationParts parts;
    // With no ordinary transition present, the heading has to be triggered by this list alone.
    // Otherwise the line would end up under the subcomponents.
    parts.reactivationTransitions = {new ZarnTransition(2, "a", "b", nullptr, nullptr, {})};
    const std::unique_ptr<ZarnComponentImplementation> implementation(newImplementation("x", &type, parts));
    EXPECT_EQ(printed(*implementation),
              "thread implementation T.x\n"
              "\tsubcomponents\n"
              "\t\tmode: data mode default (null);\n"
              "\ttransitions\n"
              "\t\ta-[ ]->b; -- 2--@activation\n"
              "end T.x;\n");
}

}  // namespace
