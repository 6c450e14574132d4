/*
 * Checks trajectory equations, which move a clock or continuous variable forward as time passes.
 * The fixture lays out value and derivative slots in a shared store, and makeTrajectory joins two
 * leaves on those slots with a rate expression. From then on applyTime updates the value slot,
 * while applyAssignment writes the rate into the derivative slot. The tests read the results back
 * from the same store, so the slot order set up by the fixture ties the leaves to the expected
 * numbers.
 */
#include "torvel/datastructures/zarn/realisation/TypedRealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "LogCapture.h"
#include "RealisationTestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using testparts::TestPart;
using testsupport::printed;

using Continuous = TypedRealisedVariable<ZarnContinuous>;
using Clock = TypedRealisedVariable<ZarnClock>;

// A continuous data port "level" (value slot 1 = 1.0, derivative slot 2) and
// a clock "c" (value slot 1 = 0.0, derivative slot 2 = 1.0).
class TrajectoryTest : public ::testing::Test {
protected:
    // Slots are numbered per type in the order of adding, so for both types the value must be
    // added before the derivative. Swapping two calls would make the leaves built on slots 1 and 2
    // trade roles.
    TrajectoryTest() {
        store->addValue<ZarnContinuous>(&level, 1.0);
        store->addValue<ZarnContinuous>(&level);
        store->addValue<ZarnClock>(&c);
        store->addValue<ZarnClock>(&c, 1.0);
    }

    // Builds an equation on the fixture's two continuous slots. The leaves and the rate are handed
    // over as raw pointers and belong to the equation once it exists, so callers pass a freshly
    // allocated rate and keep no owner for it.
    std::unique_ptr<RealisedTrajectoryEquation> levelEquation(ZarnExpressionTree* rate,
                                                              std::vector<RealisedVariable*> references = {}) {
        return std::unique_ptr<RealisedTrajectoryEquation>(
            makeTrajectory(new Continuous(store, 1, &level), new Continuous(store, 2, &level), rate,
                           std::move(references), store));
    }
    double levelValue() const { return store->getValueDirect<ZarnContinuous>(1); }

    // Leaves keep the address of their part, so the parts live in the fixture and outlast the
    // equations that the tests create locally.
    const TestPart level{"level", ZarnContinuousTag};
    const TestPart c{"c", ZarnClockTag};
    ValuationPtr store = std::make_shared<GlobalValuation>();
};

TEST_F(TrajectoryTest, TimeAdvancesTheVariableByRateTimesElapsedTime) {
    const auto byInt = levelEquation(new TypedZarnValue<ZarnInt>(2));
    byInt->applyTime(0.5);
    EXPECT_EQ(levelValue(), 2.0);

    // The first step left 1.0 + 2 * 0.5 = 2.0, so the value is reset before the negative rate
    // gives 1.0 - 0.5 * 4.0 = -1.0.
    store->setValue<ZarnContinuous>(1, 1.0);
    const auto byReal = levelEquation(new TypedZarnValue<ZarnReal>(-0.5));
    byReal->applyTime(4.0);
    EXPECT_EQ(levelValue(), -1.0);

    // The clock's derivative slot holds 1.0 but the rate is 3, so 0.0 + 3 * 1.5 = 4.5 shows that
    // the rate expression decides; the slot would have given 1.5.
    const std::unique_ptr<RealisedTrajectoryEquation> clock(
        makeTrajectory(new Clock(store, 1, &c), new Clock(store, 2, &c), new TypedZarnValue<ZarnInterval>(3),
                       {}, store));
    clock->applyTime(1.5);
    EXPECT_EQ(store->getValueDirect<ZarnClock>(1), 4.5);
}

TEST_F(TrajectoryTest, EnteringTheModeWritesTheRateIntoTheDerivativeSlot) {
    const auto equation = levelEquation(new TypedZarnValue<ZarnInt>(2));
    // Assignment touches the derivative slot alone: slot 2 becomes 2.0 and the level stays at 1.0
    // until time is applied.
    equation->applyAssignment();
    EXPECT_EQ(store->getValueDirect<ZarnContinuous>(2), 2.0);
    EXPECT_EQ(levelValue(), 1.0);
    EXPECT_EQ(equation->target()->index, 2u);
    EXPECT_EQ(equation->variable()->index, 1u);
}

TEST_F(TrajectoryTest, TheRateIsEvaluatedAtEveryStepAndTheDerivativeSlotIsNotRead) {
    const TestPart speed("speed", ZarnRealTag);
    store->addValue<ZarnReal>(&speed, 1.0);
    auto* rate = new TypedRealisedVariable<ZarnReal>(store, 1, &speed);
    // The same leaf is the rate and the listed reference, and refsInAssignment reports it by type
    // and slot.
    const auto equation = levelEquation(rate, {rate});
    EXPECT_EQ(equation->refsInAssignment(), (ValueReferenceSet{{ZarnRealTag, 1}}));

    // A derivative of 100 would give 101 if it were read. With the rate taken from the speed slot
    // the level goes from 1 to 1 + 1 = 2, and after the speed changes to 3 it goes to 2 + 3 = 5.
    store->setValue<ZarnContinuous>(2, 100.0);
    equation->applyTime(1.0);
    EXPECT_EQ(levelValue(), 2.0);
    store->setValue<ZarnReal>(1, 3.0);
    equation->applyTime(1.0);
    EXPECT_EQ(levelValue(), 5.0);
}

