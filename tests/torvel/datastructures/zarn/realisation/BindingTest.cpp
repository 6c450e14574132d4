/*
 * Turns names in syntax elements into leaves that read the slots of a realised system's value
 * store. Each test builds an expression, assignment, guard, flow or trajectory equation, passes it
 * through VariablesToValueReferences, directly or by way of the expression visitor, and checks the
 * slots, the printed text or the values after evaluation. Bound leaves share the fixture's
 * valuation, so a value written there shows up in them without binding again. An element that
 * cannot be bound ends in a model_exception, while the visitor and the substitute methods answer
 * with null and a description of the problem.
 */
#include "torvel/algorithms/zarnconstructor/ZarnModelConstructor.h"
#include "torvel/datastructures/zarn/realisation/RealisedDataSubcomponent.h"
#include "torvel/datastructures/zarn/realisation/RealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/RealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/VariableSubstitutionExpressionVisitor.h"
#include "torvel/datastructures/zarn/realisation/VariablesToValueReferences.h"
#include "torvel/datastructures/zarn/realisation/model_exception.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "LogCapture.h"
#include "ModelBuilder.h"
#include "PrintedText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace torvel;
using namespace testmodel;
using testsupport::LogCapture;
using testsupport::printed;
using testsupport::thrownMessage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using TreePtr = std::unique_ptr<ZarnExpressionTree>;

// A system with data x, y, z, b, r, c (a clock), v (continuous) and a subcomponent pump with
// data x (7), an event port start and the modes off and on; the system has
// the modes idle and on. Binding is relative to the realised system.
class BindingTest : public ::testing::Test {
protected:
    BindingTest() {
        model.component("Pump")
            .inEventPort("start")
            .data(ZarnIntTag, "x", 7)
            .initialMode("off")
            .mode("on");
        model.component("System")
            .data(ZarnIntTag, "x")
            .data(ZarnIntTag, "y", 2)
            .data(ZarnIntTag, "z", 3)
            .data(ZarnBoolTag, "b")
            .data(ZarnRealTag, "r")
            .clock("c")
            .data(ZarnContinuousTag, "v")
            .subcomponent("pump", "Pump")
            .initialMode("idle")
            .mode("on");
        auto [root, store] = ZarnModelConstructor().realise(model.root());
        // The realised root arrives as a raw pointer, and main takes over its ownership.
        main.reset(root);
        valuation = store;
        // Points into the tree that main owns, so it is valid only as long as main is and must not
        // be deleted.
        pump = main->findSubcomponent("pump");
    }

    // Returns a new binder by value. A test that passes the binder's address to a visitor first
    // stores it in a variable, because a temporary would be gone after the statement.
    VariablesToValueReferences binder() const { return VariablesToValueReferences(main.get(), valuation); }

    // The full names of the parts of the references, in order.
    static std::vector<std::string> namesOf(const std::vector<RealisedVariable*>& references) {
        std::vector<std::string> names;
        for (const RealisedVariable* reference : references) {
            // A leaf that did not bind is recorded as null; giving it a text of its own lets a
            // comparison show it instead of dereferencing it.
            names.push_back(reference != nullptr ? reference->part->fullIdentifier() : "(null)");
        }
        return names;
    }

    // Looks only among the modes of the given component, since the pump and the system both have a
    // mode called on and the tests tell the two apart by pointer. The result is null if the
    // component has no such mode.
    static const RealisedMode* modeOf(const ZarnComponentRealisation* component, const std::string& name) {
        for (const RealisedMode* mode : component->modes) {
            if (mode->name == name) {
                return mode;
            }
        }
        return nullptr;
    }

    // The name is resolved relative to the given component, so x gives one part for main and
    // another for pump.
    const RealisedPart* dataOf(const ZarnComponentRealisation* component, const std::string& name) const {
        const ZarnReference reference(name);
        return component->findIdentifier(&reference);
    }

    // Takes the tree out of the expression and leaves it to the caller to own. The expression has
    // to be a lone variable, because the cast gives null for anything else.
    static ZarnVariable* variableOf(Expr expression) {
        return dynamic_cast<ZarnVariable*>(expression.release());
    }

