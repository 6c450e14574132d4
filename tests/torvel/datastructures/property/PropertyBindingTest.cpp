/*
 * Binds CSL formulas to simulators and checks what the bound copies look like, what they answer
 * and how a failed binding is reported. A test builds a formula, hands its raw pointer to
 * setProperty and then inspects the worker's property, the copy whose propositions read that
 * worker's values. The fixture supplies one model from which each worker is realised, so two
 * workers share the syntax but not the values. Names that do not resolve appear in the log, in the
 * visitor's list of unbound propositions and in the exception of setProperty.
 */
#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/datastructures/property/VariableSubstitutionPropertyVisitor.h"
#include "torvel/datastructures/zarn/realisation/VariablesToValueReferences.h"
#include "torvel/datastructures/zarn/realisation/model_exception.h"

#include "TestFormulas.h"
#include "TestNetwork.h"

#include "LogCapture.h"
#include "PrintedText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testformula;
using testmodel::boolVar;
using testmodel::intVar;
using testsupport::printed;
using P = CSLProbabilityStateFormula;

// A plant with two data elements and a pump whose mode propositions name.
class PropertyBindingTest : public testing::Test {
protected:
    PropertyBindingTest() {
        model.component("Pump").initialMode("off").mode("on").transition("off", "on");
        model.component("Plant")
            .data(ZarnBoolTag, "ready")
            .data(ZarnIntTag, "n")
            .initialMode("run")
            .subcomponent("pump", "Pump");
    }

    // Every call realises the same model root anew, which lets a test change the values of one
    // worker and watch another.
    std::unique_ptr<Simulator> simulator() { return std::make_unique<Simulator>(model.root(), &prototype); }

    // ((ready && !(pump in on)) U[1,4] P[<0.5](X[0,2] n > 2)), under P[>0.9].
    static Formula property() {
        return Formula(probability(
            P::Greater, 0.9,
            until(binary<CSLAnd>(prop(boolVar("ready")), negation(inMode("on", "pump"))),
                  probability(P::Less, 0.5, next(prop(intVar("n") > 2), 0, 2)), 1, 4)));
    }

    testmodel::ModelBuilder model;
    AsapStrat prototype;
};

// The answers of the propositions of a bound formula, depth first.
std::vector<CSLResult> answers(const CSLFormula* formula) {
    std::vector<CSLResult> results;
    forEachNode(formula, [&results](const CSLFormula* node) {
        if (const auto* proposition = dynamic_cast<const CSLPropositionStateFormula*>(node)) {
            // A null simulator is enough here, because a bound proposition reads its values
            // through the references in its own expression.
            results.push_back(proposition->evaluate(nullptr, false));
        }
    });
    return results;
}

TEST_F(PropertyBindingTest, TheBoundCopyHasTheShapeOfTheFormulaAndNoNodeOfIt) {
    Formula formula = property();
    const std::string text = printed(*formula);
    const auto worker = simulator();
    worker->setProperty(formula.get());
    ASSERT_NE(worker->property, nullptr);
    // The number after P is the comparison, 2 for Greater and 0 for Less, followed by its bound.
    // AP stands for a proposition without its text, so the shape stays the same before and after
    // binding.
    EXPECT_EQ(shape(worker->property.get()), "P2:0.9(U[1,4](&&(AP,!(AP)),P0:0.5(X[0,2](AP))))");
    EXPECT_EQ(shape(worker->property.get()), shape(formula.get()));
    EXPECT_TRUE(shareNoNode(worker->property.get(), formula.get()));
    // The given formula is only read.
    EXPECT_EQ(printed(*formula), text);
    // Without propositions: a structural copy.
    const Formula constants(until(tt(), negation(ff()), 0, 1));
    // A second call replaces the copy bound before.
    worker->setProperty(constants.get());
    EXPECT_EQ(shape(worker->property.get()), "U[0,1](true,!(false))");
    EXPECT_TRUE(shareNoNode(worker->property.get(), constants.get()));
    // Deleting the bound copy leaves the shared formula whole.
    worker->property.reset();
    // A node that both formulas held would be deleted a second time here.
    formula.reset();
}

