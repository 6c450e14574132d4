/*
 * Covers what an operator node does with its children over its lifetime: it owns them, deletes
 * them left before right, reports their types and evaluates over them. A child may be null, in
 * which case destruction, printing and cloning carry on while evaluation throws std::logic_error.
 * The last test checks double dispatch, in which accept picks the visit overload for binary or
 * unary nodes and passes the visitor's answer through.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"

#include "OperatorTestParts.h"
#include "RecordingVisitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace torvel;
using testparts::constant;
using testparts::Journal;
using testparts::Probe;

namespace {

// Converts the type's DefaultValue to its raw type, since these tests care about a probe's
// identity and destruction and not about its value. Without a journal the probe records nothing.
template <class T>
Probe<T>* probe(const std::string& name, Journal* journal = nullptr) {
    return new Probe<T>(name, typename T::AssociatedDataType(T::DefaultValue), journal);
}

TEST(OperatorNodeTest, DeletingARootDeletesEveryNodeOnceLeftSubtreeFirst) {
    Journal journal;
    // The tree is a + (b * c). The nested product sits on the right, so the expected order a, b, c
    // needs the left child to go before the whole right subtree.
    auto* product = new BinaryOperatorNode<ZarnMultiply, ZarnInt, ZarnInt>(
        probe<ZarnInt>("b", &journal), probe<ZarnInt>("c", &journal));
    // Deleting through the untyped base pointer relies on its virtual destructor; without one the
    // children would not be released properly.
    delete static_cast<ZarnExpressionTree*>(
        new BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>(probe<ZarnInt>("a", &journal), product));
    EXPECT_EQ(journal, (Journal{"delete a", "delete b", "delete c"}));

    journal.clear();
    delete new UnaryOperatorNode<ZarnNot, ZarnBool>(probe<ZarnBool>("p", &journal));
    EXPECT_EQ(journal, Journal{"delete p"});
}

TEST(OperatorNodeTest, AMissingChildIsSkippedByDestructionAndAnsweredAsNull) {
    Journal journal;
    auto* right = probe<ZarnReal>("r", &journal);
    auto node = std::make_unique<BinaryOperatorNode<ZarnLt, ZarnInt, ZarnReal>>(nullptr, right);
    EXPECT_EQ(node->getLeftTree(), nullptr);
    EXPECT_EQ(node->getRightTree(), right);
    // The journal gets the one entry for r; the null on the left is passed over.
    node.reset();
    EXPECT_EQ(journal, Journal{"delete r"});

    // Both missing: only the node goes (the sanitizer checks the rest).
    delete new BinaryOperatorNode<ZarnAnd, ZarnBool, ZarnBool>(nullptr, nullptr);
    const UnaryOperatorNode<ZarnInvert, ZarnInt> negation(nullptr);
    EXPECT_EQ(negation.getSubTree(), nullptr);
}

// A gap is tolerated by a plain clone, whereas clone(list) refuses a null entry with
// std::invalid_argument.
TEST(OperatorNodeTest, ANodeWithoutAChildRefusesEvaluationPrintsAndCopiesTheGap) {
    const BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnReal> sum(nullptr, constant<ZarnReal>(0.5));
    EXPECT_THROW(sum.evaluateDirect(), std::logic_error);
    EXPECT_EQ(testparts::printed(sum), "(null) + 0.5");
    // The null is carried over as null, and the existing right child is still copied, so its
    // address must differ.
    const std::unique_ptr<BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnReal>> copy(sum.clone());
    EXPECT_EQ(copy->getLeftTree(), nullptr);
    EXPECT_NE(copy->getRightTree(), sum.getRightTree());

    const UnaryOperatorNode<ZarnNot, ZarnBool> negation(nullptr);
    EXPECT_THROW(negation.evaluateDirect(), std::logic_error);
    EXPECT_EQ(testparts::printed(negation), "not (null)");
}

TEST(OperatorNodeTest, TypeIsTheResultTypeChildrenKeepTheOperandTypes) {
    // real < int gives bool: three different types, so returning an operand type in place of the
    // result type, or swapping the children, cannot pass.
    const BinaryOperatorNode<ZarnLt, ZarnReal, ZarnInt> less(probe<ZarnReal>("a"),
                                                             probe<ZarnInt>("b"));
    EXPECT_EQ(less.type(), ZarnBoolTag);
    EXPECT_EQ(less.getLeftTree()->type(), ZarnRealTag);
    EXPECT_EQ(less.getRightTree()->type(), ZarnIntTag);
    // The getter hands out the stored child, so two calls give the same address and no ownership
    // passes to the caller.
    EXPECT_EQ(less.getLeftTree(), less.getLeftTree());

    // Here too the result differs from the left operand: interval mod int is an int.
    const BinaryOperatorNode<ZarnMod, ZarnInterval, ZarnInt> mod(probe<ZarnInterval>("a"),
                                                                 probe<ZarnInt>("b"));
    EXPECT_EQ(mod.type(), ZarnIntTag);
    const UnaryOperatorNode<ZarnInvert, ZarnClock> clock(probe<ZarnClock>("t"));
    EXPECT_EQ(clock.type(), ZarnClockTag);
    const UnaryOperatorNode<ZarnInvert, ZarnInterval> interval(probe<ZarnInterval>("i"));
    EXPECT_EQ(interval.getSubTree()->type(), ZarnIntervalTag);
}

TEST(OperatorNodeTest, EvaluationResultIsANewValueOnEveryCall) {
    // 1 + 0.5 = 1.5, with the clock operand deciding the result type.
    const BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnClock> sum(constant<ZarnInt>(1),
                                                               constant<ZarnClock>(0.5));
    const std::unique_ptr<ZarnValue> first(sum.evaluationResult());
    std::unique_ptr<TypedZarnValue<ZarnClock>> second(sum.evaluationResultTyped());
    // Both sides are compared as ZarnValue pointers, because the typed and the untyped pointer to
    // one object need not have the same static type. The caller owns both results.
    EXPECT_NE(first.get(), static_cast<ZarnValue*>(second.get()));
    EXPECT_EQ(first->type(), ZarnClockTag);
    EXPECT_EQ(second->value(), 1.5);
    // Freeing one result must not disturb the node, which evaluates to 1.5 again.
    second.reset();
    EXPECT_EQ(sum.evaluateDirect(), 1.5);
}

TEST(OperatorNodeTest, AcceptHandsTheNodeToItsKindsVisitAndReturnsTheResultUnchanged) {
    auto* a = probe<ZarnReal>("a");
    auto* b = probe<ZarnInt>("b");
    const std::unique_ptr<ZarnExpressionTree> binary(
        new BinaryOperatorNode<ZarnGEq, ZarnReal, ZarnInt>(a, b));
    // An enum value that has nothing to do with the comparison node, so accept can return this
    // address only by passing on the visitor's answer. It lives on the stack, and accept must not
    // take ownership of it.
    TypedZarnValue<ZarnEnum> unrelated(std::string("x"));

    testparts::RecordingVisitor visitor(&unrelated);
    EXPECT_EQ(binary->accept(&visitor), &unrelated);
    ASSERT_EQ(visitor.calls, std::vector<std::string>{"binary"});
    // The visitor stores void pointers, so the address has to be cast back to the class it was
    // recorded as, BinaryOperator, before it is converted to another base. Going straight to
    // ZarnExpressionTree could give a wrong address.
    const auto* seen = static_cast<const BinaryOperator*>(visitor.nodes[0]);
    EXPECT_EQ(static_cast<const ZarnExpressionTree*>(seen), binary.get());
    EXPECT_EQ(seen->getLeftTree(), a);
    EXPECT_EQ(seen->getRightTree(), b);

    const std::unique_ptr<ZarnExpressionTree> unary(
        new UnaryOperatorNode<ZarnInvert, ZarnReal>(probe<ZarnReal>("c")));
    // A null answer has to come back as null as well; the node is not substituted for it.
    testparts::RecordingVisitor silent(nullptr);
    EXPECT_EQ(unary->accept(&silent), nullptr);
    ASSERT_EQ(silent.calls, std::vector<std::string>{"unary"});
    EXPECT_EQ(
        static_cast<const ZarnExpressionTree*>(static_cast<const UnaryOperator*>(silent.nodes[0])),
        unary.get());
}

}  // namespace
