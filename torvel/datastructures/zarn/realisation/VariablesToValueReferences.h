#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"

#include <string>
#include <vector>

class Zarn;

namespace torvel {

class RealisedAssignment;
class RealisedFlow;
class RealisedMode;
class RealisedTrajectoryEquation;
class RealisedVariable;
class VariableSubstitutionExpressionVisitor;
class ZarnAssignment;
class ZarnComponentRealisation;
class ZarnExpressionTree;
class ZarnFlow;
class ZarnLinearExpression;
class ZarnTrajectoryEquation;
class ZarnValue;
class ZarnVariable;

// Binds the expressions of one realised component to the value slots of one
// worker's store: names are resolved relative to that component ("x", or
// "sub.x" for a part of a subcomponent), mode literals to its realised
// modes. Everything it returns is new and owned by the caller; the syntax
// elements are only read. Made on the stack for one step and dropped.
class VariablesToValueReferences {
public:
    VariablesToValueReferences(const ZarnComponentRealisation* realisation, ValuationPtr valuation);

    // The realised variable of the value slot (or of the derivative slot)
    // of the data part the variable names, typed as the variable. A name
    // that denotes no data part of the variable's type gives null and an
    // ERROR line on "root.realisation.valref", whose text goes to `problem`
    // when one is given.
    RealisedVariable* substituteVariable(const ZarnVariable* variable, std::string* problem = nullptr) const;
    RealisedVariable* substituteTrajVariable(const ZarnVariable* variable,
                                             std::string* problem = nullptr) const;
    // A copy of a value; a mode literal ("pump.state:on", "on") becomes a
    // value of the realised mode it names. A literal that names none gives
    // null and an ERROR line, as above.
    ZarnValue* substituteValue(const ZarnValue* value, std::string* problem = nullptr) const;

    // The bound forms of model elements. What does not bind (a name that
    // resolves to nothing, types that do not fit, a missing part) throws
    // model_exception naming the element, the instance and the name; nothing
    // of a failed binding is kept.
    RealisedAssignment* operator()(const ZarnAssignment* assignment) const;
    RealisedFlow* operator()(const ZarnFlow* flow, const std::vector<const RealisedMode*>& activeModes) const;
    RealisedTrajectoryEquation* operator()(const ZarnTrajectoryEquation* equation) const;
    ZarnLinearExpression* operator()(const ZarnLinearExpression* expression) const;

    ValuationPtr valuation;
    const ZarnComponentRealisation* realisation;

private:
    enum class Slot { Value, Derivative };
    // The element being bound, named in refusals.
    struct Element {
        const char* kind;
        const Zarn* element;
    };

    RealisedVariable* bindVariable(const ZarnVariable* variable, Slot slot, std::string* problem) const;
    // The variable bound to its slot; a variable that does not bind refuses
    // the element.
    RealisedVariable* requireVariable(const ZarnExpressionTree* variable, Slot slot,
                                      const Element& element) const;
    // The tree rebound by `visitor`; a tree that does not bind refuses the
    // element, naming every leaf that did not.
    ZarnExpressionTree* rebind(VariableSubstitutionExpressionVisitor& visitor, const ZarnExpressionTree* tree,
                               const Element& element) const;
    [[noreturn]] void refuse(const std::string& problem, const Element& element) const;
    // An assignment or flow: its expression rebound, its target resolved,
    // and both handed to `make`, which may refuse them (null).
    template <class Rule, class Make>
    Rule* bindRule(const ZarnAssignment* rule, const Element& element, const char* refusal, const Make& make) const;
};

}  // namespace torvel
