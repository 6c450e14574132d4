/*
 * Builds a model of two packages that refer to each other and checks its printed text against a
 * golden file, then its bindings and its root. The library and plant builders each return a
 * package that the caller owns; twoPackageModel resets the port counter, builds both in a fixed
 * order and passes them to the specification, which resolves the textual specifiers. Each test
 * builds a fresh model, so they share no state apart from the port counter that is reset each
 * time.
 */
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnBinding.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackageConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnPartsConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "GuardTestParts.h"
#include "ModelTestParts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace torvel;
using testparts::clockGuard;
using testparts::ImplementationParts;
using testparts::newImplementation;
using testsupport::printed;

namespace {

// Binary mode keeps line ends as they are in the file, so the comparison is exact. EXPECT_TRUE is
// used because the ASSERT macros cannot be used in a function that returns a value; an unreadable
// file is reported and then gives an empty text.
std::string goldenText(const std::string& file) {
    std::ifstream in(std::string(TORVEL_SYNTAX_GOLDEN_DIR) + "/" + file, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << file;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns a new equation whose ownership passes to the mode it is put into.
ZarnTrajectoryEquation* rate(const char* variable, long value) {
    return new TypedZarnTrajectoryEquation<ZarnInt>(new TypedZarnVariable<ZarnContinuous>(variable),
                                                    new TypedZarnValue<ZarnInt>(value));
}

// Package "Lib": a sensor type with one implementation, which uses a private
// helper implementation.
ZarnPackage* libraryPackage() {
    ZarnPackageConstructor builder("Lib");
    // Ports take their ids as they are created, and a braced list is evaluated from left to right.
    // With the counter at 10, reading gets 10 and fail gets 11, so reordering the entries changes
    // the ids.
    builder.addDeclaration(new ZarnComponentDeclaration(
        "Sensor", CategoryDevice,
        {ZarnPartsConstructor::createDataPort("reading", PortOut, ZarnRealTag, nullptr, PortTagNone),
         ZarnPartsConstructor::createErrorPort("fail", PortOut, false, DistributionPoisson, 0.01),
         ZarnPartsConstructor::createEventPort("tick", PortIn, false)}));
    ImplementationParts sensor;
    // Helper does not exist yet at this point. The specifier is plain text that is resolved when
    // the specification is built, so the order inside the package does not matter.
    sensor.subcomponents = {new ZarnSubComponent(1, "h", "Helper.basic", {}, {})};
    sensor.dataSubcomponents = {new TypedZarnDataSubcomponent<ZarnReal>("level", nullptr, {}, false)};
    sensor.flows = {new ZarnFlow(new TypedZarnVariable<ZarnReal>("reading"), new TypedZarnVariable<ZarnReal>("level"), {})};
    sensor.modes = {new ZarnMode(0, "ok", INITIAL, nullptr, {}), new ZarnMode(1, "broken", ERROR, nullptr, {})};
    sensor.transitions = {new ZarnTransition(0, "ok", "broken", new ZarnTransitionTrigger("fail"), nullptr, {})};
    // The declaration must be in the package by now, because the lookup throws for an unknown
    // name.
    builder.addImplementation(newImplementation("impl", builder.getDeclarationFromCurrentPackage("Sensor"), sensor));

    // What is added from here on goes into the private section; Sensor.impl can still use it
    // because both belong to the same package.
    builder.privateSection = true;
    builder.addDeclaration(new ZarnComponentDeclaration("Helper", CategoryThread, {}));
    builder.addImplementation(newImplementation("basic", builder.getDeclarationFromCurrentPackage("Helper")));
    return builder.package;
}

// Package "Plant": a controller with two sensors of "Lib", one named by its
// implementation and one by its type alone.
ZarnPackage* plantPackage() {
    ZarnPackageConstructor builder("Plant");
    builder.addDeclaration(new ZarnComponentDeclaration(
        "Controller", CategorySystem,
        {ZarnPartsConstructor::createEventPort("alarm", PortOut, true),
         ZarnPartsConstructor::createDataPort("cmd", PortIn, ZarnIntTag, new TypedZarnValue<ZarnInt>(3),
                                              PortTagObservable),
         ZarnPartsConstructor::createDataPort<ZarnBool>("enabled", PortIn, nullptr, PortTagAlarm)}));
    builder.addDeclaration(new ZarnComponentDeclaration("Cpu", CategoryProcessor, {}));

    ImplementationParts controller;
    // "Lib::Sensor" resolves because Sensor has exactly one implementation. A second one in Lib
    // would make the construction of the specification fail for s2, while s1 names its
    // implementation and would still bind.
    controller.subcomponents = {
        new ZarnSubComponent(2, "s1", "Lib::Sensor.impl", {"running"}, {}),
        new ZarnSubComponent(3, "s2", "Lib::Sensor", {}, {ZarnBinding(ZarnBinding::RunningOn, "cpu")})};
    controller.dataSubcomponents = {new TypedZarnDataSubcomponent<ZarnInt>("count", nullptr, {}, false),
                                    new TypedZarnDataSubcomponent<ZarnClock>("t", nullptr, {}, false)};
    // The dot in "s1.fail" separates the subcomponent from its port, while "alarm" and "cmd" are
    // ports of the controller itself. The first connection has an empty mode list, the second
    // names both modes.
    controller.connections = {
        new ZarnConnection(new ZarnReference("s1.fail"), new ZarnReference("alarm"), true, {}, true),
        new ZarnConnection(new ZarnReference("s1.reading"), new ZarnReference("cmd"), false, {"running", "idle"},
                           false)};
    controller.flows = {
        new ZarnFlow(new TypedZarnVariable<ZarnInt>("count"), new TypedZarnValue<ZarnInt>(3), {"running"})};
    // Mode ids go on from the 0 and 1 used in Lib, and subcomponent and transition ids likewise
    // continue after those of Lib, so no id of a kind occurs twice in the model.
    controller.modes = {new ZarnMode(2, "idle", INITIAL, nullptr, {rate("t", 1)}),
                        new ZarnMode(3, "running", NORMAL, clockGuard<ZarnLEq>("t", 5), {rate("t", 1)})};
    // The clock t grows by 1 in both modes. Leaving idle needs t >= 2 and sets t back to 0, so
    // running starts with the full 5 time units its invariant t <= 5 allows.
    controller.transitions = {
        new ZarnTransition(1, "idle", "running", new ZarnTransitionTrigger("s1.fail"), clockGuard<ZarnGEq>("t", 2),
                           {new ZarnAssignment(new TypedZarnVariable<ZarnInt>("count"), new TypedZarnValue<ZarnInt>(0)),
                            new ZarnAssignment(new TypedZarnVariable<ZarnClock>("t"), new TypedZarnValue<ZarnReal>(0.0))}),
        new ZarnTransition(2, "running", "idle", nullptr, nullptr, {})};
    // ResetTrigger returns a new object on each call, so the transition can own it like any other
    // trigger.
    controller.reactivationTransitions = {
        new ZarnTransition(3, "running", "idle", ZarnTransitionTrigger::ResetTrigger(), nullptr, {})};
    builder.addImplementation(
        newImplementation("impl", builder.getDeclarationFromCurrentPackage("Controller"), controller));
    return builder.package;
}

// The two packages as the model reader builds them, ports numbered from 10.
std::unique_ptr<ZarnSpecification> twoPackageModel() {
    // Port ids come from a static counter that other tests also advance. Resetting it keeps the
    // ids in this model the same whichever tests ran before.
    ZarnPartsConstructor::portIdCounter = 10;
    // The library is built first and so gets the lower port ids. The unique_ptr deletes it if
    // building the plant throws; release() then hands both packages over to the specification.
    std::unique_ptr<ZarnPackage> library(libraryPackage());
    std::unique_ptr<ZarnPackage> plant(plantPackage());
    // Given in reverse name order: the specification prints by name.
    return std::make_unique<ZarnSpecification>(std::vector<ZarnPackage*>{plant.release(), library.release()});
}

TEST(ZarnSpecificationModelTest, PrintsAsTheGoldenText) {
    const std::unique_ptr<ZarnSpecification> model = twoPackageModel();
    // The whole text is compared, so any change to how a part of the model is printed needs a
    // matching change in the golden file.
    EXPECT_EQ(printed(*model), goldenText("two_packages.txt"));
}

TEST(ZarnSpecificationModelTest, BindsSubcomponentsAcrossPackagesAndFindsTheSingleRoot) {
    const std::unique_ptr<ZarnSpecification> model = twoPackageModel();
    const ZarnPackage* library = model->packages.at("Lib");
    const ZarnPackage* plant = model->packages.at("Plant");
    const ZarnComponentImplementation* sensor = library->findImplementation("Sensor.impl");
    const ZarnComponentImplementation* controller = plant->findImplementation("Controller.impl");

    // Both sensors point to the same implementation object: binding shares it and makes no copy
    // for each subcomponent.
    EXPECT_EQ(controller->subcomponents.at("s1")->implementation, sensor);
    EXPECT_EQ(controller->subcomponents.at("s2")->implementation, sensor);
    EXPECT_EQ(sensor->subcomponents.at("h")->implementation, library->findImplementation("Helper.basic"));
    // Sensor.impl is used by s1 and s2 and Helper.basic by h, which leaves the controller as the
    // one implementation that nothing else contains.
    EXPECT_EQ(model->findRootCandidates(), std::set<const ZarnComponentImplementation*>{controller});
}

}  // namespace
