/*
 * Exercises the two ways an operator node is duplicated: clone() copies the whole subtree below
 * the node, while clone(list) makes a node of the same class over trees handed in by the caller.
 * Ownership is followed with probes, leaves that write their destruction to a journal, so the
 * tests can state which trees were deleted and how often. Failures are covered for both ways: a
 * child copy that throws, and lists refused with std::invalid_argument. The last test combines
 * leaf copies and list rebuilds in a visitor that walks a whole tree.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "OperatorTestParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

using namespace torvel;
using testparts::constant;
using testparts::Journal;
using testparts::Probe;
using testparts::refusedRebuild;

namespace {

using Sum = BinaryOperatorNode<ZarnPlus, ZarnInt, ZarnInt>;
using Product = BinaryOperatorNode<ZarnMultiply, ZarnInt, ZarnInt>;

// Without a value the leaf holds a value-initialised one, which suffices where it is never
// evaluated. The probe keeps the journal pointer and writes to it from its destructor, so the
// journal has to outlive the probe; null turns recording off.
template <class T>
Probe<T>* probe(const std::string& name, Journal* journal, typename T::AssociatedDataType v = {}) {
    return new Probe<T>(name, v, journal);
}

// A leaf whose copy fails.
class Uncopyable : public TypedZarnValue<ZarnInt> {
public:
    Uncopyable() : TypedZarnValue<ZarnInt>(0) {}
    // Throws before anything is allocated, so the failure itself leaves nothing to release.
    // std::bad_alloc is what a real copy would raise when memory runs out.
    Uncopyable* clone() const override { throw std::bad_alloc(); }
};

// Compares node addresses first, then destroys source and copy in turn. A shared node would show
// up as an equal address or as a read of freed memory.
TEST(OperatorCloningTest, DeepCopyIsIndependentOfItsSource) {
    // The raw pointer stays usable for the comparisons below because the product that takes the
    // sum over lives until source.reset().
    auto* sum = new Sum(constant<ZarnInt>(1), constant<ZarnInt>(3));
    auto source = std::make_unique<Product>(sum, constant<ZarnInt>(2));
    // The cast selects the clone of the untyped base class, so the call has to reach the node's
    // own override.
    std::unique_ptr<ZarnExpressionTree> copy(
        static_cast<const ZarnExpressionTree&>(*source).clone());
    const auto& product = dynamic_cast<const Product&>(*copy);
    // (1 + 3) * 2 = 8.
    EXPECT_EQ(product.evaluateDirect(), 8);

    // All five nodes are new.
    const auto& copiedSum = dynamic_cast<const Sum&>(*product.getLeftTree());
    EXPECT_NE(&copiedSum, sum);
    EXPECT_NE(product.getRightTree(), source->getRightTree());
    EXPECT_NE(copiedSum.getLeftTree(), sum->getLeftTree());
    EXPECT_NE(copiedSum.getRightTree(), sum->getRightTree());

    // Destroying the copy first and evaluating the source afterwards fails if the copy owned one
    // of the source's nodes. The second half does the same the other way round.
    copy.reset();
    EXPECT_EQ(source->evaluateDirect(), 8);
    const std::unique_ptr<Product> second(source->clone());
    source.reset();
    EXPECT_EQ(second->evaluateDirect(), 8);
}

TEST(OperatorCloningTest, DeepCopyKeepsOperandTypesAndClassThroughEitherInterface) {
    // The operand types differ from one another and from the bool result, so a copy that swapped
    // them or mixed one up with the result type would be noticed.
    const BinaryOperatorNode<ZarnLt, ZarnInt, ZarnReal> less(constant<ZarnInt>(1),
                                                             constant<ZarnReal>(2.0));
    const std::unique_ptr<ZarnExpressionTree> untyped(
        static_cast<const ZarnExpressionTree&>(less).clone());
    const std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> typed(
        static_cast<const TypedZarnExpressionTree<ZarnBool>&>(less).clone());
    // typeid of a dereferenced polymorphic pointer names the dynamic class, so this compares the
    // node classes and not the pointer types.
    EXPECT_EQ(typeid(*untyped), typeid(less));
    EXPECT_EQ(typeid(*typed), typeid(less));
    const auto& copy = dynamic_cast<const BinaryOperatorNode<ZarnLt, ZarnInt, ZarnReal>&>(*untyped);
    EXPECT_EQ(copy.type(), ZarnBoolTag);
    EXPECT_EQ(copy.getLeftTree()->type(), ZarnIntTag);
    EXPECT_EQ(copy.getRightTree()->type(), ZarnRealTag);
    EXPECT_TRUE(typed->evaluateDirect());

    // The list order is left, then right. 3 < 2.0 is false while the source's 1 < 2.0 is true, so
    // the result shows which children the rebuilt node uses.
    const std::list<ZarnExpressionTree*> children{constant<ZarnInt>(3), constant<ZarnReal>(2.0)};
    const std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> rebuilt(
        static_cast<const TypedZarnExpressionTree<ZarnBool>&>(less).clone(children));
    EXPECT_EQ(typeid(*rebuilt), typeid(less));
    EXPECT_FALSE(rebuilt->evaluateDirect());
}

// Cloning copies the left child first, giving the probe a', and then fails on the right one. At
// that point no node owns a' yet, so clone itself has to release it before the exception leaves.
TEST(OperatorCloningTest, AFailedCopyOfTheRightChildReleasesTheLeftCopy) {
    // Declared before the tree so that it is destroyed after it: the probe a still writes "delete
    // a" when sum goes out of scope, which is after the check.
    Journal journal;
    const BinaryOperatorNode<ZarnPlus, ZarnReal, ZarnInt> sum(probe<ZarnReal>("a", &journal),
                                                              new Uncopyable);
    // The unique_ptr matters only if clone returns after all; the tree would then be freed while
    // the expectation fails.
    EXPECT_THROW(std::unique_ptr<ZarnExpressionTree>(sum.clone()), std::bad_alloc);
    EXPECT_EQ(journal, Journal{"delete a'"});
}

// A list rebuild adopts the given trees without copying them, so the pointers must be identical
// and destroying the new node must delete exactly these two.
TEST(OperatorCloningTest, RebuildTakesTheGivenTreesThemselves) {
    auto* one = constant<ZarnInt>(1);
    auto* two = constant<ZarnInt>(2);
    const Sum source(one, two);
    Journal journal;
    auto* three = probe<ZarnInt>("three", &journal, 3);
    auto* four = probe<ZarnInt>("four", &journal, 4);
    // The source supplies just the operator and the operand types here; its own children 1 and 2
    // stay where they are.
    std::unique_ptr<Sum> rebuilt(source.clone({three, four}));
    EXPECT_EQ(rebuilt->getLeftTree(), three);
    EXPECT_EQ(rebuilt->getRightTree(), four);
    EXPECT_EQ(rebuilt->evaluateDirect(), 7);
    EXPECT_EQ(source.getLeftTree(), one);
    EXPECT_EQ(source.getRightTree(), two);

    // Evaluating 3 + 4 has logged two "eval" entries. Clearing them leaves just the deletions to
    // compare, left child before right.
    journal.clear();
    rebuilt.reset();
    EXPECT_EQ(journal, (Journal{"delete three", "delete four"}));
    EXPECT_EQ(source.evaluateDirect(), 3);

    const UnaryOperatorNode<ZarnInvert, ZarnContinuous> negation(constant<ZarnContinuous>(1.0));
    auto* operand = constant<ZarnContinuous>(2.5);
    // The same adoption for a unary node, called through the untyped interface with a list of one
    // tree.
    const std::unique_ptr<ZarnExpressionTree> negated(
        static_cast<const ZarnExpressionTree&>(negation).clone({operand}));
    EXPECT_EQ(dynamic_cast<const UnaryOperator&>(*negated).getSubTree(), operand);
}

// Once clone(list) is called, the given trees belong to it even if it throws. In these refusals a
// missing deletion would be a leak and a repeated one a double delete; the journal shows both.
TEST(OperatorCloningTest, RebuildRefusesListsThatWouldLeaveAChildMissingAndDeletesTheGivenTrees) {
    const BinaryOperatorNode<ZarnLt, ZarnInt, ZarnReal> less(constant<ZarnInt>(1),
                                                             constant<ZarnReal>(2.0));
    Journal journal;
    // Creating a probe logs nothing, so the journal afterwards holds deletions alone.
    // refusedRebuild sorts them, which leaves the order of deletion open.
    const auto i = [&](const char* name) { return probe<ZarnInt>(name, &journal); };
    const auto r = [&](const char* name) { return probe<ZarnReal>(name, &journal); };
    using Result = std::pair<Journal, std::string>;

    EXPECT_EQ(refusedRebuild(less, {i("a"), i("b")}, journal),
              (Result{{"delete a", "delete b"},
                      "Operator '<' needs a right operand of type real, got int"}));
    // b is a real and would fit on the right; the mismatch on the left is enough to refuse the
    // list, and b is deleted as well.
    EXPECT_EQ(refusedRebuild(less, {r("a"), r("b")}, journal),
              (Result{{"delete a", "delete b"},
                      "Operator '<' needs a left operand of type int, got real"}));
    // A null entry counts towards the length, so this list has the right size and is refused for
    // the gap, with a message of its own. The probe beside it still has to be deleted.
    EXPECT_EQ(refusedRebuild(less, {i("a"), nullptr}, journal),
              (Result{{"delete a"}, "Operator '<' cannot take a missing child tree"}));
    EXPECT_EQ(refusedRebuild(less, {i("a")}, journal),
              (Result{{"delete a"}, "Operator '<' takes exactly 2 child trees, got 1"}));
    EXPECT_EQ(refusedRebuild(less, {i("a"), r("b"), r("c")}, journal),
              (Result{{"delete a", "delete b", "delete c"},
                      "Operator '<' takes exactly 2 child trees, got 3"}));
    // With no trees given there is nothing to delete, so just the message is compared.
    EXPECT_EQ(refusedRebuild(less, {}, journal).second,
              "Operator '<' takes exactly 2 child trees, got 0");

    const BinaryOperatorNode<ZarnAnd, ZarnBool, ZarnBool> both(constant<ZarnBool>(true),
                                                               constant<ZarnBool>(true));
    // A node holding one tree on both sides would delete it twice. The refusal must recognise the
    // repeated pointer too, hence a single "delete p".
    auto* shared = probe<ZarnBool>("p", &journal);
    EXPECT_EQ(refusedRebuild(both, {shared, shared}, journal),
              (Result{{"delete p"}, "Operator 'and' cannot take one tree twice"}));

    const UnaryOperatorNode<ZarnNot, ZarnBool> negation(constant<ZarnBool>(true));
    EXPECT_EQ(refusedRebuild(negation, {i("a")}, journal),
              (Result{{"delete a"}, "Operator 'not' needs an operand of type bool, got int"}));
    // The first operand would fit by itself, but surplus trees are not dropped silently: the list
    // is refused and both probes are deleted.
    EXPECT_EQ(
        refusedRebuild(negation, {probe<ZarnBool>("p", &journal), probe<ZarnBool>("q", &journal)},
                       journal),
        (Result{{"delete p", "delete q"}, "Operator 'not' takes exactly 1 child trees, got 2"}));
    // A lone null has the right length as well. Nothing may be deleted, so the journal stays
    // empty.
    EXPECT_EQ(refusedRebuild(negation, {nullptr}, journal).first, Journal{});
}

// The visitor clones leaves and rebuilds operators with clone(list), so this joins both kinds of
// copying over three operator levels.
TEST(OperatorCloningTest, AVisitorRebuildsATreeOverNewLeavesAndLeavesTheSourceAlone) {
    // -(x + a) * b, with x a syntax variable and a, b realised probes.
    const Product source(
        new UnaryOperatorNode<ZarnInvert, ZarnInt>(
            new Sum(new TypedZarnVariable<ZarnInt>("sub.x"), probe<ZarnInt>("a", nullptr, 2))),
        probe<ZarnInt>("b", nullptr, 3));
    // Probe copies carry a "'" and the variable's copy keeps its name, so the text tells copied
    // probes from the originals: a' and b' in the result, a and b in the source.
    testparts::RebuildingVisitor visitor;
    // accept returns a new tree that the caller owns.
    const std::unique_ptr<ZarnExpressionTree> rebuilt(source.accept(&visitor));
    EXPECT_EQ(testparts::printed(*rebuilt), "- sub.x + a' * b'");
    EXPECT_EQ(testparts::printed(source), "- sub.x + a * b");
    EXPECT_EQ(typeid(*rebuilt), typeid(source));
}

}  // namespace
