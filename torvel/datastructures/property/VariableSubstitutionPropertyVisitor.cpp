/*
 * Rebuilds a property bottom up. Each operator's visit sends its operands back through this
 * visitor, then asks the node's own clone for a copy over the new operands, which keeps the
 * connective, bound or window. Binding happens at the propositions, where one expression visitor
 * serves them all; a failure there is recorded and the rewriting goes on. The returned pointers
 * belong to the caller.
 */
#include "torvel/datastructures/property/VariableSubstitutionPropertyVisitor.h"

#include "torvel/datastructures/property/CSLConnectives.h"
#include "torvel/datastructures/property/CSLPathFormulas.h"
#include "torvel/datastructures/property/CSLStateFormulas.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include <memory>
#include <sstream>
#include <stdexcept>

namespace torvel {

namespace {

// The operand rewritten by the visitor, of the operand's own kind.
template <class Formula>
std::unique_ptr<Formula> rewrite(const Formula& operand, PropertyVisitor& visitor) {
    // Owned at once, so that a result of the wrong kind is freed when the exception below leaves
    // this function.
    std::unique_ptr<CSLFormula> rewritten(operand.accept(visitor));
    auto* typed = dynamic_cast<Formula*>(rewritten.get());
    if (typed == nullptr) {
        throw std::logic_error("A rewritten formula changed its kind");
    }
    rewritten.release();
    return std::unique_ptr<Formula>(typed);
}

}  // namespace

VariableSubstitutionPropertyVisitor::VariableSubstitutionPropertyVisitor(const VariablesToValueReferences* binder)
    : binder(binder), expressionVisitor(binder) {}

VariableSubstitutionPropertyVisitor::~VariableSubstitutionPropertyVisitor() = default;

// The logger is looked up on the first call only; C++ makes that initialization thread-safe.
const log4cplus::Logger& VariableSubstitutionPropertyVisitor::sLogger() {
    static const log4cplus::Logger logger = log4cplus::Logger::getInstance("root.constructors.subst");
    return logger;
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLAbstractBinaryStateFormula* formula) {
    // Each side stays in a unique_ptr until both exist, so the left one is freed if rewriting the
    // right one throws.
    std::unique_ptr<CSLStateFormula> left = rewrite(*formula->left, *this);
    std::unique_ptr<CSLStateFormula> right = rewrite(*formula->right, *this);
    return formula->clone(left.release(), right.release());
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLAbstractUnaryStateFormula* formula) {
    return formula->clone(rewrite(*formula->operand, *this).release());
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLPropositionStateFormula* formula) {
    std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> bound;
    // The expression visitor's problem list grows over all propositions, so the count marks where
    // this one's entries start. With 2 before and 4 after, entries 2 and 3 are appended, the first
    // after a colon, the second after a semicolon.
    const std::size_t problemsBefore = expressionVisitor.getProblems().size();
    if (formula->expression) {
        // A result that is null or not boolean stays with `rebound`, is freed at the end of this
        // block and leaves the proposition unbound.
        std::unique_ptr<ZarnExpressionTree> rebound(formula->expression->accept(&expressionVisitor));
        if (auto* typed = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(rebound.get())) {
            rebound.release();
            bound.reset(typed);
        }
    }
    // Also reached when the given proposition had no expression; it prints nothing, so its entry
    // is then empty.
    if (!bound) {
        std::ostringstream text;
        formula->printFormula(text);
        const std::vector<std::string>& problems = expressionVisitor.getProblems();
        for (std::size_t i = problemsBefore; i < problems.size(); ++i) {
            text << (i == problemsBefore ? ": " : "; ") << problems[i];
        }
        unbound.push_back(text.str());
    }
    // May pass null: the new tree keeps its shape, but evaluating this proposition throws, so
    // unboundPropositions() has to be consulted first.
    return formula->clone(bound.release());
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLProbabilityStateFormula* formula) {
    return formula->clone(rewrite(*formula->pathFormula, *this).release());
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLTrue* formula) {
    return formula->clone();
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLFalse* formula) {
    return formula->clone();
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLUntilPathFormula* formula) {
    std::unique_ptr<CSLStateFormula> left = rewrite(*formula->left, *this);
    std::unique_ptr<CSLStateFormula> right = rewrite(*formula->right, *this);
    return formula->clone(left.release(), right.release());
}

CSLFormula* VariableSubstitutionPropertyVisitor::visit(const CSLNextPathFormula* formula) {
    return formula->clone(rewrite(*formula->operand, *this).release());
}

}  // namespace torvel