    ModelBuilder model;
    std::unique_ptr<ZarnComponentRealisation> main;
    ValuationPtr valuation;
    const ZarnComponentRealisation* pump = nullptr;
};

TEST_F(BindingTest, ReferencesListLeftOperandsBeforeRightOnesAndCasesInOrder) {
    const VariablesToValueReferences bind = binder();
    struct Case {
        const char* what;
        Expr expression;
        std::vector<std::string> references;
    };
    // The expected lists follow the order in which the operands are visited. For (z - y) * -x that
    // is z, y, x. A case expression gives the condition and value of each branch in turn and the
    // default last: b, x, then pump.x, y, then z.
    const Case cases[] = {
        {"sum", intVar("x") + intVar("pump.x"), {"main.x", "main.pump.x"}},
        {"nested", (intVar("z") - intVar("y")) * -intVar("x"), {"main.z", "main.y", "main.x"}},
        {"case",
         caseOf(ZarnIntTag, {{boolVar("b"), intVar("x")}, {intVar("pump.x") > 0, intVar("y")}}, intVar("z")),
         {"main.b", "main.x", "main.pump.x", "main.y", "main.z"}},
        {"same name twice", intVar("x") + intVar("x"), {"main.x", "main.x"}},
        {"no variables", Expr(1) + 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VariableSubstitutionExpressionVisitor visitor(&bind);
        // The visitor's references point at leaves of this tree, so it has to stay alive while
        // they are read.
        const TreePtr rebound(c.expression.get()->accept(&visitor));
        ASSERT_NE(rebound, nullptr);
        EXPECT_NE(rebound.get(), c.expression.get());
        EXPECT_EQ(namesOf(visitor.getReferences()), c.references);
        // Every reference is a leaf of the new tree and reads its part's slot.
        for (const RealisedVariable* reference : visitor.getReferences()) {
            const auto* part = dynamic_cast<const RealisedPart*>(reference->part);
            // The slot is asked of the component that owns the part, since main.pump.x belongs to
            // the pump and not to the system.
            EXPECT_EQ(reference->index, part->owner->valueRef(part));
            EXPECT_EQ(reference->valuation, valuation);
        }
    }
}

TEST_F(BindingTest, EveryOccurrenceOfANameGetsALeafOfItsOwn) {
    const VariablesToValueReferences bind = binder();
    VariableSubstitutionExpressionVisitor visitor(&bind);
    const Expr expression = intVar("x") + intVar("x");
    const TreePtr rebound(expression.get()->accept(&visitor));
    const std::vector<RealisedVariable*> references = visitor.getReferences();
    ASSERT_EQ(references.size(), 2u);
    EXPECT_NE(references[0], references[1]);
    EXPECT_EQ(references[0]->index, references[1]->index);
    valuation->setValue<ZarnInt>(references[0]->index, 4L);
    // The value 4 is written once, through the index of the first leaf, and both leaves read it: 4
    // + 4 = 8.
    EXPECT_EQ(dynamic_cast<const TypedZarnExpressionTree<ZarnInt>&>(*rebound).evaluateDirect(), 8);
}

TEST_F(BindingTest, ANameOfASubcomponentReadsItsSlotAndPrintsItsOwnName) {
    const VariablesToValueReferences bind = binder();
    const Expr expression = intVar("pump.x") + 1;
    VariableSubstitutionExpressionVisitor visitor(&bind);
    const TreePtr rebound(expression.get()->accept(&visitor));
    // A bound leaf prints the name of the part it reads, so the prefix pump is gone. The 7 is the
    // initial value in the pump and tells this slot from the system's own x, which starts at 0.
    EXPECT_EQ(printed(*rebound), "x{=7:int} + 1");
    ASSERT_EQ(visitor.getReferences().size(), 1u);
    EXPECT_EQ(visitor.getReferences()[0]->part, dataOf(pump, "x"));
    EXPECT_EQ(visitor.getReferences()[0]->index, pump->valueRef(dataOf(pump, "x")));
}

TEST_F(BindingTest, AnAssignmentReadsTheOldValueOfItsOwnTarget) {
    const ZarnAssignment increment(variableOf(intVar("x")), (intVar("x") + intVar("y")).release());
    // The binder is a temporary that ends with this statement, so the bound assignment has to work
    // without it. The raw result belongs to the caller.
    const std::unique_ptr<RealisedAssignment> bound(binder()(&increment));
    const RealisedPart* x = dataOf(main.get(), "x");
    EXPECT_EQ(bound->target()->part, x);
    EXPECT_EQ(bound->target()->index, main->valueRef(x));
    // The target is resolved on its own, so only the expression's slots are
    // references.
    EXPECT_EQ(bound->refsInAssignment(),
              (ValueReferenceSet{{ZarnIntTag, main->valueRef(x)},
                                 {ZarnIntTag, main->valueRef(dataOf(main.get(), "y"))}}));
    // Each application evaluates the right side before it writes x. With y = 2 the first gives 0 +
    // 2 = 2 and the second 2 + 2 = 4.
    bound->applyAssignment();
    bound->applyAssignment();
    EXPECT_EQ(valuation->getValueDirect<ZarnInt>(main->valueRef(x)), 4);
    EXPECT_EQ(printed(*bound), "x{=4:int} := x{=4:int} + y{=2:int}");
}

TEST_F(BindingTest, ModeLiteralsNameTheModesOfTheComponentOrOfASubcomponent) {
    const VariablesToValueReferences bind = binder();
    struct Case {
        const char* literal;
        const RealisedMode* mode;
    };
    // A prefix before the dot selects the subcomponent, and without a dot the mode is sought in
    // the system itself. The word right before the colon makes no difference: pump.state:on and
    // pump.x:on give the same mode, and so do mode:on, x:on and plain on.
    const Case cases[] = {
        {"pump.state:on", modeOf(pump, "on")}, {"pump.x:on", modeOf(pump, "on")},
        {"pump.x:off", modeOf(pump, "off")},   {"mode:on", modeOf(main.get(), "on")},
        {"x:on", modeOf(main.get(), "on")},    {"on", modeOf(main.get(), "on")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        // Guards the table itself: a misspelt mode would put null here, and a null in the value
        // would then count as a match.
        ASSERT_NE(c.mode, nullptr);
        const Expr literal = modeLit(c.literal);
        const std::unique_ptr<ZarnValue> value(bind.substituteValue(dynamic_cast<const ZarnValue*>(literal.get())));
        const auto* mode = dynamic_cast<const TypedZarnValue<ZarnModeVal>*>(value.get());
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->value(), c.mode);
        // The mode belongs to the realised component, so a value that refers to it must not delete
        // it.
        EXPECT_FALSE(mode->ownsMode());
    }
    // Values of other types, and a mode value without mode, are copied.
    const std::unique_ptr<ZarnValue> number(bind.substituteValue(dynamic_cast<const ZarnValue*>(Expr(5).get())));
    EXPECT_EQ(printed(*number), "5");
}

TEST_F(BindingTest, AModeValueComparesWithTheModeSlot) {
    const VariablesToValueReferences bind = binder();
    const Expr inPumpOn = modeVar("pump.mode") == modeLit("pump.state:on");
    VariableSubstitutionExpressionVisitor visitor(&bind);
    const TreePtr rebound(inPumpOn.get()->accept(&visitor));
    const auto& condition = dynamic_cast<const TypedZarnExpressionTree<ZarnBool>&>(*rebound);
    EXPECT_FALSE(condition.evaluateDirect());
    // The variable is the left operand and hence entry 0. The mode is written straight into the
    // pump's slot, without a transition, and has to be the pump's own on, because the system's
    // mode of that name is a different object.
    valuation->setValue<ZarnModeVal>(visitor.getReferences()[0]->index, modeOf(pump, "on"));
    EXPECT_TRUE(condition.evaluateDirect());
}

TEST_F(BindingTest, AGuardTermReadsBothTheValueAndTheDerivativeSlotOfItsVariable) {
    const std::unique_ptr<ZarnLinearExpression> syntax(guard(clockVar("c"), ">=", 3).build());
    const std::unique_ptr<ZarnLinearExpression> bound(binder()(syntax.get()));
    const RealisedPart* c = dataOf(main.get(), "c");
    ASSERT_EQ(bound->clauses.size(), 1u);
    ASSERT_EQ(bound->clauses[0]->expressions.size(), 1u);
    const LinExp& constraint = *bound->clauses[0]->expressions[0];
    ASSERT_EQ(constraint.terms.size(), 1u);
    const auto* value = dynamic_cast<const TypedRealisedVariable<ZarnClock>*>(constraint.terms[0].value);
    // A term holds two leaves of the same clock type. One reads the current value and the other
    // the derivative, which has a slot of its own found through valueRefTrajectory.
    const auto* rate = dynamic_cast<const TypedRealisedVariable<ZarnClock>*>(constraint.terms[0].rate);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(value->index, main->valueRef(c));
    EXPECT_EQ(rate->index, main->valueRefTrajectory(c));
    EXPECT_EQ(constraint.operatorType, parser::GreaterOrEqual);
    EXPECT_EQ(printed(*constraint.constant), "3");
    // The guard was written without a factor, and the bound term carries an explicit 1.
    EXPECT_EQ(printed(*constraint.terms[0].factor), "1");

    // The clock stands at 0 and runs at rate 1: the guard holds from 3 on.
    EXPECT_FALSE(bound->holds());
    EXPECT_EQ(printed(bound->holdsWhile()), "[3.000000, INFTY]");
    // Only the slot changes; the guard bound earlier sees the 5 when it is next evaluated.
    valuation->setValue<ZarnClock>(main->valueRef(c), 5.0);
    EXPECT_TRUE(bound->holds());
    EXPECT_EQ(printed(*bound), "c{=5:clock} >= 3");
}

TEST_F(BindingTest, AGuardOfSeveralClausesKeepsItsShape) {
    LinearGuard either = guard(clockVar("c"), "<", 2);
    // The Boolean condition joins the first clause next to its linear constraint, and orElse opens
    // a second clause. A clause holds if all its parts do, and the guard holds if one of its
    // clauses does.
    either.condition(boolVar("b")).orElse().require({{2, clockVar("c")}, {1, continuousVar("v")}}, "=", 4);
    const std::unique_ptr<ZarnLinearExpression> syntax(either.build());
    const std::unique_ptr<ZarnLinearExpression> bound(binder()(syntax.get()));
    EXPECT_EQ(printed(*bound), "c{=0:clock} < 2 and b{=0:bool} or 2 * c{=0:clock} + v{=0:continuous} = 4");
    ASSERT_EQ(bound->clauses.size(), 2u);
    ASSERT_NE(bound->clauses[0]->condition, nullptr);
    EXPECT_EQ(printed(*bound->clauses[0]->condition), "b{=0:bool}");
    // A clause without a Boolean part keeps a null condition, so code that walks the clauses has
    // to test for it.
    EXPECT_EQ(bound->clauses[1]->condition, nullptr);
    ASSERT_EQ(bound->clauses[1]->expressions.size(), 1u);
    const LinExp& sum = *bound->clauses[1]->expressions[0];
    ASSERT_EQ(sum.terms.size(), 2u);
    const RealisedPart* v = dataOf(main.get(), "v");
    // Terms keep the order in which they were given, so entry 1 is v, again with one leaf for the
    // value and one for the rate.
    EXPECT_EQ(dynamic_cast<const RealisedVariable&>(*sum.terms[1].value).index, main->valueRef(v));
    EXPECT_EQ(dynamic_cast<const RealisedVariable&>(*sum.terms[1].rate).index, main->valueRefTrajectory(v));
    EXPECT_EQ(printed(*sum.terms[0].factor), "2");
    EXPECT_FALSE(bound->isSimple());
}

TEST_F(BindingTest, ANameThatResolvesToNothingRefusesTheElementAndNamesEveryMissingName) {
    LogCapture log("root.realisation.valref", log4cplus::ERROR_LOG_LEVEL);
    const ZarnAssignment assignment(variableOf(intVar("x")), ((intVar("x") + 1) * intVar("ghost") +
                                                              intVar("pump.ghost")).release());
    // Binding does not stop at the first unknown name. The problems are joined with semicolons,
    // followed by the text of the element and the component it belongs to. The delete would free
    // the result, which nothing else owns, if no exception came.
    EXPECT_EQ(thrownMessage<model_exception>([&] { delete binder()(&assignment); }),
              "Unable to find id linked to variable ghost; Unable to find id linked to variable pump.ghost"
              " in assignment \"x :=  x + 1 * ghost + pump.ghost\" of main (System.impl)");
    // Compared before the next assignment is bound, as that one reports ghost again.
    EXPECT_THAT(log.lines(), ElementsAre("ERROR Unable to find id linked to variable ghost",
                                         "ERROR Unable to find id linked to variable pump.ghost"));
    // Log records name their source file relative to the project.
    EXPECT_THAT(log.files(), ElementsAre("torvel/datastructures/zarn/realisation/VariablesToValueReferences.cpp",
                                         "torvel/datastructures/zarn/realisation/VariablesToValueReferences.cpp"));

    // The target is resolved too.
    const ZarnAssignment toGhost(variableOf(intVar("ghost")), Expr(1).release());
    // The right side is a plain number, so the problem can only come from the target.
    EXPECT_THAT(thrownMessage<model_exception>([&] { delete binder()(&toGhost); }), HasSubstr("variable ghost"));
}

TEST_F(BindingTest, AFailedTreeIsNotRebuiltAndLeavesNoReferences) {
    const VariablesToValueReferences bind = binder();
    VariableSubstitutionExpressionVisitor visitor(&bind);
    const Expr expression = (intVar("x") + 1) * intVar("ghost");
    EXPECT_EQ(expression.get()->accept(&visitor), nullptr);
    // Although x did bind, its leaf is in no tree that the caller receives, so its reference is
    // dropped with it and does not point at a discarded leaf.
    EXPECT_THAT(visitor.getReferences(), IsEmpty());
    EXPECT_THAT(visitor.getProblems(), ElementsAre("Unable to find id linked to variable ghost"));

    // A lone leaf that does not bind is recorded as a null reference.
    VariableSubstitutionExpressionVisitor lone(&bind);
    EXPECT_EQ(intVar("ghost").get()->accept(&lone), nullptr);
    // Anyone who reads the references therefore has to check the returned tree, or each entry, for
    // null first.
    EXPECT_EQ(lone.getReferences(), std::vector<RealisedVariable*>{nullptr});
}

TEST_F(BindingTest, NamesThatDenoteNoSlotOfTheirTypeAreRefused) {
    struct Case {
        const char* what;
        Expr variable;
        std::string problem;
    };
    // The first two names are found but cannot be used, and each has a message of its own. The
    // last two give the message for an unknown name, even though pump exists as a subcomponent,
    // because it is not a data element.
    const Case cases[] = {
        {"event port", boolVar("pump.start"), "Variable pump.start names an event port, which holds no value"},
        {"other type", realVar("x"), "Variable x of type real names main.x of type int"},
        {"no subcomponent", intVar("tank.x"), "Unable to find id linked to variable tank.x"},
        {"subcomponent itself", intVar("pump"), "Unable to find id linked to variable pump"},
    };
    const VariablesToValueReferences bind = binder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so the lines hold the error of that case alone.
        LogCapture log("root.realisation.valref");
        std::string problem;
        // At this level a failure is a null result with its text in problem. The exception arises
        // only when a whole element is bound.
        EXPECT_EQ(bind.substituteVariable(dynamic_cast<const ZarnVariable*>(c.variable.get()), &problem), nullptr);
        EXPECT_EQ(problem, c.problem);
        EXPECT_THAT(log.lines(), ElementsAre("ERROR " + c.problem));
    }
}