TEST_F(PropertyBindingTest, EachWorkerReadsItsOwnValueStoreAlsoInNestedOperators) {
    const Formula formula = property();
    const auto first = simulator();
    const auto second = simulator();
    first->setProperty(formula.get());
    second->setProperty(formula.get());
    // ready, pump in on, n > 2
    const std::vector<CSLResult> initially{CSLResult::FALSE, CSLResult::FALSE, CSLResult::FALSE};
    // The pump starts in off and n is not above 2, so all three propositions begin as false.
    EXPECT_EQ(answers(first->property.get()), initially);
    EXPECT_EQ(answers(second->property.get()), initially);

    const EDA& plant = *first->network->rootEda;
    testnetwork::setValueOf<ZarnBool>(plant, "ready", true);
    testnetwork::setValueOf<ZarnInt>(plant, "n", 3);
    EDA& pump = *first->network->edaOfComponent(first->realisation->findSubcomponent("pump"));
    // The mode changes by firing the pump's transition, not by writing a slot. With n = 3 the
    // proposition inside the nested P and X turns true as well, so binding reaches below those
    // operators.
    first->network->takeEventTransition({{&pump, testnetwork::transitionOf(pump, "off", "on")}});
    EXPECT_EQ(answers(first->property.get()),
              (std::vector<CSLResult>{CSLResult::TRUE, CSLResult::TRUE, CSLResult::TRUE}));
    EXPECT_EQ(answers(second->property.get()), initially);
}

TEST_F(PropertyBindingTest, ANameThatDoesNotBindIsLoggedAndTheSimulatorRefusesTheProperty) {
    const Formula formula(until(prop(boolVar("ready")), prop(boolVar("nothing") || boolVar("ready")), 0, 1));
    const auto worker = simulator();
    testsupport::LogCapture errors("root.realisation.valref", log4cplus::ERROR_LOG_LEVEL);
    {
        const VariablesToValueReferences binder(worker->realisation.get(), worker->valuation);
        // The visitor gets the address of the binder, so the binder is a named object that
        // outlives it.
        VariableSubstitutionPropertyVisitor visitor(&binder);
        // In the shape below, the operand with the unknown name shows as AP?, while the one that
        // binds stays AP.
        const Formula bound(formula->accept(visitor));
        // The rewriting goes on and yields a complete formula.
        EXPECT_EQ(shape(bound.get()), "U[0,1](AP,AP?)");
        ASSERT_EQ(visitor.unboundPropositions().size(), 1u);
        EXPECT_NE(visitor.unboundPropositions()[0].find("nothing"), std::string::npos);
    }
    // Compared before setProperty binds the same formula a second time.
    EXPECT_EQ(errors.lines(), std::vector<std::string>{"ERROR Unable to find id linked to variable nothing"});

    const std::string refusal = testsupport::thrownMessage<model_exception>([&] { worker->setProperty(formula.get()); });
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(refusal.rfind("The property cannot be bound to the model: ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("Unable to find id linked to variable nothing"), std::string::npos) << refusal;
    // The worker had no property before, and a refused one is not stored.
    EXPECT_EQ(worker->property, nullptr);
}

TEST_F(PropertyBindingTest, APropositionLogsItsValueAtDebugOnly) {
    const Formula formula(prop(boolVar("ready")));
    const auto worker = simulator();
    worker->setProperty(formula.get());
    const auto& bound = dynamic_cast<const CSLPropositionStateFormula&>(*worker->property);
    {
        testsupport::LogCapture quiet("root.formula", log4cplus::INFO_LOG_LEVEL);
        EXPECT_EQ(bound.evaluate(worker.get(), true), CSLResult::FALSE);
        EXPECT_TRUE(quiet.lines().empty());
    }
    // Opened after the quiet block has ended, so this capture sees only the two evaluations that
    // follow.
    testsupport::LogCapture debug("root.formula", log4cplus::DEBUG_LOG_LEVEL);
    bound.evaluate(worker.get(), true);
    // The printed expression contains the current value, so its text is taken once before the
    // value changes and once after it.
    const std::string unset = printed(*bound.expression);
    testnetwork::setValueOf<ZarnBool>(*worker->network->rootEda, "ready", true);
    EXPECT_EQ(bound.evaluate(worker.get(), false), CSLResult::TRUE);
    const std::string set = printed(*bound.expression);
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{"DEBUG Checking AP " + unset + ": 0",
                                                       "DEBUG Checking AP " + set + ": 1"}));
}

}  // namespace
