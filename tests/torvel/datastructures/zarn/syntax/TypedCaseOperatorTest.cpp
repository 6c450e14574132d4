/*
 * Tests the case node, which walks pairs of condition and value in order, yields the value of the
 * first condition that holds and otherwise its default. The operands are mostly probes that note
 * their evaluation and deletion in a Journal, so the tests can check order, skipped work and
 * ownership besides the result. The later tests cover printing, deep copies and clone with a list
 * of children, which builds a new node from a flat list and takes over the trees in it, even when
 * it refuses them.
 */
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedCaseOperator.h"

#include "OperatorTestParts.h"
#include "RecordingVisitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

using namespace torvel;
using testparts::constant;
using testparts::Journal;
using testparts::Probe;
using testparts::refusedRebuild;

namespace {

using Condition = TypedZarnExpressionTree<ZarnBool>;

// Returns a raw pointer that the receiving node must delete.
Condition* condition(const std::string& name, bool value, Journal* journal = nullptr) {
    return new Probe<ZarnBool>(name, value, journal);
}

// Returns the untyped base, so a test can put a value of one type under a case node of another.
template <class T>
ZarnExpressionTree* value(const std::string& name, typename T::AssociatedDataType v,
                          Journal* journal = nullptr) {
    return new Probe<T>(name, std::move(v), journal);
}

TEST(TypedCaseOperatorTest, TheFirstHoldingConditionSelectsAndLaterOnesAreNotEvaluated) {
    // Declared before the node and therefore destroyed after it, because the probes still write to
    // the journal when the node deletes them.
    Journal journal;
    const TypedCaseOperator<ZarnInt> node(
        {{condition("c1", false, &journal), value<ZarnInt>("x1", 1, &journal)},
         {condition("c2", true, &journal), value<ZarnInt>("x2", 2, &journal)},
         {condition("c3", true, &journal), value<ZarnInt>("x3", 3, &journal)}},
        value<ZarnInt>("d", 4, &journal));
    EXPECT_EQ(node.evaluateDirect(), 2);
    // c3 would hold as well, but the walk ends at c2. Of the values only x2 is evaluated; x1, x3
    // and the default are left alone.
    EXPECT_EQ(journal, (Journal{"eval c1", "eval c2", "eval x2"}));
}

TEST(TypedCaseOperatorTest, WithoutAHoldingConditionTheDefaultIsTaken) {
    const TypedCaseOperator<ZarnEnum> none({{condition("c", false), value<ZarnEnum>("x", "a")}},
                                           value<ZarnEnum>("d", "b"));
    EXPECT_EQ(none.evaluateDirect(), "b");
    // An empty case list is valid; the node then consists of its default alone.
    const TypedCaseOperator<ZarnEnum> empty({}, value<ZarnEnum>("d", "c"));
    EXPECT_EQ(empty.evaluateDirect(), "c");
}

TEST(TypedCaseOperatorTest, TheSelectedValueIsConvertedToTheCaseType) {
    // The type of the node decides the result type, not that of the selected child: the int 3
    // comes back as the real 3.0.
    const TypedCaseOperator<ZarnReal> real({{condition("c", true), value<ZarnInt>("x", 3)}},
                                           value<ZarnReal>("d", 0.5));
    EXPECT_EQ(real.evaluateDirect(), 3.0);
    const TypedCaseOperator<ZarnInterval> interval({}, value<ZarnInt>("d", -4));
    EXPECT_EQ(interval.evaluateDirect(), -4);

    // 2.5 has no int counterpart, so evaluation throws. The default is no fallback for a selected
    // value that cannot be converted.
    const TypedCaseOperator<ZarnInt> integer({{condition("c", true), value<ZarnReal>("x", 2.5)}},
                                             value<ZarnInt>("d", 1));
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message and throws again, so that the outer macro
                // still sees the exception type.
                integer.evaluateDirect();
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(),
                             "Requested invalid conversion from real to int (value=2.5)");
                throw;
            }
        },
        std::invalid_argument);
    const TypedCaseOperator<ZarnEnum> enumeration({}, value<ZarnInt>("d", 1));
    EXPECT_THROW(enumeration.evaluateDirect(), std::invalid_argument);
}

TEST(TypedCaseOperatorTest, AModeResultOutlivesTheEvaluation) {
    // This mode lives on the stack, so the constant must not delete it. Comparing pointers shows
    // that the result is the mode itself and not a copy.
    const RealisedMode on(3, "on", NORMAL);
    const TypedCaseOperator<ZarnModeVal> real({}, constant<ZarnModeVal>(&on));
    EXPECT_EQ(real.evaluateDirect(), &on);

    // A mode literal owns its placeholder; the result points to it.
    auto* literal = constant<ZarnModeVal>(new RealisedMode(RealisedMode::DUMMY_ID, "off", NORMAL));
    const TypedCaseOperator<ZarnModeVal> placeholder({}, literal);
    EXPECT_EQ(placeholder.evaluateDirect(), literal->value());
    EXPECT_EQ(placeholder.evaluateDirect()->name, "off");
}