TEST_F(BindingTest, ModeLiteralsThatNameNothingAreRefused) {
    struct Case {
        const char* literal;
        const char* logged;
    };
    // Each literal fails at a different step. There is no subcomponent ghost; the system has idle
    // and on but not off; the pump has off and on but not idle.
    const Case cases[] = {
        {"ghost.state:on", "ERROR Unable to find subcomponent ghost"},
        {"x:off", "ERROR Unable to find mode off"},
        {"pump.x:idle", "ERROR Unable to find mode idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        LogCapture log("root.realisation.valref");
        const ZarnAssignment assignment(variableOf(modeVar("mode")), modeLit(c.literal).release());
        // The exception quotes the whole literal, while the log line names just the piece that was
        // not found.
        EXPECT_THAT(thrownMessage<model_exception>([&] { delete binder()(&assignment); }),
                    HasSubstr(std::string("of the mode literal ") + c.literal));
        EXPECT_THAT(log.lines(), ElementsAre(c.logged));
    }
}

TEST_F(BindingTest, ElementsWhoseTypesDoNotFitAreRefused) {
    // Both names resolve, so the refusal rests on the types alone: an int does not become a bool.
    const ZarnAssignment boolFromInt(variableOf(boolVar("b")), intVar("x").release());
    EXPECT_EQ(thrownMessage<model_exception>([&] { delete binder()(&boolFromInt); }),
              "A value of type int cannot be assigned to b of type bool in assignment \"b :=  x\" of main "
              "(System.impl)");
    const ZarnFlow intoBool(variableOf(boolVar("b")), (intVar("x") + 1).release(), {});
    EXPECT_THAT(thrownMessage<model_exception>([&] { delete binder()(&intoBool, {}); }),
                HasSubstr("A value of type int cannot flow into b of type bool"));
}

TEST_F(BindingTest, ATrajectoryEquationDrivesTheDerivativeSlotOfItsVariable) {
    const TypedZarnTrajectoryEquation<ZarnReal> filling(new TypedZarnVariable<ZarnContinuous>("v"),
                                                       new TypedZarnValue<ZarnReal>(0.5));
    const std::unique_ptr<RealisedTrajectoryEquation> bound(binder()(&filling));
    const RealisedPart* v = dataOf(main.get(), "v");
    // The equation keeps two leaves: variable is the slot of the value that grows, and target is
    // the slot of its rate, the one that applyAssignment writes.
    EXPECT_EQ(bound->variable()->index, main->valueRef(v));
    EXPECT_EQ(bound->target()->index, main->valueRefTrajectory(v));
    // The rate is the constant 0.5, so the right side reads no slot.
    EXPECT_THAT(bound->refsInAssignment(), IsEmpty());
    // The order matters: applyAssignment stores the rate 0.5, and applyTime then moves the value
    // along it for two time units, 0 + 0.5 * 2.0 = 1.0.
    bound->applyAssignment();
    bound->applyTime(2.0);
    EXPECT_EQ(valuation->getValueDirect<ZarnContinuous>(main->valueRefTrajectory(v)), 0.5);
    EXPECT_EQ(valuation->getValueDirect<ZarnContinuous>(main->valueRef(v)), 1.0);

    // An equation of a variable that does not exist, and one without
    // variable, are refused.
    const TypedZarnTrajectoryEquation<ZarnReal> unknown(new TypedZarnVariable<ZarnContinuous>("level"),
                                                       new TypedZarnValue<ZarnReal>(0.5));
    EXPECT_THAT(thrownMessage<model_exception>([&] { delete binder()(&unknown); }),
                HasSubstr("variable level in trajectory equation \"level' = 0.5\""));
    const TypedZarnTrajectoryEquation<ZarnReal> withoutVariable(nullptr, new TypedZarnValue<ZarnReal>(0.5));
    // With no variable to name, the message identifies the equation by its rate.
    EXPECT_EQ(thrownMessage<model_exception>([&] { delete binder()(&withoutVariable); }),
              "A trajectory equation with the rate 0.5 has no continuous variable in main (System.impl)");
}

TEST_F(BindingTest, ARealisedVariableInASyntaxTreeIsCopiedWithAWarning) {
    // This warning goes to a different logger from the binding errors captured in the other tests.
    LogCapture log("root.constructors.subst");
    const VariablesToValueReferences bind = binder();
    const TypedRealisedVariable<ZarnInt> leaf(valuation, main->valueRef(dataOf(main.get(), "x")),
                                              dataOf(main.get(), "x"));
    VariableSubstitutionExpressionVisitor visitor(&bind);
    // The leaf is a local object, so the visitor must return a new one for the pointer to own.
    const TreePtr copy(leaf.accept(&visitor));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &leaf);
    EXPECT_EQ(dynamic_cast<const RealisedVariable&>(*copy).index, leaf.index);
    // Leaves made from names are listed as references; a copied one is not.
    EXPECT_THAT(visitor.getReferences(), IsEmpty());
    EXPECT_THAT(log.lines(), ElementsAre("WARN This is strange, we want to replace variables with value "
                                         "references, why is there already a value reference here?"));
}

}  // namespace
