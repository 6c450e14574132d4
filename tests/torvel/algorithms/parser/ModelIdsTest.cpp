/*
 * Reads one stored model and checks the absolute ids given to a port, two modes and a transition,
 * together with the links that lead from the root implementation to them. The literal ids hold
 * only while no earlier read in the same process has advanced the counters. A second test here
 * that read a model would make the result depend on the order of execution.
 */
#include "ModelFiles.h"

#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"

#include <gtest/gtest.h>

namespace {

using namespace torvel;

// Ports, modes and transitions are numbered over the whole process: this
// executable reads this one model and nothing else.
TEST(ModelIdsTest, FirstModelOfTheProcessCountsFromTheStart) {
    const auto specification = parsertest::readModel(parsertest::modelPath("machine.xml"));
    ASSERT_EQ(specification->packages.size(), 1u);
    const ZarnPackage* factory = specification->packages.at("Factory");

    const auto roots = specification->findRootCandidates();
    // Stops the test before begin() is dereferenced on an empty set.
    ASSERT_EQ(roots.size(), 1u);
    const ZarnComponentImplementation* machine = *roots.begin();
    EXPECT_EQ(machine->qualifiedName(), "Machine.impl");
    EXPECT_EQ(machine, factory->publicImplementations.at("Machine.impl"));

    const auto* breakdown = dynamic_cast<const ZarnErrorPort*>(machine->declaration->featureByName("breakdown"));
    ASSERT_NE(breakdown, nullptr);
    EXPECT_EQ(breakdown->id, 10u);
    EXPECT_EQ(breakdown->direction, PortOut);
    EXPECT_EQ(breakdown->distribution, DistributionPoisson);
    EXPECT_DOUBLE_EQ(breakdown->rate, 0.25);

    // Modes take 0 and 1 here and the transition below takes 0 again, so the two kinds are counted
    // separately.
    EXPECT_EQ(machine->modes.at("working")->id, 0u);
    EXPECT_EQ(machine->modes.at("working")->type, INITIAL);
    EXPECT_EQ(machine->modes.at("broken")->id, 1u);
    EXPECT_EQ(machine->modes.at("broken")->type, ERROR);

    ASSERT_EQ(machine->transitions.size(), 1u);
    const ZarnTransition* transition = machine->transitions[0];
    EXPECT_EQ(transition->id, 0u);
    EXPECT_EQ(transition->source, "working");
    EXPECT_EQ(transition->target, "broken");
    EXPECT_TRUE(transition->hasTrigger("breakdown"));
    EXPECT_EQ(transition->effects.size(), 1u);
}

}  // namespace