TEST(TypedCaseOperatorTest, AThrowingConditionStopsTheWalkAnUnselectedValueIsNeverEvaluated) {
    Journal journal;
    const TypedCaseOperator<ZarnBool> throwing(
        {{testparts::failing<ZarnBool>("c1", &journal), value<ZarnBool>("x1", true, &journal)},
         {condition("c2", true, &journal), value<ZarnBool>("x2", true, &journal)}},
        value<ZarnBool>("d", false, &journal));
    // The exception leaves the node at once: neither c2, which would hold, nor the default is
    // tried.
    EXPECT_THROW(throwing.evaluateDirect(), std::runtime_error);
    EXPECT_EQ(journal, Journal{"eval c1"});

    // x1 would throw if it were evaluated, so a plain true proves that it was skipped.
    const TypedCaseOperator<ZarnBool> skipping(
        {{condition("c1", false), testparts::failing<ZarnBool>("x1")}}, value<ZarnBool>("d", true));
    EXPECT_TRUE(skipping.evaluateDirect());
}

TEST(TypedCaseOperatorTest, PrintsCasesWithSeparatorsAndTheDefault) {
    const TypedCaseOperator<ZarnInt> two({{condition("c1", true), value<ZarnInt>("x1", 1)},
                                          {condition("c2", true), value<ZarnInt>("x2", 2)}},
                                         value<ZarnInt>("d", 0));
    // The semicolon stands only between cases, never before "otherwise".
    EXPECT_EQ(testparts::printed(two), "case c1 : x1; c2 : x2 otherwise d end");
    const TypedCaseOperator<ZarnInt> one({{condition("c", true), value<ZarnInt>("x", 1)}},
                                         constant<ZarnInt>(-3));
    EXPECT_EQ(testparts::printed(one), "case c : x otherwise -3 end");
    const TypedCaseOperator<ZarnInt> none({}, value<ZarnInt>("d", 0));
    // Without cases the blanks after "case" and before "otherwise" meet, hence the double space.
    EXPECT_EQ(testparts::printed(none), "case  otherwise d end");
    std::ostringstream viaZarn;
    static_cast<const Zarn&>(two).printZarn(viaZarn);
    EXPECT_EQ(viaZarn.str(), testparts::printed(two));
}

TEST(TypedCaseOperatorTest, GettersLendTheNodesOwnTreesAndDestructionDeletesDefaultFirst) {
    Journal journal;
    auto* c1 = condition("c1", true, &journal);
    auto* x1 = value<ZarnInt>("x1", 1, &journal);
    auto* c2 = condition("c2", true, &journal);
    auto* x2 = value<ZarnInt>("x2", 2, &journal);
    auto* d = value<ZarnInt>("d", 0, &journal);
    auto node =
        std::make_unique<TypedCaseOperator<ZarnInt>>(CaseOperator::CaseList{{c1, x1}, {c2, x2}}, d);

    // The getters must return the very pointers passed in. The journal is still empty afterwards,
    // so looking at the trees neither evaluates nor deletes them.
    EXPECT_EQ(node->getCases(), (CaseOperator::CaseList{{c1, x1}, {c2, x2}}));
    EXPECT_EQ(node->getDefaultTree(), d);
    EXPECT_TRUE(journal.empty());

    testparts::RecordingVisitor visitor(d);
    // The visitor was given d as its answer, and accept must pass that answer on unchanged.
    EXPECT_EQ(node->accept(&visitor), d);
    EXPECT_EQ(visitor.calls, std::vector<std::string>{"case"});
    // Both sides are compared as CaseOperator pointers, because a base part may have another
    // address than the whole object.
    EXPECT_EQ(visitor.nodes[0], static_cast<const CaseOperator*>(node.get()));

    node.reset();
    // The default goes first, then each condition directly before its value, in list order.
    EXPECT_EQ(journal, (Journal{"delete d", "delete c1", "delete x1", "delete c2", "delete x2"}));
}

TEST(TypedCaseOperatorTest, DeepCopySharesNoTreeAndOutlivesItsSource) {
    auto source = std::make_unique<TypedCaseOperator<ZarnReal>>(
        CaseOperator::CaseList{{condition("c", false), value<ZarnInt>("x", 1)}},
        constant<ZarnReal>(2.5));
    // Cloned through the base class, as a caller without the concrete type would do it; the cast
    // below checks that the type survived.
    const std::unique_ptr<ZarnExpressionTree> copy(
        static_cast<const ZarnExpressionTree&>(*source).clone());
    const auto& typed = dynamic_cast<const TypedCaseOperator<ZarnReal>&>(*copy);

    const auto sourceCases = source->getCases();
    const auto copyCases = typed.getCases();
    ASSERT_EQ(copyCases.size(), 1u);
    EXPECT_NE(copyCases[0].first, sourceCases[0].first);
    EXPECT_NE(copyCases[0].second, sourceCases[0].second);
    EXPECT_NE(typed.getDefaultTree(), source->getDefaultTree());
    // A copied probe prints its name with a prime, so the text shows that condition and value were
    // cloned. The constant prints the same in both nodes.
    EXPECT_EQ(testparts::printed(typed), "case c' : x' otherwise 2.5 end");

    // With the source gone, the evaluation below would read deleted trees if the copy still shared
    // any.
    source.reset();
    EXPECT_EQ(typed.evaluateDirect(), 2.5);
}

