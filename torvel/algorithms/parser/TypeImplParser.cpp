/*
 * Turns the component implementations found in a subpackage's DOM tree into syntax objects and
 * hands them to the package constructor. parseSubpackageImpls drives the work: an implementation
 * first looks up its declared type in that same constructor, so the types must have been added
 * beforehand, and then its child lists are read one after another. Guards and invariants both go
 * through linearExpression, which joins a boolean tree with clauses of linear constraints.
 * Finished parts wait in unique_ptrs and are released into the object that keeps them, so an
 * exception while reading frees what is still waiting. Ids come from static counters shared beyond
 * this parser.
 */
#include "torvel/algorithms/parser/TypeImplParser.h"

#include "torvel/algorithms/parser/ExpressionParser.h"
#include "torvel/algorithms/parser/OwnedList.h"
#include "torvel/algorithms/parser/ZarnComponentImplementationConstructor.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/datastructures/zarn/syntax/TypedZarnTrajectoryEquation.h"
#include "torvel/datastructures/zarn/syntax/ZarnAssignment.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackageConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransition.h"
#include "torvel/datastructures/zarn/syntax/ZarnTransitionTrigger.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <stdexcept>

namespace torvel {

namespace {

using xercesc::DOMElement;
using namespace parser::util;

using Ids = ZarnComponentImplementationConstructor;

// Callers depend on this not returning: parseTrajectory ends with a call to it and has no return
// value after it, and parseLinExp uses its constraint after a catch block that calls it.
[[noreturn]] void refuseElement(const DOMElement* element, const std::string& text) {
    throw parser::ZarnXmlCorruptedZarnException(text + " in element '" + nodeName(element, false) + "'");
}

// Mode kinds by their code in the model file; any other code is an error mode.
ZarnModeType modeType(unsigned int code) {
    // Code 2 has no case of its own and gives ERROR just as 4 or 17 would, so no number is refused
    // here.
    switch (code) {
        case 0: return INITIAL;
        case 1: return ACTIVATION;
        case 3: return NORMAL;
        default: return ERROR;
    }
}

// The equation of a rate of type T (int, real or continuous) that `rate`
// holds; takes over both.
template <class T>
std::unique_ptr<ZarnTrajectoryEquation> trajectoryEquation(std::unique_ptr<TypedZarnVariable<ZarnContinuous>>& variable,
                                                           std::unique_ptr<ZarnExpressionTree>& rate) {
    // parseTrajectory picks T from rate->type(), and this cast relies on that choice matching the
    // value's real class.
    auto* typedRate = dynamic_cast<TypedZarnValue<T>*>(rate.get());
    std::unique_ptr<ZarnTrajectoryEquation> equation(
        new TypedZarnTrajectoryEquation<T>(variable.get(), typedRate));
    // The caller's pointers, passed by reference, are emptied only once the equation exists. If
    // creating it throws, they still own the variable and the rate.
    variable.release();
    rate.release();
    return equation;
}

}  // namespace

// The expression reader is borrowed, not owned; the methods call it for conditions, constants,
// variables and rates.
ZarnXmlParser::TypeImplParser::TypeImplParser(parser::XmlContext& context, const ExpressionParser* expressions)
    : AbstractZarnXmlParser(context), mExpressions(expressions) {}

ZarnXmlParser::TypeImplParser::~TypeImplParser() = default;

void ZarnXmlParser::TypeImplParser::parseSubpackageImpls(ZarnPackageConstructor& constructor,
                                                         const DOMElement* subpackage) const {
    // The element has to be present but may hold no implementations, in which case the loop adds
    // nothing.
    const DOMElement* implementations =
        expectChildNode(subpackage, tags().implementations, "Package needs implementations defined", false);
    for (const DOMElement* implementation :
         listChildrenWithTag(implementations, tags().componentImplementation, false)) {
        // Implementations join the package one at a time, so those read before a failing one are
        // already in it when the exception leaves this method.
        constructor.addImplementation(parseComponentImplementation(implementation, constructor).release());
    }
}

// Splits the name, resolves the type, reads the child lists into local vectors and builds the
// result from them at the end. The reactivation transitions are the one list that may be absent; a
// missing element for another list is refused, and parseModes also demands at least one entry.
std::unique_ptr<ZarnComponentImplementation> ZarnXmlParser::TypeImplParser::parseComponentImplementation(
    const DOMElement* implementation, const ZarnPackageConstructor& constructor) const {
    const std::string name = getNameFromChildNodes(implementation);
    // "Type.impl"; pieces after a second "." are ignored.
    const std::string::size_type dot = name.find('.');
    if (dot == std::string::npos) {
        throw parser::ZarnXmlCorruptedZarnException("Implementation name " + name +
                                                    " does not have the form <type>.<implementation>");
    }
    const std::string typeName = name.substr(0, dot);
    // The length is the distance between the two dots. For "Pump.fast.v2" the dots are at 4 and 9,
    // so 9 - 4 - 1 = 4 characters from position 5 give "fast". With no second dot, find returns
    // npos, the length becomes huge and substr cuts it to the end of the string.
    const std::string implementationName = name.substr(dot + 1, name.find('.', dot + 1) - dot - 1);

    // The declaration stays a plain pointer because the package constructor hands it out without
    // giving it up here. It is looked up before the first mode is read, so an unknown type fails
    // without taking any ids.
    const ZarnComponentDeclaration* declaration = nullptr;
    try {
        declaration = constructor.getDeclarationFromCurrentPackage(typeName);
    } catch (const std::invalid_argument&) {
        throw parser::UnknownTypeException("", typeName);
    }

    // These reads stay separate statements because parseMode, parseTransition and
    // parseSubcomponent draw ids from counters. Moved into the argument list of the final call,
    // they would run in an unspecified order and the numbering could change.
    auto modes = parseModes(expectChildNode(implementation, tags().modes, "Implementations require modes", false));
    auto transitions = parseTransitions(
        expectChildNode(implementation, tags().normalModeTransitions, "We expect a list of transitions", false));
    // Stays empty when the element is absent, so the implementation then gets an empty list and no
    // error is raised.
    std::vector<std::unique_ptr<ZarnTransition>> reactivationTransitions;
    if (const DOMElement* list = findChildWithName(implementation, tags().reactivationModeTransitions, false)) {
        reactivationTransitions = parseTransitions(list);
    }
    auto connections = parseConnections(
        expectChildNode(implementation, tags().dataPortConnections, "We expect a list of data connections", false),
        false);
    auto eventConnections = parseConnections(
        expectChildNode(implementation, tags().eventPortConnections, "We expect a list of event connections", false),
        true);
    auto flows = parseFlows(expectChildNode(implementation, tags().flows, "We expect a list of flows", false));
    auto subcomponents = parseSubcomponents(expectChildNode(implementation, tags().nonDataSubcomponents,
                                                            "Expects a dictionary with subcomponents", false));
    auto dataSubcomponents = parseDataSubcomponents(expectChildNode(
        implementation, tags().dataSubcomponents, "Expects a dictionary with datasubcomponents", false));

    // The implementation takes a single connection list: data connections first, event connections
    // after them. They can still be told apart because parseConnection stored the event flag in
    // each one.
    for (auto& connection : eventConnections) {
        connections.push_back(std::move(connection));
    }
    // Takes over every element, also when it fails.
    return std::make_unique<ZarnComponentImplementation>(
        implementationName, declaration, parser::releaseAll<ZarnSubComponent>(subcomponents),
        parser::releaseAll<ZarnDataSubcomponent>(dataSubcomponents), parser::releaseAll<ZarnFlow>(flows),
        parser::releaseAll<ZarnConnection>(connections), parser::releaseAll<ZarnMode>(modes),
        parser::releaseAll<ZarnTransition>(transitions), parser::releaseAll<ZarnTransition>(reactivationTransitions));
}

std::vector<std::unique_ptr<ZarnMode>> ZarnXmlParser::TypeImplParser::parseModes(const DOMElement* modes) const {
    const std::vector<const DOMElement*> elements = listChildrenWithTag(modes, tags().mode, false);
    // An empty mode list is refused here, unlike the other lists of an implementation, which are
    // passed on with no such check.
    if (elements.empty()) {
        throw parser::ZarnXmlNodeMissingException(transcode(tags().mode), nodeName(modes, false), "");
    }
    return parser::readEach(elements, [this](const DOMElement* mode) { return parseMode(mode); });
}

std::unique_ptr<ZarnMode> ZarnXmlParser::TypeImplParser::parseMode(const DOMElement* mode) const {
    const std::string name = getNameFromChildNodes(mode);
    const ZarnModeType type = modeType(
        getNaturalNumberContent(expectChildNode(mode, tags().type, "Mode type expected for modes", false), "Mode type"));
    const DOMElement* invariantElement = findChildWithName(mode, tags().invariant, false);
    // Without an invariant the mode is built with a null invariant and no trajectory equations,
    // and no clauses are asked for.
    if (invariantElement == nullptr) {
        return std::make_unique<ZarnMode>(Ids::mModeId++, name, type, nullptr,
                                          std::vector<ZarnTrajectoryEquation*>());
    }
    // The clauses are looked for below the mode itself, as a sibling of the invariant element, so
    // the mode is passed as the parent.
    std::unique_ptr<ZarnLinearExpression> invariant = linearExpression(
        invariantElement, "Invariant is not of type BOOL", mode, "Mode invariant was not properly preprocessed");
    std::vector<std::unique_ptr<ZarnTrajectoryEquation>> trajectories;
    if (const DOMElement* list = findChildWithName(mode, tags().trajectories, false)) {
        trajectories = parseTrajectories(list);
    }
    // The id is taken after the invariant and the trajectories have been read, so a mode that
    // fails while being read leaves the counter as it was.
    const unsigned int id = Ids::mModeId++;
    return std::unique_ptr<ZarnMode>(new ZarnMode(id, name, type, invariant.release(),
                                                  parser::releaseAll<ZarnTrajectoryEquation>(trajectories)));
}

// A clause may have a condition, linear constraints or both, and one with neither is refused. An
// empty clause list is accepted and gives an empty vector.
std::vector<std::unique_ptr<Clause>> ZarnXmlParser::TypeImplParser::parseClauses(const DOMElement* clauses) const {
    std::vector<std::unique_ptr<Clause>> result;
    for (const DOMElement* element : listChildrenWithTag(clauses, tags().clause, false)) {
        const DOMElement* conditionElement = findChildWithName(element, tags().cond, false);
        const DOMElement* equations = findChildWithName(element, tags().equations, false);
        if (conditionElement == nullptr && equations == nullptr) {
            throw parser::ZarnXmlCorruptedZarnException(
                "Invariant clause has no children, needs condition or linear expressions");
        }
        // Stays null for a clause made of linear constraints alone, and the Clause is then created
        // with a null condition.
        std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> condition;
        if (conditionElement != nullptr) {
            condition = booleanExpression(conditionElement, "Clause condition is not of type BOOL");
        }
        std::unique_ptr<Clause> clause(new Clause(condition.release()));
        if (equations != nullptr) {
            for (const DOMElement* linExp : listChildrenWithTag(equations, tags().linExp, false)) {
                // The clause takes the constraint over at once. If a later constraint fails, the
                // unique_ptr around the clause cleans up.
                clause->addExpr(parseLinExp(linExp).release());
            }
        }
        result.push_back(std::move(clause));
    }
    return result;
}

// Reads the constant and the operator first because the LinExp is constructed from them, then adds
// the terms one by one. A constraint whose terms element is empty keeps just its constant and
// operator.
std::unique_ptr<LinExp> ZarnXmlParser::TypeImplParser::parseLinExp(const DOMElement* linExp) const {
    std::unique_ptr<ZarnExpressionTree> constant =
        requireExpression(expectChildNode(linExp, tags().constant, "LinExp must have constant expression", false),
                          "Constant of linear constraint");
    const parser::OperatorType code = parser::parsedIntToOperatorType(getIntegerNumberContent(
        expectChildNode(linExp, tags().linExpOperator, "LinExp must have operator", false), "Operator must be integer"));
    std::unique_ptr<LinExp> constraint;
    try {
        // Deletes the constant when it refuses the operator.
        constraint.reset(new LinExp(constant.release(), code));
    } catch (const std::invalid_argument& e) {
        // Turns the syntax class's refusal into the parser's own exception, which also names the
        // element. Control does not come back, so constraint is set in the code below.
        refuseElement(linExp, e.what());
    }
    const DOMElement* terms = expectChildNode(linExp, tags().terms, "LinExp must have terms", false);
    for (const DOMElement* term : listChildrenWithTag(terms, tags().term, false)) {
        const DOMElement* factorElement = expectChildNode(term, tags().factor, "Term must have factor", false);
        const DOMElement* variableElement = expectChildNode(term, tags().var, "Term must have variable", false);
        std::unique_ptr<ZarnExpressionTree> factor = requireExpression(factorElement, "Factor of term");
        std::unique_ptr<ZarnExpressionTree> value = requireExpression(variableElement, "Variable of term");
        // addTerm takes over three separate trees. The variable appears in two of them, so it is
        // cloned; passing the same pointer twice would give one tree two owners.
        std::unique_ptr<ZarnExpressionTree> rate(value->clone());
        constraint->addTerm(value.release(), rate.release(), factor.release());
    }
    return constraint;
}

std::vector<std::unique_ptr<ZarnTrajectoryEquation>> ZarnXmlParser::TypeImplParser::parseTrajectories(
    const DOMElement* trajectories) const {
    return parser::readEach(listChildrenWithTag(trajectories, tags().trajectoryEquationTreeNode, false),
                            [this](const DOMElement* trajectory) { return parseTrajectory(trajectory); });
}

// Both children are looked up before either is interpreted, so a missing rate is reported ahead of
// an unsuitable variable.
std::unique_ptr<ZarnTrajectoryEquation> ZarnXmlParser::TypeImplParser::parseTrajectory(
    const DOMElement* trajectory) const {
    const DOMElement* variableElement =
        expectChildNode(trajectory, tags().variable, "Trajectory must have variable", false);
    const DOMElement* rateElement =
        expectChildNode(trajectory, tags().trajectoryExpression, "Trajectory must have expression", false);

    std::unique_ptr<ZarnExpressionTree> expression = mExpressions->parseSubexpression(variableElement);
    // The equation's variable is continuous: its derivative slot is looked up
    // by that type when the model is realised.
    auto* continuous = dynamic_cast<TypedZarnVariable<ZarnContinuous>*>(expression.get());
    // This also catches an expression that could not be built, since a dynamic_cast of null gives
    // null.
    if (continuous == nullptr) {
        refuseElement(variableElement, "Trajectory equation needs a continuous variable");
    }
    // Ownership moves from the untyped pointer to the typed one. Nothing between the two
    // statements can throw, so the variable is neither lost nor held twice.
    expression.release();
    std::unique_ptr<TypedZarnVariable<ZarnContinuous>> variable(continuous);

    std::unique_ptr<ZarnExpressionTree> rate = mExpressions->parseSubexpression(rateElement);
    // Only a literal value passes. A compound expression is refused even when its type is real,
    // and so is a null rate.
    if (dynamic_cast<const ZarnValue*>(rate.get()) != nullptr) {
        switch (rate->type()) {
            case ZarnIntTag: return trajectoryEquation<ZarnInt>(variable, rate);
            case ZarnRealTag: return trajectoryEquation<ZarnReal>(variable, rate);
            case ZarnContinuousTag: return trajectoryEquation<ZarnContinuous>(variable, rate);
            // Values of other types, such as bool, leave the switch and reach the refusal below.
            default: break;
        }
    }
    refuseElement(rateElement, "Trajectory equation needs a constant rate of type int, real or continuous");
}

std::vector<std::unique_ptr<ZarnTransition>> ZarnXmlParser::TypeImplParser::parseTransitions(
    const DOMElement* transitions) const {
    return parser::readEach(listChildrenWithTag(transitions, tags().modeTransition, false),
                            [this](const DOMElement* transition) { return parseTransition(transition); });
}

// Source, target and label are required, while the trigger, guard and effects inside the label are
// optional. An absent trigger or guard is passed on as null and absent effects as an empty list.
// The mode names are kept as text and are not compared with the implementation's modes here.
std::unique_ptr<ZarnTransition> ZarnXmlParser::TypeImplParser::parseTransition(const DOMElement* transition) const {
    const std::string source =
        getStringContent(expectChildNode(transition, tags().sourceMode, "Transition needs a source", false));
    const std::string target =
        getStringContent(expectChildNode(transition, tags().targetMode, "Transition needs a target", false));
    const DOMElement* label = expectChildNode(transition, tags().label, "Transition needs a label", false);

    std::unique_ptr<ZarnTransitionTrigger> trigger;
    if (const DOMElement* element = findChildWithName(label, tags().trigger, false)) {
        trigger = std::make_unique<ZarnTransitionTrigger>(getStringContent(element));
    }
    std::unique_ptr<ZarnLinearExpression> guard;
    if (const DOMElement* element = findChildWithName(label, tags().guard, false)) {
        // The clauses stand beside the guard, so the label is passed as their parent.
        guard = linearExpression(element, "Transition guard is not of type BOOL", label,
                                 "Target guard was not properly preprocessed");
    }
    std::vector<std::unique_ptr<ZarnAssignment>> effects;
    if (const DOMElement* list = findChildWithName(label, tags().effects, false)) {
        // An effect is stored as a binary operator node: its left child is read as an identifier,
        // its right child as an expression. Children with other tags are not picked up.
        for (const DOMElement* effect : listChildrenWithTag(list, tags().binaryOperatorTreeNode, false)) {
            const DOMElement* left =
                expectChildNode(effect, tags().left, "Assignments require a left hand side.", false);
            const DOMElement* right =
                expectChildNode(effect, tags().right, "Assignments require a right hand side.", false);
            std::unique_ptr<ZarnVariable> variable = mExpressions->parseIdentifierNode(left);
            std::unique_ptr<ZarnExpressionTree> expression = requireExpression(right, "Right hand side of assignment");
            effects.emplace_back(new ZarnAssignment(variable.release(), expression.release()));
        }
    }
    // Taken once the label has been read completely, so a transition with an unreadable guard or
    // effect uses up no id.
    const unsigned int id = Ids::mTransitionId++;
    return std::unique_ptr<ZarnTransition>(new ZarnTransition(
        id, source, target, trigger.release(), guard.release(), parser::releaseAll<ZarnAssignment>(effects)));
}

// Turns the expression reader's null result into an exception. With "Factor of term" as the
// description, the message starts "Factor of term could not be built in element".
std::unique_ptr<ZarnExpressionTree> ZarnXmlParser::TypeImplParser::requireExpression(const DOMElement* element,
                                                                                     const std::string& what) const {
    std::unique_ptr<ZarnExpressionTree> expression = mExpressions->parseSubexpression(element);
    if (expression == nullptr) {
        refuseElement(element, what + " could not be built");
    }
    return expression;
}

std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> ZarnXmlParser::TypeImplParser::booleanExpression(
    const DOMElement* element, const std::string& refusal) const {
    std::unique_ptr<ZarnExpressionTree> expression = mExpressions->parseSubexpression(element);
    // The null test has to come first, because type() is called on the expression right after it.
    if (expression == nullptr || expression->type() != ZarnBoolTag) {
        throw parser::ZarnXmlCorruptedZarnException(refusal);
    }
    // For a moment two smart pointers hold the same tree. The release that follows must stay
    // directly behind, or both would delete it.
    std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> condition(
        dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(expression.get()));
    expression.release();
    return condition;
}

// The condition is checked before the clauses are looked up, so a condition that is not boolean is
// reported even if the clauses are missing too. The result takes over the tree and the clauses.
std::unique_ptr<ZarnLinearExpression> ZarnXmlParser::TypeImplParser::linearExpression(
    const DOMElement* condition, const std::string& refusal, const DOMElement* parent,
    const std::string& missing) const {
    std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> tree = booleanExpression(condition, refusal);
    std::vector<std::unique_ptr<Clause>> clauses =
        parseClauses(expectChildNode(parent, tags().clauses, missing, false));
    return std::unique_ptr<ZarnLinearExpression>(
        new ZarnLinearExpression(tree.release(), parser::releaseAll<Clause>(clauses)));
}

}  // namespace torvel
