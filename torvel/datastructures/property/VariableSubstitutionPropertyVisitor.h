#pragma once

#include "torvel/datastructures/property/PropertyVisitor.h"
#include "torvel/datastructures/zarn/realisation/VariableSubstitutionExpressionVisitor.h"

#include <log4cplus/logger.h>

#include <string>
#include <vector>

namespace torvel {

class VariablesToValueReferences;

// Rewrites a property onto the value slots of one realisation: a formula
// accepts the visitor and gets back a new tree of the same structure,
// connectives, bounds and windows, sharing no node with it, whose
// propositions read the binder's value store. Names resolve relative to the
// binder's component ("x", "sub.x"). The given formula is only read, so
// workers rewrite one shared property at the same time.
class VariableSubstitutionPropertyVisitor : public PropertyVisitor {
public:
    explicit VariableSubstitutionPropertyVisitor(const VariablesToValueReferences* binder);
    ~VariableSubstitutionPropertyVisitor() override;

    CSLFormula* visit(const CSLAbstractBinaryStateFormula* formula) override;
    CSLFormula* visit(const CSLAbstractUnaryStateFormula* formula) override;
    // A name that does not bind is logged by the binder; the new
    // proposition then has no expression and is listed as unbound.
    CSLFormula* visit(const CSLPropositionStateFormula* formula) override;
    CSLFormula* visit(const CSLProbabilityStateFormula* formula) override;
    CSLFormula* visit(const CSLTrue* formula) override;
    CSLFormula* visit(const CSLFalse* formula) override;
    CSLFormula* visit(const CSLUntilPathFormula* formula) override;
    CSLFormula* visit(const CSLNextPathFormula* formula) override;

    // The propositions rewritten so far that could not be bound, as the
    // given formula writes them, each with why.
    const std::vector<std::string>& unboundPropositions() const { return unbound; }

    // "root.constructors.subst"
    static const log4cplus::Logger& sLogger();

    const VariablesToValueReferences* binder;
    // Serves every proposition of the rewriting.
    VariableSubstitutionExpressionVisitor expressionVisitor;

private:
    std::vector<std::string> unbound;
};

}  // namespace torvel
