/*
 * Answers the leaves of a property and its probability operator for the state the simulator is in.
 * The constants ignore that state, and a proposition reads it through its flat form or, failing
 * that, its expression tree. A probability formula answers in the full pass alone, where the
 * simulator estimates its path formula and accepts() turns the estimate into TRUE or FALSE. Nodes
 * own their operands, so a clone without arguments copies the whole subtree and hands the new node
 * to the caller.
 */
#include "torvel/datastructures/property/CSLStateFormulas.h"

#include "torvel/algorithms/simulators/Simulator.h"
#include "torvel/datastructures/property/PropertyVisitor.h"
#include "torvel/datastructures/zarn/realisation/FlatCondition.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <stdexcept>

namespace torvel {

CSLResult CSLTrue::evaluate(Simulator*, bool) const {
    return CSLResult::TRUE;
}

CSLTrue* CSLTrue::clone() const {
    return new CSLTrue;
}

std::ostream& CSLTrue::printFormula(std::ostream& stream) const {
    return stream << "true";
}

CSLFormula* CSLTrue::accept(PropertyVisitor& visitor) const {
    return visitor.visit(this);
}

CSLResult CSLFalse::evaluate(Simulator*, bool) const {
    return CSLResult::FALSE;
}

CSLFalse* CSLFalse::clone() const {
    return new CSLFalse;
}

std::ostream& CSLFalse::printFormula(std::ostream& stream) const {
    return stream << "false";
}

CSLFormula* CSLFalse::accept(PropertyVisitor& visitor) const {
    return visitor.visit(this);
}

// In these initializers `expression` is the raw parameter, not the member. The flat form keeps
// pointers into the tree for parts it could not flatten, so the tree has to be declared before it
// and thus outlive it on destruction.
CSLPropositionStateFormula::CSLPropositionStateFormula(TypedZarnExpressionTree<ZarnBool>* expression)
    : expression(expression), flat(expression != nullptr ? FlatCondition::compile(*expression) : nullptr) {}

// Defined here because the header only forward-declares FlatCondition, and deleting through
// unique_ptr needs the complete type.
CSLPropositionStateFormula::~CSLPropositionStateFormula() = default;

CSLResult CSLPropositionStateFormula::evaluate(Simulator*, bool) const {
    if (!expression) {
        throw std::logic_error("A proposition without expression cannot be evaluated");
    }
    // Evaluated after every step of every trace: flat where it can be.
    const bool value = flat != nullptr ? flat->evaluate() : expression->evaluateDirect();
    logMessage(stepLogger(), log4cplus::DEBUG_LOG_LEVEL, __FILE__, __LINE__, [this, value](std::ostream& message) {
        message << "Checking AP ";
        expression->printZarn(message) << ": " << (value ? 1 : 0);
    });
    return value ? CSLResult::TRUE : CSLResult::FALSE;
}

// The copy compiles its own flat form in the constructor; sharing this one would leave pointers
// into the old tree.
CSLPropositionStateFormula* CSLPropositionStateFormula::clone() const {
    return new CSLPropositionStateFormula(expression ? expression->clone() : nullptr);
}

CSLPropositionStateFormula* CSLPropositionStateFormula::clone(TypedZarnExpressionTree<ZarnBool>* newExpression) const {
    return new CSLPropositionStateFormula(newExpression);
}

std::ostream& CSLPropositionStateFormula::printFormula(std::ostream& stream) const {
    if (expression) {
        expression->printZarn(stream);
    }
    return stream;
}

CSLFormula* CSLPropositionStateFormula::accept(PropertyVisitor& visitor) const {
    return visitor.visit(this);
}

namespace {

// Runs inside the initializer list, so a null never reaches the member that evaluate, printFormula
// and clone dereference unchecked.
CSLPathFormula* requiredPath(CSLPathFormula* pathFormula) {
    if (pathFormula == nullptr) {
        throw std::invalid_argument("A probability operator needs its path formula");
    }
    return pathFormula;
}

const char* comparisonText(CSLProbabilityStateFormula::Operator comparison) {
    switch (comparison) {
        case CSLProbabilityStateFormula::Less:
            return "<";
        case CSLProbabilityStateFormula::LessOrEqual:
            return "<=";
        case CSLProbabilityStateFormula::Greater:
            return ">";
        case CSLProbabilityStateFormula::GreaterOrEqual:
            return ">=";
    }
    return "??";
}

}  // namespace

CSLProbabilityStateFormula::CSLProbabilityStateFormula(CSLPathFormula* pathFormula, double bound,
                                                       Operator comparison)
    : pathFormula(requiredPath(pathFormula)), bound(bound), comparison(comparison) {}

// With a bound of 0.95 the limits are 0.9499995 and 0.9500005: an estimate of 0.9499997 passes
// both LessOrEqual and GreaterOrEqual, but neither Less nor Greater. A NaN estimate fails all
// four.
bool CSLProbabilityStateFormula::accepts(double estimate) const {
    switch (comparison) {
        case Less:
            return estimate < bound - margin;
        case LessOrEqual:
            return estimate <= bound + margin;
        case Greater:
            return estimate > bound + margin;
        case GreaterOrEqual:
            return estimate >= bound - margin;
    }
    return false;
}

CSLResult CSLProbabilityStateFormula::evaluate(Simulator* simulator, bool quick) const {
    if (quick) {
        return CSLResult::UNDECIDED;
    }
    // Stands before the try block, so a push that throws is not followed by a pop. After it, both
    // ways out, by value or by exception, pop exactly once; an unbalanced pair would leave the
    // enclosing run on the wrong state.
    simulator->pushState();
    double estimate = 0.0;
    try {
        estimate = simulator->evaluate(pathFormula.get());
    } catch (...) {
        // The enclosing run is abandoned, but the simulator stays usable.
        simulator->popState();
        throw;
    }
    simulator->popState();
    return accepts(estimate) ? CSLResult::TRUE : CSLResult::FALSE;
}

CSLProbabilityStateFormula* CSLProbabilityStateFormula::clone() const {
    return new CSLProbabilityStateFormula(pathFormula->clone(), bound, comparison);
}

CSLProbabilityStateFormula* CSLProbabilityStateFormula::clone(CSLPathFormula* newPathFormula) const {
    return new CSLProbabilityStateFormula(newPathFormula, bound, comparison);
}

std::ostream& CSLProbabilityStateFormula::printFormula(std::ostream& stream) const {
    stream << "P[" << comparisonText(comparison);
    // The stream belongs to the caller, so its precision is put back after the bound. The text is
    // rounded: in default notation 0.954 prints as 0.95.
    const std::streamsize precision = stream.precision(2);
    stream << bound;
    stream.precision(precision);
    stream << ']';
    return pathFormula->printFormula(stream);
}

CSLFormula* CSLProbabilityStateFormula::accept(PropertyVisitor& visitor) const {
    return visitor.visit(this);
}

}  // namespace torvel
