#pragma once

namespace torvel {

class CSLAbstractBinaryStateFormula;
class CSLAbstractUnaryStateFormula;
class CSLFalse;
class CSLFormula;
class CSLNextPathFormula;
class CSLProbabilityStateFormula;
class CSLPropositionStateFormula;
class CSLTrue;
class CSLUntilPathFormula;

// Visitor over the classes of CSL formulas. All binary connectives come as
// their abstract class and negation as the abstract unary one; a visitor
// that rebuilds a formula keeps the connective through the node's own
// clone with new operands.
class PropertyVisitor {
public:
    virtual ~PropertyVisitor() = default;

    virtual CSLFormula* visit(const CSLAbstractBinaryStateFormula* formula) = 0;
    virtual CSLFormula* visit(const CSLAbstractUnaryStateFormula* formula) = 0;
    virtual CSLFormula* visit(const CSLPropositionStateFormula* formula) = 0;
    virtual CSLFormula* visit(const CSLProbabilityStateFormula* formula) = 0;
    virtual CSLFormula* visit(const CSLTrue* formula) = 0;
    virtual CSLFormula* visit(const CSLFalse* formula) = 0;
    virtual CSLFormula* visit(const CSLUntilPathFormula* formula) = 0;
    virtual CSLFormula* visit(const CSLNextPathFormula* formula) = 0;
};

}  // namespace torvel
