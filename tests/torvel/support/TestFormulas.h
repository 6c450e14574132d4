#pragma once

// CSL formulas for tests, built the way the property reader builds them;
// each builder returns a new formula that takes over its operands.
//
//   using namespace testformula;
//   Formula f(until(tt(), inMode("failed"), 0, 10));   // true U[0,10] mode = failed
//   Formula p(probability(CSLProbabilityStateFormula::GreaterOrEqual, 0.5, next(inMode("b"), 0, 1)));

#include "torvel/datastructures/property/CSLConnectives.h"
#include "torvel/datastructures/property/CSLPathFormulas.h"
#include "torvel/datastructures/property/CSLStateFormulas.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include "TestExpressions.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testformula {

using namespace torvel;

using Formula = std::unique_ptr<CSLFormula>;

inline CSLTrue* tt() { return new CSLTrue; }
inline CSLFalse* ff() { return new CSLFalse; }

// A proposition over a boolean expression.
inline CSLPropositionStateFormula* prop(testmodel::Expr condition) {
    auto* typed = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(condition.release());
    if (typed == nullptr) {
        throw std::invalid_argument("A proposition needs a boolean expression");
    }
    return new CSLPropositionStateFormula(typed);
}

// The component at the dotted path ("" the root, "pump") is in the mode.
inline CSLPropositionStateFormula* inMode(const std::string& mode, const std::string& path = "") {
    const std::string prefix = path.empty() ? "" : path + ".";
    return prop(testmodel::modeVar(prefix + "mode") == testmodel::modeLit(prefix + "mode:" + mode));
}

template <class Op>
CSLBinaryStateFormula<Op>* binary(CSLStateFormula* left, CSLStateFormula* right) {
    return new CSLBinaryStateFormula<Op>(left, right);
}
inline CSLUnaryStateFormula<CSLNot>* negation(CSLStateFormula* operand) {
    return new CSLUnaryStateFormula<CSLNot>(operand);
}

inline CSLUntilPathFormula* until(CSLStateFormula* left, CSLStateFormula* right, double lower, double upper) {
    return new CSLUntilPathFormula(left, right, lower, upper);
}
inline CSLNextPathFormula* next(CSLStateFormula* operand, double lower, double upper) {
    return new CSLNextPathFormula(operand, lower, upper);
}
inline CSLProbabilityStateFormula* probability(CSLProbabilityStateFormula::Operator comparison, double bound,
                                               CSLPathFormula* path) {
    return new CSLProbabilityStateFormula(path, bound, comparison);
}

// The shape of a formula: classes, connectives, comparisons, bounds and
// windows, with every proposition written "AP" (or "AP?" without
// expression), e.g. "P>=0.9(U[1,4](&&(AP,true),X[0,2](AP)))".
inline std::string shape(const CSLFormula* formula) {
    std::ostringstream text;
    if (const auto* b = dynamic_cast<const CSLAbstractBinaryStateFormula*>(formula)) {
        const char* op = dynamic_cast<const CSLBinaryStateFormula<CSLAnd>*>(b)   ? CSLAnd::op
                         : dynamic_cast<const CSLBinaryStateFormula<CSLOr>*>(b)  ? CSLOr::op
                         : dynamic_cast<const CSLBinaryStateFormula<CSLImp>*>(b) ? CSLImp::op
                         : dynamic_cast<const CSLBinaryStateFormula<CSLIff>*>(b) ? CSLIff::op
                                                                                 : "?";
        text << op << '(' << shape(b->left.get()) << ',' << shape(b->right.get()) << ')';
    } else if (const auto* u = dynamic_cast<const CSLAbstractUnaryStateFormula*>(formula)) {
        text << CSLNot::op << '(' << shape(u->operand.get()) << ')';
    } else if (const auto* p = dynamic_cast<const CSLProbabilityStateFormula*>(formula)) {
        text << 'P' << static_cast<int>(p->comparison) << ':' << p->bound << '(' << shape(p->pathFormula.get())
             << ')';
    } else if (const auto* until = dynamic_cast<const CSLUntilPathFormula*>(formula)) {
        text << "U[" << until->lowerBound << ',' << until->upperBound << "](" << shape(until->left.get()) << ','
             << shape(until->right.get()) << ')';
    } else if (const auto* next = dynamic_cast<const CSLNextPathFormula*>(formula)) {
        text << "X[" << next->lowerBound << ',' << next->upperBound << "](" << shape(next->operand.get()) << ')';
    } else if (const auto* a = dynamic_cast<const CSLPropositionStateFormula*>(formula)) {
        text << (a->expression ? "AP" : "AP?");
    } else if (dynamic_cast<const CSLTrue*>(formula) != nullptr) {
        text << "true";
    } else if (dynamic_cast<const CSLFalse*>(formula) != nullptr) {
        text << "false";
    } else {
        text << '?';
    }
    return text.str();
}

// Calls `visit` with every node of a formula tree, depth first, left
// before right.
template <class Visit>
void forEachNode(const CSLFormula* formula, const Visit& visit) {
    visit(formula);
    if (const auto* b = dynamic_cast<const CSLAbstractBinaryStateFormula*>(formula)) {
        forEachNode(b->left.get(), visit);
        forEachNode(b->right.get(), visit);
    } else if (const auto* u = dynamic_cast<const CSLAbstractUnaryStateFormula*>(formula)) {
        forEachNode(u->operand.get(), visit);
    } else if (const auto* p = dynamic_cast<const CSLProbabilityStateFormula*>(formula)) {
        forEachNode(p->pathFormula.get(), visit);
    } else if (const auto* until = dynamic_cast<const CSLUntilPathFormula*>(formula)) {
        forEachNode(until->left.get(), visit);
        forEachNode(until->right.get(), visit);
    } else if (const auto* next = dynamic_cast<const CSLNextPathFormula*>(formula)) {
        forEachNode(next->operand.get(), visit);
    }
}

// Every node of a formula tree and the expressions of its propositions.
inline void collectNodes(const CSLFormula* formula, std::vector<const void*>& nodes) {
    forEachNode(formula, [&nodes](const CSLFormula* node) {
        nodes.push_back(node);
        if (const auto* a = dynamic_cast<const CSLPropositionStateFormula*>(node)) {
            nodes.push_back(a->expression.get());
        }
    });
}

// No node of one tree is a node of the other.
inline bool shareNoNode(const CSLFormula* one, const CSLFormula* other) {
    std::vector<const void*> oneNodes;
    std::vector<const void*> otherNodes;
    collectNodes(one, oneNodes);
    collectNodes(other, otherNodes);
    for (const void* node : oneNodes) {
        for (const void* candidate : otherNodes) {
            if (node != nullptr && node == candidate) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace testformula
