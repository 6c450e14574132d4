/*
 * Checks what realised ports, data elements and connections take over from the syntax elements
 * they are built on: flags, types, defaults, names and printed forms. A realised part gets its own
 * id, a pointer to its syntax element and an owning component; the owner chain yields the dotted
 * identifier. Syntax elements are lent to the realised parts, with the exception of implicit event
 * ports, which are deleted along with them. The default values are checked by adding the parts to
 * a store and reading the slots back.
 */
#include "torvel/datastructures/zarn/realisation/RealisedConnection.h"
#include "torvel/datastructures/zarn/realisation/RealisedDataSubcomponent.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include "RealisationTestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace torvel;
using testparts::TestComponent;
using testsupport::printed;

// Event port that reports its destruction.
class CountedEventPort : public ZarnEventPort {
public:
    // The counter has to outlive the port, since the destructor writes to it.
    CountedEventPort(unsigned int id, int* destroyed) : ZarnEventPort(id, "p", PortIn, false), mDestroyed(destroyed) {}
    ~CountedEventPort() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

// The rows own their syntax ports through unique_ptrs and lend them to the realised ports. None of
// the ids is one of the implicit ones, so the realised port leaves its syntax port alone.
TEST(RealisedEventPortTest, FlagsComeFromTheSyntaxPortAndErrorPortsAreNonblocking) {
    const TestComponent main("main");
    struct Case {
        const char* what;
        std::unique_ptr<ZarnEventPort> port;
        bool nonblocking;
        DistributionType distribution;
        double rate;
    };
    // Both error ports are created with false as their blocking flag, yet nonblocking is expected
    // to be true. The plain event ports keep the flag they were given and report no distribution
    // and rate 0.
    Case cases[] = {
        {"blocking error port with rate", std::make_unique<ZarnErrorPort>(3, "fail", PortOut, false, DistributionPoisson, 0.5),
         true, DistributionPoisson, 0.5},
        {"error port without distribution", std::make_unique<ZarnErrorPort>(4, "err", PortOut, false, DistributionNone, 0.0),
         true, DistributionNone, 0.0},
        {"blocking event port", std::make_unique<ZarnEventPort>(5, "go", PortIn, false), false, DistributionNone, 0.0},
        {"nonblocking event port", std::make_unique<ZarnEventPort>(6, "tick", PortOut, true), true, DistributionNone, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The id 17 differs from the syntax ids 3 to 6, so the printed [17] shows that the
        // realised id is the one that appears.
        const RealisedEventPort realised(17, &main, c.port.get());
        EXPECT_EQ(realised.nonblocking, c.nonblocking);
        EXPECT_EQ(realised.distribution, c.distribution);
        EXPECT_EQ(realised.rate, c.rate);
        EXPECT_EQ(realised.name, c.port->name);
        EXPECT_EQ(realised.type(), ZarnBoolTag);
        EXPECT_EQ(realised.realises(), c.port.get());
        EXPECT_EQ(realised.owner, &main);
        EXPECT_EQ(printed(realised), "(" + c.port->name + ")[17]");
    }
}

// Ownership depends on the id of the syntax port: the reset, tau and activate ids mark ports made
// for a single realised port, which then deletes them.
TEST(RealisedEventPortTest, OwnsOnlyTheSyntaxPortsMadeForItAlone) {
    for (unsigned int id : {ZarnEventPort::RESETFEATURE_ID, ZarnEventPort::TAUFEATURE_ID,
                            ZarnEventPort::ACTIVATEFEATURE_ID}) {
        // Starts from zero for each id. A count of exactly 1 rules out both a leak and a second
        // deletion.
        int destroyed = 0;
        { const RealisedEventPort implicit(1, nullptr, new CountedEventPort(id, &destroyed)); }
        EXPECT_EQ(destroyed, 1) << id;
    }
    int destroyed = 0;
    // Lives on the stack, so it must not be deleted by the realised port. Its own destructor runs
    // at the end of the test, after the check, while the counter declared above it still exists.
    const CountedEventPort declared(7, &destroyed);
    { const RealisedEventPort realised(1, nullptr, &declared); }
    EXPECT_EQ(destroyed, 0);
}

// The path runs from the outermost component down to the part itself: fail belongs to sensor,
// whose parent is main, which gives main.sensor.fail. identifier() returns the last step alone.
TEST(RealisedIdentifierTest, FullIdentifierIsTheDottedInstancePath) {
    const TestComponent main("main");
    const TestComponent sensor("sensor", &main, 1);
    const ZarnEventPort fail(1, "fail", PortOut, false);
    const ZarnEventPort p(2, "p", PortIn, false);
    const RealisedEventPort nested(0, &sensor, &fail);
    const RealisedEventPort own(1, &main, &p);

    EXPECT_EQ(main.fullIdentifier(), "main");
    EXPECT_EQ(own.fullIdentifier(), "main.p");
    EXPECT_EQ(nested.fullIdentifier(), "main.sensor.fail");
    EXPECT_EQ(nested.identifier(), "fail");
    EXPECT_EQ(nested.parent, &sensor);
}

TEST(RealisedDataPartTest, TypesAndPrintedFormsComeFromTheSyntaxElements) {
    const TestComponent main("main");
    const TypedZarnDataPort<ZarnReal> level(12, "level", PortOut, nullptr, PortTagNone);
    const TypedZarnDataSubcomponent<ZarnClock> c("c", nullptr, {}, false);
    RealisedMode on(2, "on", NORMAL);

    // Here too the two ids differ, so the printed form shows which is which: [4] is the realised
    // id and [12] that of the syntax port.
    const RealisedDataPort port(4, &main, &level);
    const RealisedDataSubcomponent element(5, &c, &main, {&on});

    EXPECT_EQ(port.type(), ZarnRealTag);
    EXPECT_EQ(port.realises(), &level);
    EXPECT_EQ(printed(port), "[4] (from feature [12]) (level)");
    EXPECT_EQ(element.type(), ZarnClockTag);
    EXPECT_EQ(element.fullIdentifier(), "main.c");
    EXPECT_EQ(element.activeInModes, std::vector<const RealisedMode*>{&on});
    EXPECT_EQ(printed(element), "[5] (c)");
}

// Model realisation gives every data port and data element a slot holding
// the syntax element's default value.
TEST(RealisedDataPartTest, SlotsStartAtTheDefaultsOfTheSyntaxElements) {
    // Two of the four elements have a default, 3 and "red". The other two pass null and start at
    // the initial value of their type: false for the bool and a null pointer for the mode.
    const TestComponent main("main");
    const TypedZarnDataPort<ZarnInt> cmd(10, "cmd", PortIn, new TypedZarnValue<ZarnInt>(3), PortTagObservable);
    const TypedZarnDataPort<ZarnBool> enabled(11, "enabled", PortIn, nullptr, PortTagNone);
    const TypedZarnDataSubcomponent<ZarnEnum> colour("colour", new TypedZarnValue<ZarnEnum>("red"), {}, false);
    const TypedZarnDataSubcomponent<ZarnModeVal> mode("mode", nullptr, {}, false);
    const RealisedDataPort realisedCmd(1, &main, &cmd);
    const RealisedDataPort realisedEnabled(2, &main, &enabled);
    const RealisedDataSubcomponent realisedColour(3, &colour, &main, {});
    const RealisedDataSubcomponent realisedMode(4, &mode, &main, {});

    GlobalValuation store;
    // The four parts have four different types, so each is the first of its type and gets slot 1.
    EXPECT_EQ(store.addValue(&realisedCmd, realisedCmd.dataPort->defaultValue), 1u);
    EXPECT_EQ(store.addValue(&realisedEnabled, realisedEnabled.dataPort->defaultValue), 1u);
    EXPECT_EQ(store.addValue(&realisedColour, colour.defaultValue()), 1u);
    EXPECT_EQ(store.addValue(&realisedMode, mode.defaultValue()), 1u);
    EXPECT_EQ(store.getValueDirect<ZarnInt>(1), 3);
    EXPECT_FALSE(store.getValueDirect<ZarnBool>(1));
    EXPECT_EQ(store.getValueDirect<ZarnEnum>(1), "red");
    EXPECT_EQ(store.getValueDirect<ZarnModeVal>(1), nullptr);
}

TEST(RealisedConnectionTest, PrintsPortIdsAndTheConnectionAndReportsItsPassiveFlag) {
    const TestComponent main("main");
    const ZarnEventPort out(1, "out1", PortOut, false);
    const ZarnEventPort in(2, "in1", PortIn, false);
    const RealisedEventPort source(8, &main, &out);
    const RealisedEventPort target(9, &main, &in);
    // The last argument is the passive flag, the one that isPassive() reports; the two connections
    // differ in it and in their mode names.
    const ZarnConnection passive(new ZarnReference("a.out1"), new ZarnReference("b.in1"), true, {"m1", "m2"}, true);
    const ZarnConnection active(new ZarnReference("a.out1"), new ZarnReference("b.in1"), true, {}, false);

    // The realised connection gets an empty mode list of its own, so the modes m1 and m2 in the
    // printed text come from the syntax connection. The numbers in front, 8 and 9, are the
    // realised ids of the ports, not their syntax ids 1 and 2.
    const RealisedConnection connection(&source, &target, &passive, {});
    EXPECT_TRUE(connection.isPassive());
    EXPECT_FALSE(RealisedConnection(&source, &target, &active, {}).isPassive());
    EXPECT_EQ(printed(connection), "[8] -> [9] (event port a.out1 -> b.in1 in modes (m1, m2);)");
}

}  // namespace
