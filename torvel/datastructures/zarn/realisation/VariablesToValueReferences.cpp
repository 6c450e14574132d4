/*
 * Turns the syntax expressions of one realised component into bound ones whose variable leaves
 * refer to slots of a valuation. A name goes through findIdentifier to a part, the part's owner
 * gives the slot index, and makeValueReference joins that index with the shared valuation. The
 * call operators send the substitution visitor over whole trees, and the visitor comes back to the
 * binder for the leaves. Leaf methods report failure as null plus a text, which the call operators
 * turn into an exception through refuse, so a caller gets a complete result or none.
 */
#include "torvel/datastructures/zarn/realisation/VariablesToValueReferences.h"

#include "torvel/datastructures/zarn/realisation/ModelRefusal.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedAssignment.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedTrajectoryEquation.h"
#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/VariableSubstitutionExpressionVisitor.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/OwnedElements.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <log4cplus/logger.h>

#include <memory>
#include <sstream>
#include <utility>

namespace torvel {

namespace {

// The function-local static creates the logger on the first call, not during static
// initialisation.
log4cplus::Logger& valueReferenceLogger() {
    static log4cplus::Logger logger = log4cplus::Logger::getInstance("root.realisation.valref");
    return logger;
}

// Logs a binding failure at ERROR and hands its text to the caller.
void fail(const std::string& text, std::string* problem, int line) {
    // The line is the caller's `__LINE__`, so the log points at the check that failed and not at
    // this helper.
    logMessage(valueReferenceLogger(), log4cplus::ERROR_LOG_LEVEL, __FILE__, line,
               [&](std::ostream& message) { message << text; });
    if (problem != nullptr) {
        *problem = text;
    }
}

// The path of a mode literal ("pump.state" of "pump.state:on") without its
// last piece, as the names of the subcomponents to go down through.
std::vector<std::string> subcomponentPath(const std::string& path) {
    // Each piece that ends in a dot is kept, and the text after the last dot is dropped.
    // "a.b.state" gives "a" and "b": the dots are at 1 and 3, so `start` moves 0, 2, 4 and the
    // search from 4 finds nothing. A path without a dot gives an empty list, which leaves the
    // caller at its own component.
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (std::string::size_type dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
        pieces.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return pieces;
}

using TreePtr = std::unique_ptr<ZarnExpressionTree>;
using VariablePtr = std::unique_ptr<RealisedVariable>;

// `tree` as a bool tree, or null.
std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> asCondition(TreePtr tree) {
    // Ownership moves only when the cast succeeds. A tree of another type stays with the parameter
    // and is deleted with it, and the caller gets null.
    auto* condition = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(tree.get());
    if (condition != nullptr) {
        tree.release();
    }
    return std::unique_ptr<TypedZarnExpressionTree<ZarnBool>>(condition);
}

}  // namespace

// The realisation is kept as a bare pointer and read on each binding, so it has to outlive this
// object.
VariablesToValueReferences::VariablesToValueReferences(const ZarnComponentRealisation* realisation,
                                                       ValuationPtr valuation)
    : valuation(std::move(valuation)), realisation(realisation) {}

RealisedVariable* VariablesToValueReferences::substituteVariable(const ZarnVariable* variable,
                                                                 std::string* problem) const {
    return bindVariable(variable, Slot::Value, problem);
}

// Same lookup and checks as for the value slot; only the slot map read in the part's owner
// differs.
RealisedVariable* VariablesToValueReferences::substituteTrajVariable(const ZarnVariable* variable,
                                                                     std::string* problem) const {
    return bindVariable(variable, Slot::Derivative, problem);
}

RealisedVariable* VariablesToValueReferences::bindVariable(const ZarnVariable* variable, Slot slot,
                                                           std::string* problem) const {
    // The order of the checks matters: the owner's slot lookup throws std::out_of_range for a part
    // without a slot, so unsuitable parts have to be turned away, with a null and a text, before
    // it is asked.
    const RealisedPart* part = realisation->findIdentifier(variable);
    if (part == nullptr) {
        fail("Unable to find id linked to variable " + writtenName(*variable), problem, __LINE__);
        return nullptr;
    }
    // Only data parts have slots, and a leaf reads the store of its own
    // type: bound to a part of another type it would read another slot.
    if (dynamic_cast<const RealisedEventPort*>(part) != nullptr) {
        fail("Variable " + writtenName(*variable) + " names an event port, which holds no value", problem,
             __LINE__);
        return nullptr;
    }
    if (part->type() != variable->type()) {
        fail("Variable " + writtenName(*variable) + " of type " + typeKeyword(variable->type()) + " names " +
                 part->fullIdentifier() + " of type " + typeKeyword(part->type()),
             problem, __LINE__);
        return nullptr;
    }
    // The index comes from the part's owner and not from `realisation`: for "sub.x" the part
    // belongs to the instance sub, and an instance holds slots for its own parts only.
    const ValueRef index =
        slot == Slot::Value ? part->owner->valueRef(part) : part->owner->valueRefTrajectory(part);
    return makeValueReference(variable->type(), valuation, index, part);
}

ZarnValue* VariablesToValueReferences::substituteValue(const ZarnValue* value, std::string* problem) const {
    // A value that is no mode literal, or a mode value with no mode in it, has no name to resolve
    // and is cloned.
    const auto* modeValue = dynamic_cast<const TypedZarnValue<ZarnModeVal>*>(value);
    if (modeValue == nullptr || modeValue->value() == nullptr) {
        // Every value copies itself as a value.
        return dynamic_cast<ZarnValue*>(value->clone());
    }
    // The placeholder is named by the literal's text: path ":" mode name,
    // or the mode name alone.
    const std::string& literal = modeValue->value()->name;
    // Only the first colon splits the text: "pump.state:on" gives the path "pump.state" and the
    // mode name "on". Without a colon both take the whole text, so "on" has a path without dots
    // and is looked up in this component itself.
    const std::string::size_type colon = literal.find(':');
    const std::string path = colon == std::string::npos ? literal : literal.substr(0, colon);
    const std::string modeName = colon == std::string::npos ? literal : literal.substr(colon + 1);

    // The walk starts here and goes down one level per piece. For "pump.state" that is one step,
    // to pump; the last piece, "state", takes no part in the search.
    const ZarnComponentRealisation* component = realisation;
    for (const std::string& piece : subcomponentPath(path)) {
        component = component->findSubcomponent(piece);
        if (component == nullptr) {
            // With null, fail only logs; the text for the caller is written below and adds the
            // whole literal.
            fail("Unable to find subcomponent " + piece, nullptr, __LINE__);
            if (problem != nullptr) {
                *problem = "Unable to find subcomponent " + piece + " of the mode literal " + literal;
            }
            return nullptr;
        }
    }
    // Modes of the component reached are compared by name, in attach order, and the first match
    // wins.
    for (const RealisedMode* mode : component->modes) {
        if (mode->name == modeName) {
            // The realised mode belongs to its component instance, which deletes it in its
            // destructor, so the value is made with modeNotOwned and must leave the mode alone.
            return new TypedZarnValue<ZarnModeVal>(mode, modeNotOwned);
        }
    }
    fail("Unable to find mode " + modeName, nullptr, __LINE__);
    if (problem != nullptr) {
        *problem = "Unable to find mode " + modeName + " of the mode literal " + literal;
    }
    return nullptr;
}

template <class Rule, class Make>
Rule* VariablesToValueReferences::bindRule(const ZarnAssignment* rule, const Element& element, const char* refusal,
                                           const Make& make) const {
    VariableSubstitutionExpressionVisitor visitor(this);
    TreePtr expression(rebind(visitor, rule->expression, element));
    // The target is bound by requireVariable and not by the visitor, so this list holds what the
    // expression reads. For a target x and an expression over y and z it is y, z.
    const std::vector<RealisedVariable*> references = visitor.getReferences();
    VariablePtr target(requireVariable(rule->variable, Slot::Value, element));
    // `make` gets bare pointers while the unique_ptrs still own both trees. Null means it took
    // neither of them, and they are freed when refuse throws.
    Rule* bound = make(target.get(), expression.get(), references, ValuationPtr(valuation));
    if (bound == nullptr) {
        // `refusal` is the middle of the sentence, with its own blanks: " cannot flow into " gives
        // "A value of type ... cannot flow into x of type ...".
        refuse("A value of type " + typeKeyword(expression->type()) + refusal + writtenName(*rule->variable) + " of type " +
                   typeKeyword(target->type()),
               element);
    }
    // The bound rule owns both trees now. Releasing them before the null check would leak them on
    // a refusal; keeping them would delete them twice.
    target.release();
    expression.release();
    return bound;
}

RealisedAssignment* VariablesToValueReferences::operator()(const ZarnAssignment* assignment) const {
    return bindRule<RealisedAssignment>(
        assignment, Element{"assignment", assignment}, " cannot be assigned to ",
        [](RealisedVariable* target, ZarnExpressionTree* expression, const std::vector<RealisedVariable*>& references,
           ValuationPtr share) { return makeAssignment(target, expression, references, std::move(share)); });
}

RealisedFlow* VariablesToValueReferences::operator()(const ZarnFlow* flow,
                                                     const std::vector<const RealisedMode*>& activeModes) const {
    // A flow converts to its ZarnAssignment base, so bindRule reads its expression and variable
    // like those of an assignment. Capturing activeModes by reference works because bindRule calls
    // the lambda before it returns.
    return bindRule<RealisedFlow>(flow, Element{"flow", flow}, " cannot flow into ",
                                  [&activeModes](RealisedVariable* target, ZarnExpressionTree* expression,
                                                 const std::vector<RealisedVariable*>& references,
                                                 ValuationPtr share) {
                                      return makeFlow(target, expression, references, std::move(share), activeModes);
                                  });
}

RealisedTrajectoryEquation* VariablesToValueReferences::operator()(const ZarnTrajectoryEquation* equation) const {
    if (equation->variable() == nullptr) {
        // Without its variable the equation cannot be printed either.
        std::ostringstream rate;
        equation->rhs()->printZarn(rate);
        // This Element names neither a kind nor an element, so the printed rate is what identifies
        // the equation.
        refuse("A trajectory equation with the rate " + rate.str() + " has no continuous variable",
               Element{nullptr, nullptr});
    }
    const Element element{"trajectory equation", equation};
    VariableSubstitutionExpressionVisitor visitor(this);
    ValuationPtr share = valuation;
    TreePtr rate(rebind(visitor, equation->rhs(), element));
    const std::vector<RealisedVariable*> references = visitor.getReferences();
    // One syntax variable is bound twice, to its derivative slot and to its value slot, as two
    // separate objects. Neither enters `references`, which lists the variables of the rate alone.
    VariablePtr derivative(requireVariable(equation->variable(), Slot::Derivative, element));
    VariablePtr variable(requireVariable(equation->variable(), Slot::Value, element));
    RealisedTrajectoryEquation* bound =
        makeTrajectory(variable.get(), derivative.get(), rate.get(), references, std::move(share));
    // As in bindRule, null means that nothing was taken over, and the three unique_ptrs free their
    // objects as refuse throws.
    if (bound == nullptr) {
        refuse("A rate of type " + typeKeyword(rate->type()) + " cannot drive " + writtenName(*equation->variable()) +
                   " of type " + typeKeyword(variable->type()),
               element);
    }
    variable.release();
    derivative.release();
    rate.release();
    return bound;
}

// The boolean tree and the clauses are bound one after the other through a single visitor. The
// finished pieces stay in local owners until the final return, so a refusal at a late term
// discards what was bound before it.
ZarnLinearExpression* VariablesToValueReferences::operator()(const ZarnLinearExpression* expression) const {
    if (expression->expression == nullptr) {
        refuse("A guard or invariant has no boolean expression", Element{nullptr, nullptr});
    }
    const Element element{"condition", expression};
    VariableSubstitutionExpressionVisitor visitor(this);
    const auto rebindCondition = [&](const ZarnExpressionTree* tree) {
        auto condition = asCondition(TreePtr(rebind(visitor, tree, element)));
        // Null can only mean a wrong type here, since rebind throws for a tree that does not bind.
        if (condition == nullptr) {
            refuse("The condition is not boolean", element);
        }
        return condition;
    };

    auto tree = rebindCondition(expression->expression);
    std::vector<std::unique_ptr<Clause>> clauses;
    for (const Clause* clause : expression->clauses) {
        // A clause may lack a condition: it stays null in the bound clause and is not refused,
        // unlike a missing constant, factor, value or rate.
        auto condition = clause->condition != nullptr ? rebindCondition(clause->condition) : nullptr;
        auto bound = std::make_unique<Clause>(condition.release());
        for (const LinExp* constraint : clause->expressions) {
            // rebind would refuse a null constant too, but only as "An expression is missing".
            if (constraint->constant == nullptr) {
                refuse("A linear constraint has no constant", element);
            }
            auto boundConstraint = std::make_unique<LinExp>(rebind(visitor, constraint->constant, element),
                                                            constraint->operatorType);
            // boundConstraint is empty after the release below, so `filled` keeps the address for
            // adding the terms. The clause already holds the constraint by then, so a refused term
            // leaves no loose constraint behind.
            LinExp* filled = boundConstraint.get();
            bound->addExpr(boundConstraint.release());
            for (const Term& term : constraint->terms) {
                // All three parts of a term must bind before the constraint gets any of them;
                // until then each has its own owner, so a refused rate frees the factor and the
                // value. `value` reads a value slot and `rate` a derivative slot.
                TreePtr factor(rebind(visitor, term.factor, element));
                VariablePtr value(requireVariable(term.value, Slot::Value, element));
                VariablePtr rate(requireVariable(term.rate, Slot::Derivative, element));
                filled->addTerm(value.release(), rate.release(), factor.release());
            }
        }
        clauses.push_back(std::move(bound));
    }
    // No refusal can follow, so ownership passes to the new expression.
    return new ZarnLinearExpression(tree.release(), releaseAll(clauses));
}

// Never returns, so the checks that call it need no else branch and may use the tested pointer
// right after it.
void VariablesToValueReferences::refuse(const std::string& problem, const Element& element) const {
    refuseModel(*realisation, problem, element.kind, element.element);
}

RealisedVariable* VariablesToValueReferences::requireVariable(const ZarnExpressionTree* tree, Slot slot,
                                                              const Element& element) const {
    // The tree has to be a variable itself: a null pointer and any other kind of expression both
    // fail the cast and get the same text.
    const auto* variable = dynamic_cast<const ZarnVariable*>(tree);
    if (variable == nullptr) {
        refuse("A variable is missing", element);
    }
    std::string problem;
    RealisedVariable* bound = bindVariable(variable, slot, &problem);
    if (bound == nullptr) {
        refuse(problem, element);
    }
    return bound;
}

ZarnExpressionTree* VariablesToValueReferences::rebind(VariableSubstitutionExpressionVisitor& visitor,
                                                       const ZarnExpressionTree* tree,
                                                       const Element& element) const {
    // Refused before accept is called on it, so callers may pass pointers they have not checked,
    // as is done with the factors of linear terms.
    if (tree == nullptr) {
        refuse("An expression is missing", element);
    }
    // A visitor can serve several trees and its problem list only grows, so this count marks where
    // the problems of this tree begin.
    const std::size_t problemsBefore = visitor.getProblems().size();
    ZarnExpressionTree* rebound = tree->accept(&visitor);
    if (rebound == nullptr) {
        std::string problems;
        const std::vector<std::string>& all = visitor.getProblems();
        for (std::size_t i = problemsBefore; i < all.size(); ++i) {
            // The separator goes before each text but the first: two leaves that do not bind give
            // "first; second".
            problems += (problems.empty() ? "" : "; ") + all[i];
        }
        // Null without a recorded text is still a failure, so a general sentence takes its place
        // and the caller never sees null.
        refuse(problems.empty() ? "An expression does not bind" : problems, element);
    }
    return rebound;
}

}  // namespace torvel
