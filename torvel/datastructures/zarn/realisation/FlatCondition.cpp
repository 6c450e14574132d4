/*
 * Compiles a boolean expression into arrays of nodes, sums and terms that read value slots
 * directly instead of walking the expression tree. Boolean operators become nodes, the sides of
 * integer comparisons become linear sums, and mode comparisons keep their two operands in the
 * node. Slots are admitted through one check, which also fixes the single valuation that is read.
 * Whatever does not fit remains a pointer into the tree and is evaluated there, so the tree must
 * outlive the flat form. Evaluation follows indices from a node to its operands.
 */
#include "torvel/datastructures/zarn/realisation/FlatCondition.h"

#include "torvel/datastructures/zarn/realisation/TypedRealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnOperators.h"

#include <algorithm>

namespace torvel {

namespace {

// Null when the tree is null, another operator, or the same operator over other operand types;
// comparing a whole number with a real, for instance, does not match ZarnInt on both sides.
template <class Op, class L, class Rt>
const BinaryOperatorNode<Op, L, Rt>* binary(const ZarnExpressionTree* tree) {
    return dynamic_cast<const BinaryOperatorNode<Op, L, Rt>*>(tree);
}

template <class Op, class A>
const UnaryOperatorNode<Op, A>* unary(const ZarnExpressionTree* tree) {
    return dynamic_cast<const UnaryOperatorNode<Op, A>*>(tree);
}

template <class T>
const TypedZarnExpressionTree<T>* typed(const ZarnExpressionTree* tree) {
    return dynamic_cast<const TypedZarnExpressionTree<T>*>(tree);
}

// Unsigned, so that products and sums wrap around as the tree's do.
unsigned long bitsOf(long value) {
    return static_cast<unsigned long>(value);
}

}  // namespace

// Null when no slot was admitted, as for an expression of constants alone or one whose variables
// are not bound. The caller then has to evaluate the tree itself.
std::unique_ptr<FlatCondition> FlatCondition::compile(const TypedZarnExpressionTree<ZarnBool>& tree) {
    std::unique_ptr<FlatCondition> flat(new FlatCondition());
    flat->root = flat->condition(&tree);
    if (!flat->readsSlots) {
        return nullptr;
    }
    return flat;
}

// Hands out an index, not a pointer, because the vector may move its elements as it grows.
std::size_t FlatCondition::add(Node node) {
    nodes.push_back(node);
    return nodes.size() - 1;
}

// Slots count from 1: with 3 slots, indices 1 to 3 pass while 0 and 4 are refused. The first
// variable admitted sets the valuation, and a later one from another valuation is refused and
// stays a tree, since evaluation reads all slots from that one pointer. The state changes only on
// success.
template <class Variable>
bool FlatCondition::readable(const Variable* variable, std::size_t slots) {
    if (variable == nullptr || variable->valuation == nullptr || variable->index < 1 || variable->index > slots) {
        return false;
    }
    if (valuation != nullptr && variable->valuation.get() != valuation) {
        return false;
    }
    valuation = variable->valuation.get();
    readsSlots = true;
    return true;
}

std::size_t FlatCondition::condition(const TypedZarnExpressionTree<ZarnBool>* tree) {
    // Starts as the fallback: a node left at Kind::Tree is evaluated through its tree pointer. The
    // early returns below depend on this, so the kind is changed only once the operands are known
    // to fit.
    Node node{Kind::Tree, false, 0, 0, 0, {0, nullptr}, {0, nullptr}, tree};
    if (tree == nullptr) {
        return add(node);
    }
    if (const auto* value = dynamic_cast<const TypedZarnValue<ZarnBool>*>(tree)) {
        node.kind = Kind::Constant;
        node.constant = value->value();
        return add(node);
    }
    if (const auto* variable = dynamic_cast<const TypedRealisedVariable<ZarnBool>*>(tree)) {
        // The slot count is computed before readable() can test the valuation for null, hence the
        // guard here.
        if (readable(variable, variable->valuation ? variable->valuation->numberOfValues<ZarnBool>() : 0)) {
            node.kind = Kind::Slot;
            node.slot = variable->index;
        }
        return add(node);
    }
    // Whole numbers compared: both operands, left first.
    const auto comparison = [&](Kind kind, const ZarnExpressionTree* left, const ZarnExpressionTree* right) {
        // Checked before any sum is built, because addTerms needs a tree that is not null.
        if (typed<ZarnInt>(left) == nullptr || typed<ZarnInt>(right) == nullptr) {
            return add(node);
        }
        node.kind = kind;
        // For comparisons, left and right are indices into sums; for connectives and negation they
        // are indices into nodes. The kind decides which array applies.
        node.left = sum(left);
        node.right = sum(right);
        return add(node);
    };
    if (const auto* less = binary<ZarnLt, ZarnInt, ZarnInt>(tree)) {
        return comparison(Kind::Less, less->getLeftTree(), less->getRightTree());
    }
    if (const auto* lessEqual = binary<ZarnLEq, ZarnInt, ZarnInt>(tree)) {
        return comparison(Kind::LessEqual, lessEqual->getLeftTree(), lessEqual->getRightTree());
    }
    if (const auto* greater = binary<ZarnGt, ZarnInt, ZarnInt>(tree)) {
        return comparison(Kind::Greater, greater->getLeftTree(), greater->getRightTree());
    }
    if (const auto* greaterEqual = binary<ZarnGEq, ZarnInt, ZarnInt>(tree)) {
        return comparison(Kind::GreaterEqual, greaterEqual->getLeftTree(), greaterEqual->getRightTree());
    }
    if (const auto* equal = binary<ZarnEq, ZarnInt, ZarnInt>(tree)) {
        return comparison(Kind::Equal, equal->getLeftTree(), equal->getRightTree());
    }
    if (const auto* notEqual = binary<ZarnNEq, ZarnInt, ZarnInt>(tree)) {
        return comparison(Kind::NotEqual, notEqual->getLeftTree(), notEqual->getRightTree());
    }
    // Modes compared by identity.
    const auto modes = [&](Kind kind, const ZarnExpressionTree* left, const ZarnExpressionTree* right) {
        ModeOperand leftMode{0, nullptr};
        ModeOperand rightMode{0, nullptr};
        // Either both operands are plain modes, constant or slot, or the whole comparison stays a
        // tree; unlike sums, modes have no partly flat form.
        if (!modeOperand(left, leftMode) || !modeOperand(right, rightMode)) {
            return add(node);
        }
        node.kind = kind;
        node.leftMode = leftMode;
        node.rightMode = rightMode;
        return add(node);
    };
    if (const auto* same = binary<ZarnEq, ZarnModeVal, ZarnModeVal>(tree)) {
        return modes(Kind::SameMode, same->getLeftTree(), same->getRightTree());
    }
    if (const auto* other = binary<ZarnNEq, ZarnModeVal, ZarnModeVal>(tree)) {
        return modes(Kind::OtherMode, other->getLeftTree(), other->getRightTree());
    }
    // Connectives.
    const auto connective = [&](Kind kind, const ZarnExpressionTree* left, const ZarnExpressionTree* right) {
        const auto* leftCondition = typed<ZarnBool>(left);
        const auto* rightCondition = typed<ZarnBool>(right);
        if (leftCondition == nullptr || rightCondition == nullptr) {
            return add(node);
        }
        // Operands are added before their parent, so the root comes last. For `a and x < 3` with
        // readable slots, a becomes node 0, the comparison node 1 and the conjunction node 2. An
        // operand that cannot be flattened becomes a Tree node of its own, and the connective
        // above it stays flat.
        const std::size_t leftNode = condition(leftCondition);
        const std::size_t rightNode = condition(rightCondition);
        node.kind = kind;
        node.left = leftNode;
        node.right = rightNode;
        return add(node);
    };
    if (const auto* both = binary<ZarnAnd, ZarnBool, ZarnBool>(tree)) {
        return connective(Kind::And, both->getLeftTree(), both->getRightTree());
    }
    if (const auto* either = binary<ZarnOr, ZarnBool, ZarnBool>(tree)) {
        return connective(Kind::Or, either->getLeftTree(), either->getRightTree());
    }
    if (const auto* implication = binary<ZarnImp, ZarnBool, ZarnBool>(tree)) {
        return connective(Kind::Implies, implication->getLeftTree(), implication->getRightTree());
    }
    if (const auto* equivalence = binary<ZarnIff, ZarnBool, ZarnBool>(tree)) {
        return connective(Kind::Iff, equivalence->getLeftTree(), equivalence->getRightTree());
    }
    if (const auto* negation = unary<ZarnNot, ZarnBool>(tree)) {
        const auto* operand = typed<ZarnBool>(negation->getSubTree());
        if (operand == nullptr) {
            return add(node);
        }
        const std::size_t operandNode = condition(operand);
        node.kind = Kind::Not;
        // Negation uses left alone; right keeps its initial 0 and is not read.
        node.left = operandNode;
        return add(node);
    }
    // Any other boolean operator, such as a comparison of reals, is left to the tree.
    return add(node);
}

// Collects one side of a comparison as a constant plus a contiguous range of terms. The range
// holds because addTerms never starts another sum, so nothing else is appended in between.
// slotsAlone marks sums that need neither multiplication nor a tree; it is also true for an empty
// range, which evaluateSum handles first.
std::size_t FlatCondition::sum(const ZarnExpressionTree* tree) {
    Sum result{0, terms.size(), terms.size(), false};
    addTerms(typed<ZarnInt>(tree), 1, result);
    result.end = terms.size();
    result.slotsAlone = std::all_of(terms.begin() + static_cast<std::ptrdiff_t>(result.begin), terms.end(),
                                    [](const Term& term) { return term.tree == nullptr && term.factor == 1; });
    sums.push_back(result);
    return sums.size() - 1;
}

// The leaves in the tree's order, each with the product of the factors
// above it; `tree` is not null.
void FlatCondition::addTerms(const TypedZarnExpressionTree<ZarnInt>* tree, unsigned long factor, Sum& into) {
    // Example: `3 * (x - 2) + y` passes factor 3 into the bracket, giving the term x with factor
    // 3, then the literal 2 with factor -3, which adds -6 to the constant, and last the term y
    // with factor 1.
    if (const auto* value = dynamic_cast<const TypedZarnValue<ZarnInt>*>(tree)) {
        into.constant += factor * bitsOf(value->value());
        return;
    }
    if (const auto* variable = dynamic_cast<const TypedRealisedVariable<ZarnInt>*>(tree)) {
        // A variable that is refused matches none of the operators below and ends as a tree term.
        if (readable(variable, variable->valuation ? variable->valuation->numberOfValues<ZarnInt>() : 0)) {
            terms.push_back(Term{factor, variable->index, nullptr});
            // The maximum over all sums, so that evaluateSum can check the store's size once
            // instead of once per term.
            largestIntSlot = std::max(largestIntSlot, variable->index);
            return;
        }
    }
    const auto operandsOf = [](const auto* node) {
        return std::make_pair(typed<ZarnInt>(node->getLeftTree()), typed<ZarnInt>(node->getRightTree()));
    };
    if (const auto* plus = binary<ZarnPlus, ZarnInt, ZarnInt>(tree)) {
        const auto [left, right] = operandsOf(plus);
        if (left != nullptr && right != nullptr) {
            addTerms(left, factor, into);
            addTerms(right, factor, into);
            return;
        }
    } else if (const auto* minus = binary<ZarnMinus, ZarnInt, ZarnInt>(tree)) {
        const auto [left, right] = operandsOf(minus);
        if (left != nullptr && right != nullptr) {
            addTerms(left, factor, into);
            // Unsigned negation: a factor of 1 becomes the largest unsigned value, and adding that
            // times 5 lowers the total by 5 modulo the word size.
            addTerms(right, 0UL - factor, into);
            return;
        }
    } else if (const auto* times = binary<ZarnMultiply, ZarnInt, ZarnInt>(tree)) {
        const auto [left, right] = operandsOf(times);
        // A product stays linear only if one side is a literal, which is multiplied into the
        // factor of the other side. A product of two variables falls through to a tree term.
        const auto* leftValue = dynamic_cast<const TypedZarnValue<ZarnInt>*>(left);
        const auto* rightValue = dynamic_cast<const TypedZarnValue<ZarnInt>*>(right);
        if (leftValue != nullptr && right != nullptr) {
            addTerms(right, factor * bitsOf(leftValue->value()), into);
            return;
        }
        if (rightValue != nullptr && left != nullptr) {
            addTerms(left, factor * bitsOf(rightValue->value()), into);
            return;
        }
    } else if (const auto* negative = unary<ZarnInvert, ZarnInt>(tree)) {
        if (const auto* operand = typed<ZarnInt>(negative->getSubTree())) {
            addTerms(operand, 0UL - factor, into);
            return;
        }
    }
    // The rest is kept whole as one term, still scaled by the factor collected above it. Slot 0 is
    // no valid slot, so readers must test the tree pointer first.
    terms.push_back(Term{factor, 0, tree});
}

// Slot 0 marks a constant mode, which works because admitted slots start at 1. The operand is left
// untouched when the result is false.
bool FlatCondition::modeOperand(const ZarnExpressionTree* tree, ModeOperand& operand) {
    if (const auto* value = dynamic_cast<const TypedZarnValue<ZarnModeVal>*>(tree)) {
        operand = ModeOperand{0, value->value()};
        return true;
    }
    const auto* variable = dynamic_cast<const TypedRealisedVariable<ZarnModeVal>*>(tree);
    if (variable != nullptr &&
        readable(variable, variable->valuation ? variable->valuation->numberOfValues<ZarnModeVal>() : 0)) {
        operand = ModeOperand{variable->index, nullptr};
        return true;
    }
    return false;
}

// Comparisons store the left value before computing the right one, since C++ does not fix the
// order in which the operands of `<` or `==` are evaluated. Tree parts therefore run left first.
bool FlatCondition::evaluate(std::size_t index) const {
    const Node& node = nodes[index];
    switch (node.kind) {
        case Kind::Constant: return node.constant;
        case Kind::Slot: return valuation->getValueDirect<ZarnBool>(node.slot);
        case Kind::Less: {
            const long left = evaluateSum(sums[node.left]);
            return left < evaluateSum(sums[node.right]);
        }
        case Kind::LessEqual: {
            const long left = evaluateSum(sums[node.left]);
            return left <= evaluateSum(sums[node.right]);
        }
        case Kind::Greater: {
            const long left = evaluateSum(sums[node.left]);
            return left > evaluateSum(sums[node.right]);
        }
        case Kind::GreaterEqual: {
            const long left = evaluateSum(sums[node.left]);
            return left >= evaluateSum(sums[node.right]);
        }
        case Kind::Equal: {
            const long left = evaluateSum(sums[node.left]);
            return left == evaluateSum(sums[node.right]);
        }
        case Kind::NotEqual: {
            const long left = evaluateSum(sums[node.left]);
            return left != evaluateSum(sums[node.right]);
        }
        case Kind::SameMode: {
            const RealisedMode* left = evaluateMode(node.leftMode);
            return left == evaluateMode(node.rightMode);
        }
        case Kind::OtherMode: {
            const RealisedMode* left = evaluateMode(node.leftMode);
            return left != evaluateMode(node.rightMode);
        }
        // These three skip the right operand once the left one decides: a false left side makes
        // the implication true without evaluating the right. Iff needs both values.
        case Kind::And: return evaluate(node.left) && evaluate(node.right);
        case Kind::Or: return evaluate(node.left) || evaluate(node.right);
        case Kind::Implies: return !evaluate(node.left) || evaluate(node.right);
        case Kind::Iff: {
            const bool left = evaluate(node.left);
            return left == evaluate(node.right);
        }
        case Kind::Not: return !evaluate(node.left);
        case Kind::Tree: break;
    }
    // Only Kind::Tree leaves the switch.
    return node.tree->evaluateDirect();
}

long FlatCondition::evaluateSum(const Sum& sum) const {
    unsigned long total = sum.constant;
    if (sum.begin == sum.end) {
        // A constant, such as the bound a count is compared with.
        return static_cast<long>(total);
    }
    const Term* const end = terms.data() + sum.end;
    // Fetched on each call and not kept from compile. When it is null, or too small for the
    // largest slot, the loop at the end asks the valuation slot by slot.
    const DynamicValuesPermanent<ZarnInt>* const store = valuation->permanentStoreAlone<ZarnInt>();
    if (store != nullptr && largestIntSlot <= store->size()) {
        // Every slot read lies in the one layer there is.
        const TypedZarnValue<ZarnInt>* const values = store->data();
        if (sum.slotsAlone) {
            for (const Term* term = terms.data() + sum.begin; term != end; ++term) {
                // Slots count from 1, the array from 0. All factors are 1 here, so the
                // multiplication is left out: `x + y + 4` with x = 2 and y = 3 starts at 4 and
                // ends at 9.
                total += bitsOf(values[term->slot - 1].value());
            }
            return static_cast<long>(total);
        }
        for (const Term* term = terms.data() + sum.begin; term != end; ++term) {
            // The tree test comes first because a tree term carries slot 0, and subtracting 1 from
            // that would index outside the array.
            const long value = term->tree != nullptr ? term->tree->evaluateDirect() : values[term->slot - 1].value();
            total += term->factor * bitsOf(value);
        }
        return static_cast<long>(total);
    }
    for (const Term* term = terms.data() + sum.begin; term != end; ++term) {
        const long value =
            term->tree != nullptr ? term->tree->evaluateDirect() : valuation->getValueDirect<ZarnInt>(term->slot);
        total += term->factor * bitsOf(value);
    }
    // The total was kept modulo the word size and becomes signed again only here, so intermediate
    // wrap-around cancels out whenever the true result fits a long.
    return static_cast<long>(total);
}

// A constant operand needs no valuation; its mode pointer was stored when compiling.
const RealisedMode* FlatCondition::evaluateMode(const ModeOperand& operand) const {
    return operand.slot != 0 ? valuation->getValueDirect<ZarnModeVal>(operand.slot) : operand.mode;
}

}  // namespace torvel