TEST_F(TrajectoryTest, TimeAppliedInALayerVanishesWithIt) {
    const auto equation = levelEquation(new TypedZarnValue<ZarnInt>(2));
    store->pushTemporaryValuation();
    // The result 1 + 2 * 1 = 3 lands in the temporary layer, so the pop brings back the permanent
    // 1.0.
    equation->applyTime(1.0);
    EXPECT_EQ(levelValue(), 3.0);
    store->popTemporaryValuation();
    EXPECT_EQ(levelValue(), 1.0);

    // No time passing still writes the value back into the top layer.
    testsupport::LogCapture log("root.val.dvp");
    equation->applyTime(0.0);
    EXPECT_EQ(levelValue(), 1.0);
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"Permanent container of type continuous: Updating reference 1"});
}

TEST_F(TrajectoryTest, OnlyClocksAndContinuousVariablesWithNumericRatesHaveEquations) {
    testsupport::LogCapture log("root");
    std::vector<std::unique_ptr<TestPart>> parts;
    for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
        parts.push_back(std::make_unique<TestPart>("v", static_cast<ZarnDataTypeTag>(tag)));
    }
    // Two variable types times the five numeric rate types (clock, continuous, int, interval,
    // real) give the expected total of 10.
    int built = 0;
    for (unsigned int a = 0; a < NumZarnDataTypes; ++a) {
        for (unsigned int b = 0; b < NumZarnDataTypes; ++b) {
            const auto variableTag = static_cast<ZarnDataTypeTag>(a);
            const auto rateTag = static_cast<ZarnDataTypeTag>(b);
            std::unique_ptr<RealisedVariable> variable(makeValueReference(variableTag, store, 1, parts[a].get()));
            std::unique_ptr<RealisedVariable> derivative(makeValueReference(variableTag, store, 2, parts[a].get()));
            // A leaf of the rate's type serves as rate; it is never evaluated here.
            std::unique_ptr<RealisedVariable> rate(makeValueReference(rateTag, store, 1, parts[b].get()));
            const std::unique_ptr<RealisedTrajectoryEquation> equation(
                makeTrajectory(variable.get(), derivative.get(), rate.get(), {}, store));
            const bool valid = (a == ZarnContinuousTag || a == ZarnClockTag) &&
                               b != ZarnBoolTag && b != ZarnEnumTag && b != ZarnModeValTag;
            EXPECT_EQ(equation != nullptr, valid) << toString(variableTag) << "' = " << toString(rateTag);
            if (equation != nullptr) {
                ++built;
                // An equation that was built owns its three nodes, so the local pointers must let
                // go or the nodes would be deleted twice. When the result is null they keep
                // ownership and free the nodes themselves.
                variable.release();
                derivative.release();
                rate.release();
            }
        }
    }
    EXPECT_EQ(built, 10);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TrajectoryTest, AMissingOrMistypedDerivativeGivesNoEquation) {
    // These nodes live on the stack, which works because a refused call does not take ownership of
    // its arguments. The cases are a null derivative, a clock derivative for a continuous
    // variable, a null variable and a null rate.
    Continuous variable(store, 1, &level);
    Clock clock(store, 2, &c);
    TypedZarnValue<ZarnReal> rate(1.0);
    EXPECT_EQ(makeTrajectory(&variable, nullptr, &rate, {}, store), nullptr);
    EXPECT_EQ(makeTrajectory(&variable, &clock, &rate, {}, store), nullptr);
    EXPECT_EQ(makeTrajectory(nullptr, &variable, &rate, {}, store), nullptr);
    EXPECT_EQ(makeTrajectory(&variable, &variable, nullptr, {}, store), nullptr);
}

TEST_F(TrajectoryTest, PrintsTheVariableAPrimeAndTheRate) {
    // The printed value comes from the slot at the time of printing, hence 2 here and not the
    // fixture's 1.
    store->setValue<ZarnContinuous>(1, 2.0);
    const auto equation = levelEquation(new TypedZarnValue<ZarnReal>(0.5));
    EXPECT_EQ(printed(*equation), "level{=2:continuous}' = 0.5");
}

TEST_F(TrajectoryTest, RealisedModesPrintAndDeleteTheirEquations) {
    RealisedMode filling(1, "filling", INITIAL);
    // The mode deletes its trajectories, so the equation is released from its unique_ptr before it
    // is stored.
    filling.trajectories.push_back(levelEquation(new TypedZarnValue<ZarnInt>(2)).release());
    filling.trajectories.push_back(
        makeTrajectory(new Clock(store, 1, &c), new Clock(store, 2, &c), new TypedZarnValue<ZarnClock>(0.0), {},
                       store));
    EXPECT_EQ(printed(filling), "filling: initial mode while level{=1:continuous}' = 2 and c{=0:clock}' = 0");
}

}  // namespace