TEST(TypedCaseOperatorTest, RebuildTakesTheGivenTreesAsConditionValueAndDefault) {
    // The prototype only lends its type; its own default p does not appear in the rebuilt node.
    // The given list is read as condition and value in turn, with the default last, so its length
    // must be odd.
    const TypedCaseOperator<ZarnInt> prototype({}, value<ZarnInt>("p", 0));
    auto* c = condition("c", true);
    auto* x = value<ZarnInt>("x", 7);
    auto* d = value<ZarnInt>("d", 8);
    const std::unique_ptr<TypedCaseOperator<ZarnInt>> rebuilt(prototype.clone({c, x, d}));
    EXPECT_EQ(rebuilt->getCases(), (CaseOperator::CaseList{{c, x}}));
    EXPECT_EQ(rebuilt->getDefaultTree(), d);
    EXPECT_EQ(rebuilt->evaluateDirect(), 7);

    // A single tree is the shortest valid list: it becomes the default and there are no cases.
    auto* only = value<ZarnInt>("only", 9);
    const std::unique_ptr<ZarnExpressionTree> bare(
        static_cast<const ZarnExpressionTree&>(prototype).clone({only}));
    EXPECT_TRUE(dynamic_cast<TypedCaseOperator<ZarnInt>&>(*bare).getCases().empty());
    EXPECT_EQ(dynamic_cast<TypedCaseOperator<ZarnInt>&>(*bare).getDefaultTree(), only);
    EXPECT_EQ(testparts::printed(prototype), "case  otherwise p end");
}

TEST(TypedCaseOperatorTest, RebuildRefusesListsThatWouldLeaveATreeMissingAndDeletesThem) {
    // A refused list must still be deleted, since the caller has already handed over its trees.
    // The expected results pair those deletions with the message.
    const TypedCaseOperator<ZarnInt> prototype({}, value<ZarnInt>("p", 0));
    Journal journal;
    using Result = std::pair<Journal, std::string>;
    // Zero counts as even and is refused; the prototype's own default does not fill in.
    EXPECT_EQ(refusedRebuild(prototype, {}, journal),
              (Result{{}, "Operator 'case' takes an odd number of child trees, got 0"}));
    EXPECT_EQ(
        refusedRebuild(prototype,
                       {condition("c", true, &journal), value<ZarnInt>("x", 1, &journal)}, journal)
            .first,
        (Journal{"delete c", "delete x"}));
    // The null pointer counts as a child, so the length of 3 passes and the list is refused for
    // the missing tree instead. The two real trees are still deleted.
    EXPECT_EQ(
        refusedRebuild(prototype,
                       {condition("c", true, &journal), value<ZarnInt>("x", 1, &journal), nullptr},
                       journal),
        (Result{{"delete c", "delete x"}, "Operator 'case' cannot take a missing child tree"}));
    // The length is right, but an int probe stands where a condition belongs. The expected
    // deletions are in order of name, not in the order c, x, d of the list.
    EXPECT_EQ(refusedRebuild(prototype,
                             {value<ZarnInt>("c", 1, &journal), value<ZarnInt>("x", 1, &journal),
                              value<ZarnInt>("d", 1, &journal)},
                             journal),
              (Result{{"delete c", "delete d", "delete x"},
                      "Operator 'case' needs a condition of type bool, got int"}));
    // The same tree serves as value and default. It must be deleted once, not once per entry.
    auto* shared = value<ZarnInt>("x", 1, &journal);
    EXPECT_EQ(
        refusedRebuild(prototype, {condition("c", true, &journal), shared, shared}, journal).first,
        (Journal{"delete c", "delete x"}));
}

TEST(TypedCaseOperatorTest, AVisitorRebuildsTheNodeOverNewTrees) {
    const TypedCaseOperator<ZarnInt> source({{condition("c", false), value<ZarnInt>("x", 1)}},
                                            value<ZarnInt>("d", 2));
    testparts::RebuildingVisitor visitor;
    // The node hands itself to the visitor, which returns a new tree over cloned children, hence
    // the primes. The type stays int, and the source prints as before.
    const std::unique_ptr<ZarnExpressionTree> rebuilt(source.accept(&visitor));
    EXPECT_EQ(testparts::printed(*rebuilt), "case c' : x' otherwise d' end");
    EXPECT_EQ(rebuilt->type(), ZarnIntTag);
    EXPECT_EQ(testparts::printed(source), "case c : x otherwise d end");
}

}  // namespace
