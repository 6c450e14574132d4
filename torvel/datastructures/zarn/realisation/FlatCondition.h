#pragma once

#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace torvel {

class GlobalValuation;
class RealisedMode;

// A Boolean expression bound to the value slots of one store, evaluated
// without walking its tree node by node: whole-number sums (the slots and
// constants under +, - and * by constants, each with its factor) compared
// with each other, modes compared for identity, Boolean slots and
// constants, and the connectives over them. Any other part is evaluated
// through its own tree. Whole numbers wrap around as the tree's arithmetic
// does, so that every sum, in any order of its terms, gives what the tree
// gives; parts are evaluated in the tree's order, the right operand of and,
// or and implication only when the tree would. A propositions of a property
// is evaluated after every step.
class FlatCondition {
public:
    // The flat form of the tree, which stays the caller's and must outlive
    // it; null when no part of the tree reads a slot of a store directly.
    static std::unique_ptr<FlatCondition> compile(const TypedZarnExpressionTree<ZarnBool>& tree);

    bool evaluate() const { return evaluate(root); }

private:
    enum class Kind : unsigned char {
        Constant,
        Slot,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        Equal,
        NotEqual,
        SameMode,
        OtherMode,
        And,
        Or,
        Implies,
        Iff,
        Not,
        Tree
    };
    // A whole number read from a slot or from a tree, times its factor.
    struct Term {
        unsigned long factor;
        ValueRef slot;
        const TypedZarnExpressionTree<ZarnInt>* tree;  // null: the slot
    };
    // constant + the terms [begin, end).
    struct Sum {
        unsigned long constant;
        std::size_t begin;
        std::size_t end;
    };
    // A mode slot, or a mode.
    struct ModeOperand {
        ValueRef slot;  // 0: the mode
        const RealisedMode* mode;
    };
    struct Node {
        Kind kind;
        bool constant;
        ValueRef slot;
        // Operand nodes, or sums for the comparisons of whole numbers.
        std::size_t left;
        std::size_t right;
        ModeOperand leftMode;
        ModeOperand rightMode;
        const TypedZarnExpressionTree<ZarnBool>* tree;
    };

    FlatCondition() = default;

    std::size_t condition(const TypedZarnExpressionTree<ZarnBool>* tree);
    std::size_t sum(const ZarnExpressionTree* tree);
    void addTerms(const TypedZarnExpressionTree<ZarnInt>* tree, unsigned long factor, Sum& into);
    bool modeOperand(const ZarnExpressionTree* tree, ModeOperand& operand);
    // Whether the variable's slot of type T can be read directly.
    template <class Variable>
    bool readable(const Variable* variable, std::size_t slots);
    std::size_t add(Node node);

    bool evaluate(std::size_t node) const;
    long evaluateSum(const Sum& sum) const;
    const RealisedMode* evaluateMode(const ModeOperand& operand) const;

    std::vector<Node> nodes;
    std::vector<Sum> sums;
    std::vector<Term> terms;
    std::size_t root = 0;
    // The store of every slot read; null until the first.
    GlobalValuation* valuation = nullptr;
    // The largest whole-number slot a sum reads.
    ValueRef largestIntSlot = 0;
    bool readsSlots = false;
};

}  // namespace torvel
